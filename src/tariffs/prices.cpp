/*
 * Converts a price between text with a decimal comma, whole cents and the characters sent to a
 * timer, with cents as the common form. Typed and stored texts both go through centsFromText, so
 * they are parsed and rounded alike. Malformed or out-of-range text gives nullopt or the index of
 * the bad entry, never a clamped price. No state is kept between calls.
 */
#include "prices.h"

#include "link/frame.h"

#include <QStringList>

namespace zozi::prices {

std::optional<int> centsFromText(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    const QString whole = comma < 0 ? t : t.left(comma);
    const QString fraction = comma < 0 ? QString() : t.mid(comma + 1);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    for (const QString& part : {whole, fraction})
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    // "2," is refused here, while ",5" passes and gives 50 cents.
    if (comma >= 0 && fraction.isEmpty()) return std::nullopt;
    // Whole euros: anything past the wire's range is refused before it can overflow.
    long long cents = 0;
    for (const QChar c : whole) {
        cents = cents * 10 + (c.unicode() - '0');
        if (cents > kWireMax) return std::nullopt;
    }
    cents *= 100;
    // Cent digits, then the rest decides the rounding: above a half up, a half to the even cent.
    const int d1 = fraction.size() > 0 ? fraction[0].unicode() - '0' : 0;
    const int d2 = fraction.size() > 1 ? fraction[1].unicode() - '0' : 0;
    cents += d1 * 10 + d2;
    const QString rest = fraction.mid(2);
    if (!rest.isEmpty()) {
        const int first = rest[0].unicode() - '0';
        bool beyond = false;
        for (qsizetype i = 1; i < rest.size(); ++i)
            if (rest[i] != QLatin1Char('0')) beyond = true;
        // "1,025" stays at 102 because 102 is even; "1,0251" lies past the half and becomes 103.
        if (first > 5 || (first == 5 && (beyond || cents % 2 == 1))) ++cents;
    }
    // The loop bounded euros, not cents: "656" gets this far as 65600 and is refused here.
    if (cents > kWireMax) return std::nullopt;
    return int(cents);
}

QString textFromCents(int cents) { return QString::fromStdString(frame::formata_valor(cents)); }

std::optional<int> centsFromStored(const QVariant& v)
{
    if (v.isNull()) return std::nullopt;
    const int type = v.typeId();
    // The column type decides the unit: integer 150 is 150 cents, but text "150" is 150 euros, or
    // 15000 cents.
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong || type == QMetaType::UInt) {
        const qlonglong c = v.toLongLong();
        if (c < 0 || c > kWireMax) return std::nullopt;
        return int(c);
    }
    return centsFromText(v.toString());
}

std::string payload(int cents)
{
    // Needs 0..kWireMax, since the cast drops higher bits. Low byte first: 300 goes as 0x2C, then
    // 0x01.
    const auto v = std::uint16_t(cents);
    return frame::encodeByte(std::uint8_t(v & 0xFF)) + frame::encodeByte(std::uint8_t(v >> 8)) + std::string(8, '0');
}

int centsFromReply(const std::array<std::uint8_t, 6>& data) { return int(data[0]) | (int(data[1]) << 8); }

int firstBad(const std::array<QString, kPrices>& texts, Set* cents)
{
    for (int i = 0; i < kPrices; ++i) {
        const std::optional<int> c = centsFromText(texts[std::size_t(i)]);
        // On a bad text, cents already holds the entries before it, so use the set only after -1.
        if (!c || *c < kTypedMin || *c > kTypedMax) return i;
        if (cents) (*cents)[std::size_t(i)] = *c;
    }
    return -1;
}

QString field(int n, bool especial)
{
    return (especial ? QStringLiteral("tarifa_esp%1") : QStringLiteral("tarifa%1")).arg(n);
}

QString fieldList(bool especial)
{
    QStringList f;
    for (int n = 1; n <= kPrices; ++n) f << field(n, especial);
    return f.join(QLatin1Char(','));
}

} // namespace zozi::prices
