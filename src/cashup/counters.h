#pragma once
// The day counters of the cash-up: which registers are read and cleared on each device type,
// and the values of one device read in one cash-up. Counts are 64-bit everywhere.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace zozi::cashup {

// Table timer.
constexpr std::uint8_t reg_total_acumulado_mesa = 32;   // 3 bytes, never cleared
constexpr std::uint8_t reg_estado_jogo = 36;            // 1: a game is in play
constexpr std::uint8_t reg_valor_jogo = 37;             // 3 bytes, cleared
constexpr std::uint8_t reg_subtotal = 40;               // 3 bytes, cleared
constexpr std::uint8_t reg_numero_jogos = 72;           // 2 bytes
constexpr std::uint8_t reg_modo_programacao_mesa = 186;
// Machine interface.
constexpr std::uint8_t reg_creditos = 61;               // 2 bytes, cleared
constexpr std::uint8_t reg_total_acumulado_maq = 88;    // 2 bytes, never cleared
constexpr std::uint8_t reg_modo_programacao_maq = 190;

constexpr int kBands = 5;
// Counter bits of the journal: bands 00, 08, 12, 15, 20 then the games count.
constexpr int kGamesBit = 5;
constexpr int kTableCounters = 6;
constexpr int kMachineCounters = 5;
constexpr int allBits(int counters) { return (1 << counters) - 1; }

enum class Kind { Table, Machine };

// Register and width of counter bit b of a device type.
struct CounterReg {
    std::uint8_t reg;
    int bytes;
};
inline CounterReg counterReg(Kind k, int bit)
{
    if (k == Kind::Table) return bit == kGamesBit ? CounterReg{reg_numero_jogos, 2} : CounterReg{std::uint8_t(55 + 3 * bit), 3};
    return {std::uint8_t(90 + 2 * bit), 2};
}
inline int counterCount(Kind k) { return k == Kind::Table ? kTableCounters : kMachineCounters; }

// What one cash-up read from one device, and where it belongs.
struct DeviceReading {
    Kind kind = Kind::Table;
    int indice = 0;              // record index in mesas / maquinas
    QString endereco;            // frame address
    QString numero;              // table or machine number
    QString descricao;           // machines only
    qint64 linha = 0;            // key of the installation row; 0 when none matched
    QString sn;                  // that row's serial
    qint64 total_acu = 0;
    std::array<qint64, kBands> bandas{};
    qint64 N_jogos = 0;          // tables only

    qint64 counter(int bit) const { return bit == kGamesBit ? N_jogos : bandas[std::size_t(bit)]; }
    qint64 somaDia() const
    {
        qint64 s = 0;
        for (qint64 b : bandas) s += b;
        return s;
    }
    QString tipo() const { return kind == Kind::Table ? QStringLiteral("A") : QStringLiteral("B"); }
};

} // namespace zozi::cashup
