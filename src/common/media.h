#pragma once
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Pictures and sounds the program ships. All are drawn or synthesised here, written once
// into the data folder and read back from there, so a hall owner may replace any of them.
// Paths are relative to the data folder (which is also the current folder), lower case,
// with forward slashes; "imagens\bolas\3.png", ".\sons\beep.wav" or "\imagens\1c.gif"
// are accepted too.
// Everything that returns a QPixmap, or draws text, needs a QGuiApplication and the GUI thread.
namespace zozi::media {

// Every shipped file, e.g. "sons/beep.wav", "imagens/7c.gif", "imagens/bolas/30.png".
QStringList assetFiles();

// Writes each shipped file that is missing under dataFolder (making its folders);
// an existing file is left untouched, whatever it holds.
void ensureAssets(const QString& dataFolder);

// The file from the current folder, read again only when its time or size changed (the same
// pixmap, cacheKey and all, until then); when it is missing or unreadable, the shipped picture
// drawn in memory. Null only for a path that is not a shipped picture.
QPixmap picture(const QString& relativePath);

// Absolute path of a sound in the current folder: "beep", "beep.wav" or "sons/beep.wav"
// all give <current>/sons/beep.wav. Whether the file exists is not checked.
QString soundPath(const QString& name);

// The shipped bytes of one asset as ensureAssets writes them (GIF, JPEG, BMP, PNG or WAV);
// empty for an unknown path.
QByteArray assetData(const QString& relativePath);

// A shipped picture drawn in memory (null for an unknown path).
QImage drawPicture(const QString& relativePath);

// The live screen's ball banner (563 x 140) of any table: tables 1 to 15 look like the
// shipped "imagens/bolas/N.png" (N = table, or table + 15 when free); later tables reuse the
// ball colours with their own number.
QImage drawTableBall(int table, bool free);

// Pictures that belong to a screen or component rather than to a file.
enum class Builtin {
    WaiterCall,     // the table tile's waiter-call icon, 153 x 213
    MachineCabinet, // the machine tile's arcade cabinet, 128 x 258
    Tournament,     // the main screen's header picture that opens the tournament, 300 x 84
    PowerIcon,      // the picture above the turn-off button, 40 x 40
    LiveBackground, // the live screen's backdrop, 1280 x 720
    Scoreboard,     // the tournament scoreboard's backdrop, 600 x 450
};
QImage drawBuiltin(Builtin which);
QPixmap builtin(Builtin which);

} // namespace zozi::media
