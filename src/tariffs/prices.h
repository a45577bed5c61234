#pragma once
// The ten hourly prices of a table: their order and registers, the text form with the decimal
// comma, the wire form, the operator's limits, and how lista_contadores keeps them. Shared by
// the tariff screen and the automatic programming, so that both read and write alike.
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zozi::prices {

inline constexpr int kPrices = 10;
// Cents a price may take on the wire (16 bits).
inline constexpr int kWireMax = 65535;
// What the operator may program: above nothing, at most 250 euros an hour.
inline constexpr int kTypedMin = 1;
inline constexpr int kTypedMax = 25000;

inline constexpr std::uint8_t reg_estado_jogo = 36;
inline constexpr std::uint8_t reg_modo_programacao = 186;
inline constexpr std::uint8_t estado_em_jogo = 1;
// Price n = 1..10: week 00-08, 08-12, 12-15, 15-20, 20-24, then the weekend's five.
constexpr std::uint8_t reg_tarifa(int n) { return std::uint8_t(2 * n + 2); }
constexpr std::uint8_t reg_display_tarifa(int n) { return std::uint8_t(2 * n + 233); }

using Set = std::array<int, kPrices>;

// Cents from a price text with the decimal comma ("1,5", "1,50", "2"), in exact decimal
// arithmetic, a half cent going to the even cent ("1,015" is 102). Blanks around are allowed;
// nullopt for anything else (a sign, a point, letters, a second comma) or above kWireMax.
std::optional<int> centsFromText(const QString& text);

// Whole cents as the boxes show them ("1,50").
QString textFromCents(int cents);

// A price as lista_contadores holds it: whole cents, or a price text kept by an earlier
// version; nullopt when it is neither or outside 0..kWireMax.
std::optional<int> centsFromStored(const QVariant& v);

// The four payload characters of a price, low nibble first, then eight '0'.
std::string payload(int cents);
// The price in the first two data bytes of a validated reply.
int centsFromReply(const std::array<std::uint8_t, 6>& data);

// The check before a set is programmed or kept: the index (0..9) of the first text that is not
// a price the operator may program, or -1 when all ten are; cents receives the ten values.
int firstBad(const std::array<QString, kPrices>& texts, Set* cents);

// Field names: tarifa1..10 or tarifa_esp1..10.
QString field(int n, bool especial);
QString fieldList(bool especial);

} // namespace zozi::prices
