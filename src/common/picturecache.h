#pragma once
// Pictures that screens show again and again (players' photos, sponsor pictures): each file is
// decoded once, off the screen thread, and again only when the file changes. The screen
// thread never touches the disk: asking gives the last picture at once and has the file
// checked in the background.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <functional>

#include "common/filereads.h"

namespace zozi {

// Pictures wider or taller than this are refused before they are decoded.
inline constexpr int kLargestPictureSide = 20000;
// Picture files larger than this are refused before they are read: a file is held in memory
// while it is decoded. A JPEG of 20000 x 20000 fits at 5 bits a pixel, beyond any camera's
// finest; a photograph kept as a PNG of that size would not.
inline constexpr int kLargestPictureFileMb = 256;
// Where a format cannot cut or scale while it decodes, the whole picture is decoded first:
// beyond this many MB it is refused rather than allocated.
inline constexpr int kWholeDecodeMb = 64;

// How a picture file meets its box.
enum class Fit {
    Keep,    // the whole picture within the box, proportions kept (an invalid box: its own size)
    Stretch, // the whole picture stretched over the box
    Corner,  // its own scale from the top-left corner, cut at the box
};

// The picture at path for box: null when unreadable, beyond kLargestPictureFileMb or beyond
// kLargestPictureSide (told by its header, before the rest is read or anything decoded);
// decoded at no more than the box needs where the format allows it.
// The file is read whole first and decoded from memory: a read held by a share that does not
// answer holds no other decode of the program. It reads the disk and may take seconds: never
// on the screen thread.
QImage decodePicture(const QString& path, QSize box, Fit fit);

// Decodes of a picture file made on the screen thread since the start. A big file would hold
// the screen for seconds, so this stays 0: the tests and the benchmark read it.
int screenThreadDecodes();
// Called by every path that decodes a picture file.
void countDecode();

// Whether the file decodes as a picture, found off the screen thread; answer comes on the
// screen thread, never after context is gone. While an earlier read of it hangs, the answer is
// no at once.
void checkPicture(QObject* context, const QString& path, std::function<void(bool)> answer);

// Runs a read of the picture at path for a screen (a list screen's preview) off the screen
// thread, on the pool of checkPicture; notNow instead while an earlier read of path hangs
// (ReadPool::start).
void startPictureRead(const QString& path, std::function<void()> read, std::function<void()> notNow = {});

class PictureCache : public QObject {
    Q_OBJECT
public:
    // The program's one cache, a child of the application.
    static PictureCache& instance();

    // The picture of path for box (decodePicture), as last decoded: null while it is first
    // decoded and for a file that is missing or no picture. Starts a check of the file unless
    // one is on its way; ready(path) follows when the picture changed. While an earlier read
    // of path hangs, a picture not known yet is known as missing for now.
    QImage get(const QString& path, QSize box, Fit fit = Fit::Keep);
    // Whether a decoded answer is there (a null picture included).
    bool known(const QString& path, QSize box, Fit fit = Fit::Keep) const;
    // Decodes done since the start, for the benchmarks and the tests.
    int decodes() const { return decodes_; }
    // The bytes of every picture kept.
    qint64 keptBytes() const;
    // No check on its way.
    bool idle() const { return checking_.isEmpty(); }

signals:
    void ready(const QString& path);

private:
    explicit PictureCache(QObject* parent);
    ~PictureCache() override;

    struct Entry {
        QImage image;
        QString stamp; // size and time of the file decoded; "-" for no file
        bool known = false;
    };
    static QString key(const QString& path, QSize box, Fit fit);
    void check(const QString& path, QSize box, Fit fit);

    QHash<QString, Entry> entries_;
    QSet<QString> checking_;
    // One at a time; one held by a share that does not answer lets the next go past kReadStallMs.
    ReadPool pool_{1};
    int decodes_ = 0;
};

} // namespace zozi
