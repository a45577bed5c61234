#pragma once
// What plays the videos and the TV channel, and the surface they are drawn on.
// The decoding runs in the player process (quorvila-zozi-player): a decoder's fault costs
// the players' screen a few seconds, never the counter. The surface is an ordinary widget,
// so the sponsor pictures and the scoreboard can lie over it.
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <QSize>
#include <memory>
#include <optional>

namespace zozi::livetv {

class Playback : public QObject {
    Q_OBJECT
public:
    // Starts the media at source (replacing any other), without sound.
    virtual void play(const QUrl& source) = 0;
    virtual QUrl source() const = 0;
    // Stops and lets go of the media.
    virtual void close() = 0;
    // A fresh player for what comes next (the one there made no progress).
    virtual void restart() {}
    // The player process now; 0 when none runs.
    virtual qint64 processId() const { return 0; }

signals:
    void ended();
    void failed(const QString& why);
    // The position moved on (any frame or clock progress counts).
    void progressed(qint64 positionMs);
    // A new picture, already converted and sized for the surface by the player. It lies in
    // the buffer shared with the player, read-only and not copied: the slot stays the
    // screen's while any copy of the picture lives, so keep only the one on show.
    void frameReady(const QImage& frame);
    // The player crashed, ended or stopped answering; the medium it had is dropped, and a new
    // player is started (after a pause that grows while they keep failing) at the next play().
    void playerLost(const QString& why);
    // The player program is missing or does not come up: nothing the medium did. Tried again
    // at the next play(), after the same pause.
    void playerUnavailable(const QString& why);
    // The medium can never play here (its picture is too large for the screen): set it aside.
    void unplayable(const QString& why);
};

// The media backend (ffmpeg when the platform offers it) in the player process. Frames come
// converted to pictures of frameSize in slots of shared memory; a frame that comes while no
// slot is free is dropped. volume 0: no audio output at all.
std::unique_ptr<Playback> makeMediaPlayback(QSize frameSize = {600, 450}, float volume = 0);

// The player program: ZOZI_PLAYER when set, else beside the program, else where it was built.
QString playerProgram();

// A stored video entry as the player takes it: a full path, or an address with a scheme.
QUrl sourceFor(const QString& entry);
// Whether the TV address is one the player takes (http, https, rtsp, rtmp, file, or a local
// file), without looking at the file system.
bool tvAddressWellFormed(const QString& address);
// The local file a TV address names (a path or a file: address); none for a stream. Whether
// it is there is for FileCheck or checkFiles to find out, off the screen thread.
std::optional<QString> tvAddressFile(const QString& address);

// Asks the file system whether a media path is a file, off the screen thread: a network share
// that does not answer holds a thread of a small pool of its own, never the screen.
class FileCheck : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // answered() comes later, on this object's thread, unless this object is gone by then.
    virtual void ask(quint64 ticket, const QString& path);

signals:
    void answered(quint64 ticket, bool isFile);
};

// Draws the last frame stretched to its size, or a drawn notice panel.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    void setFrame(const QImage& frame);
    void clearFrame();
    // A panel in place of the picture ("TV indisponível" and the channel's name); empty: none.
    void setNotice(const QString& title, const QString& detail = {});
    QString notice() const { return notice_; }
    int framesShown() const { return frames_; }
    bool hasFrame() const { return !frame_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage frame_;
    QString notice_;
    QString detail_;
    int frames_ = 0;
};

// The entries that failed since the last video that played to its end.
class FailureRound {
public:
    void note(int index) { failed_.insert(index); }
    void reset() { failed_.clear(); }
    bool has(int index) const { return failed_.contains(index); }
    // Every entry of a list of count entries failed.
    bool whole(int count) const
    {
        for (int i = 0; i < count; ++i)
            if (!failed_.contains(i)) return false;
        return count > 0;
    }

private:
    QSet<int> failed_;
};

} // namespace zozi::livetv
