/*
 * Simulates a table display with its prices and texts. Texts sit in fixed-size blocks, a length
 * byte followed by characters, and the block helpers work on either memory: welcome and personal
 * texts live in the registers, the three messages in messages_. command() handles the display's
 * own commands and passes the rest to Device.
 */
#include "table_display.h"

#include <algorithm>
#include <array>

namespace zozi::sim {

namespace {
constexpr std::array<std::uint16_t, 10> kDisplayPrices{600, 500, 600, 800, 900, 700, 600, 700, 900, 1000};

QJsonObject blockJson(const Memory& m, int start)
{
    return {{QStringLiteral("length"), m.at(start)},
            {QStringLiteral("text"), blockText(m, start)}};
}
} // namespace

QString blockText(const Memory& m, int start)
{
    QByteArray bytes;
    // The length byte can say up to 255, so it is capped to keep the read from running into the
    // next block.
    const int length = std::min<int>(m.at(start), kMessageBlock - 1);
    for (int j = 1; j <= length; ++j) bytes.append(char(m.at(start + j)));
    return QString::fromLatin1(bytes);
}

bool blockActive(const Memory& m, int start) { return m.at(start) != 0; }

void writeBlock(Memory& m, int start, const QByteArray& text)
{
    m.set(start, std::uint8_t(std::min<qsizetype>(text.size(), 255)));
    // Fills the rest of the block with zeros, so nothing of a longer earlier text remains.
    for (int j = 1; j < kMessageBlock; ++j)
        m.set(start + j, j <= text.size() ? std::uint8_t(text[j - 1]) : 0);
}

TableDisplay::TableDisplay(std::string serial) : Device(std::move(serial))
{
    // Prices take two bytes, low byte first: 600 is 0x0258 and is stored as 58 02.
    for (int n = 1; n <= 10; ++n)
        registers().setLe(display_reg::price(n), 2, kDisplayPrices[std::size_t(n - 1)]);
    writeBlock(registers(), display_reg::kWelcome, QByteArrayLiteral("Bem-vindo         "));
}

std::optional<Data> TableDisplay::command(const frame::Request& r, const QDateTime& now)
{
    switch (r.command) {
    case frame::cmd_acertar_relogio: return setClock(r, now);
    case frame::cmd_escrever_mensagem:
        // A count above the data bytes of a frame is refused with nullopt, which decide() reports
        // as not supported; write() would otherwise shorten it silently.
        if (r.p3 > frame::kDataBytes) return std::nullopt;
        messages_.write(r.p2, r.p3, r.payload);
        return Data{};
    case frame::cmd_ler_mensagem:
        if (r.p3 > frame::kDataBytes) return std::nullopt;
        return messages_.read(r.p2, r.p3);
    // The flag is set, cleared and reported, but no case in this switch depends on it.
    case frame::cmd_abrir_programacao: programming_ = true; return Data{};
    case frame::cmd_fechar_programacao: programming_ = false; return Data{};
    default: return Device::command(r, now);
    }
}

QJsonObject TableDisplay::describe(const QDateTime& now) const
{
    QJsonObject o = Device::describe(now);
    o.insert(QStringLiteral("programming"), programming_);
    o.insert(QStringLiteral("mode"), registers().at(display_reg::kState));
    o.insert(QStringLiteral("amount"), qint64(registers().le(display_reg::kState + 1, 2)));
    o.insert(QStringLiteral("showTariff"), registers().at(display_reg::kShowTariff));
    o.insert(QStringLiteral("welcome"), blockJson(registers(), display_reg::kWelcome));
    o.insert(QStringLiteral("personal"), blockJson(registers(), display_reg::kPersonal));
    // The messages lie one after another in messages_, at 0, kMessageBlock and 2 * kMessageBlock,
    // and are named from 1.
    for (int i = 0; i < 3; ++i)
        o.insert(QStringLiteral("message%1").arg(i + 1), blockJson(messages_, i * kMessageBlock));
    return o;
}

} // namespace zozi::sim
