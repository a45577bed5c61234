#include "displaytext.h"

#include <QList>

namespace zozi {

namespace {
// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a character, or 0 when the displays cannot show it.
unsigned char byteOf(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == u) return static_cast<unsigned char>(0x80 + i);
    return 0;
}
} // namespace

bool displayCanShow(QChar c) { return byteOf(c) != 0; }

QString fitDisplayText(const QString& typed)
{
    QString out;
    out.reserve(qMin(typed.size(), qsizetype(kDisplayTextMax)));
    // By code point, so that a character outside the basic plane is one '?' and not two.
    for (const char32_t u : typed.toUcs4()) {
        if (out.size() == kDisplayTextMax) break;
        const QChar c = u <= 0xFFFF ? QChar(char16_t(u)) : QChar();
        out += (u <= 0xFFFF && displayCanShow(c)) ? c : QLatin1Char('?');
    }
    return out;
}

QByteArray displayBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const unsigned char b = byteOf(c);
        out += b ? char(b) : '?';
    }
    return out;
}

} // namespace zozi
