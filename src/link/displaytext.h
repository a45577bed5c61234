#pragma once
// What a table display can show of a text: its message block holds 79 characters, of which
// the writer's nine closing blanks take the last nine, and each character is one byte of
// Windows-1252. Texts meant for the displays are fitted here before they are stored, so that
// every screen shows what the displays will show.
#include <QByteArray>
#include <QString>

namespace zozi {

// Characters of the text itself, before the nine blanks.
inline constexpr int kDisplayTextMax = 70;

// True for a character the displays draw: printable ASCII and the printable Windows-1252 set.
bool displayCanShow(QChar c);
// Every character the displays cannot show becomes '?', then the text is cut to kDisplayTextMax.
QString fitDisplayText(const QString& typed);
// Windows-1252 bytes of the text; a character outside it becomes '?'.
QByteArray displayBytes(const QString& text);

} // namespace zozi
