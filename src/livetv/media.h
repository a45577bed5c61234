#pragma once
// What plays the videos and the TV channel, and the surface they are drawn on.
// The surface is an ordinary widget, so the sponsor pictures and the scoreboard can lie
// over it. Nothing here ever produces sound.
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVideoFrame>
#include <QWidget>
#include <memory>

namespace zozi::livetv {

class Playback : public QObject {
    Q_OBJECT
public:
    // Starts the media at source (replacing any other), without sound.
    virtual void play(const QUrl& source) = 0;
    virtual QUrl source() const = 0;
    // Stops and lets go of the media.
    virtual void close() = 0;

signals:
    void ended();
    void failed(const QString& why);
    // The position moved on (any frame or clock progress counts).
    void progressed(qint64 positionMs);
    void frameReady(const QVideoFrame& frame);
};

// The media backend (ffmpeg when the platform offers it), with a video sink and no audio output.
std::unique_ptr<Playback> makeMediaPlayback();

// A stored video entry as the player takes it: a full path, or an address with a scheme.
QUrl sourceFor(const QString& entry);
// Whether the TV address can be played here (http, https, rtsp, rtmp, file, or a local file).
bool playableTvAddress(const QString& address);

// Draws the last frame stretched to its size, or a drawn notice panel.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent = nullptr);
    void setFrame(const QVideoFrame& frame);
    void clearFrame();
    // A panel in place of the picture ("TV indisponível" and the channel's name); empty: none.
    void setNotice(const QString& title, const QString& detail = {});
    QString notice() const { return notice_; }
    int framesShown() const { return frames_; }
    bool hasFrame() const { return frame_.isValid(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVideoFrame frame_;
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
