#pragma once
// Colours travel between screens as the decimal text of a BGR colour number
// ("255" red, "12632256" grey), the way the stored settings and the tiles keep them.
#include <QColor>
#include <QString>

class QWidget;

namespace zozi {

inline QColor fromBgr(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }
inline quint32 toBgr(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }
inline QColor fromBgrText(const QString& text) { return fromBgr(text.trimmed().toUInt()); }
inline QString bgrText(const QColor& c) { return QString::number(toBgr(c)); }

inline constexpr quint32 kBgrRed = 0x0000FF;
inline constexpr quint32 kBgrGreen = 0x00FF00;
inline constexpr quint32 kBgrWhite = 0xFFFFFF;
inline constexpr quint32 kBgrGrey = 0xC0C0C0;
// The screens' pale backgrounds.
inline constexpr quint32 kBgrLightBlue = 0xFFC0C0;   // red 192, green 192, blue 255
inline constexpr quint32 kBgrLightGreen = 0x80FF80;  // red 128, green 255, blue 128
inline constexpr quint32 kBgrLightYellow = 0xC0FFFF; // red 255, green 255, blue 192
inline constexpr quint32 kBgrLightOrange = 0x80C0FF; // red 255, green 192, blue 128

// Background of a widget from a BGR number.
void setBackground(QWidget* w, quint32 bgr);
quint32 background(const QWidget* w);

} // namespace zozi
