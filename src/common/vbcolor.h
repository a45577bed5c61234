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

// Background of a widget from a BGR number.
void setBackground(QWidget* w, quint32 bgr);
quint32 background(const QWidget* w);

} // namespace zozi
