#include "media.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QPainter>
#include <QThread>
#include <QVideoSink>

namespace zozi::livetv {

namespace {

// Owns the backend player in a thread of its own: opening a network address waits inside
// the backend (name look-up, connect, probe), and the screen thread, where the serial
// polling also runs, must never wait with it.
class PlayerWorker : public QObject {
    Q_OBJECT
public:
    void create()
    {
        player_ = new QMediaPlayer(this);
        sink_ = new QVideoSink(this);
        // No QAudioOutput is ever attached: the live screen stays silent.
        player_->setVideoSink(sink_);
        connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            if (f.isValid()) emit frameReady(generation_, f);
        });
        connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 pos) { emit progressed(generation_, pos); });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus st) {
            if (st == QMediaPlayer::EndOfMedia) emit ended(generation_);
            else if (st == QMediaPlayer::InvalidMedia) emit failed(generation_, QStringLiteral("invalid media"));
        });
        connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& text) {
            if (e != QMediaPlayer::NoError)
                emit failed(generation_, text.isEmpty() ? QStringLiteral("player error") : text);
        });
    }
    void play(quint64 generation, const QUrl& source)
    {
        generation_ = generation;
        player_->stop();
        player_->setSource(source);
        player_->play();
    }
    void close(quint64 generation)
    {
        generation_ = generation;
        player_->stop();
        player_->setSource(QUrl());
    }

signals:
    void ended(quint64 generation);
    void failed(quint64 generation, const QString& why);
    void progressed(quint64 generation, qint64 positionMs);
    void frameReady(quint64 generation, const QVideoFrame& frame);

private:
    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    quint64 generation_ = 0;
};

class MediaPlayback final : public Playback {
public:
    MediaPlayback() : thread_(new QThread), worker_(new PlayerWorker)
    {
        thread_->setObjectName(QStringLiteral("live screen player"));
        worker_->moveToThread(thread_);
        connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
        // Reports of media that was replaced meanwhile are dropped.
        connect(worker_, &PlayerWorker::ended, this, [this](quint64 g) {
            if (g == generation_) emit ended();
        });
        connect(worker_, &PlayerWorker::failed, this, [this](quint64 g, const QString& why) {
            if (g == generation_) emit failed(why);
        });
        connect(worker_, &PlayerWorker::progressed, this, [this](quint64 g, qint64 pos) {
            if (g == generation_) emit progressed(pos);
        });
        connect(worker_, &PlayerWorker::frameReady, this, [this](quint64 g, const QVideoFrame& f) {
            if (g == generation_) emit frameReady(f);
        });
        thread_->start();
        QMetaObject::invokeMethod(worker_, &PlayerWorker::create, Qt::QueuedConnection);
    }
    ~MediaPlayback() override
    {
        worker_->disconnect(this);
        const quint64 g = ++generation_;
        QMetaObject::invokeMethod(worker_, [w = worker_, g] { w->close(g); }, Qt::QueuedConnection);
        thread_->quit();
        // A backend stuck on a dead address may not come back: the thread is then left to
        // the end of the process rather than holding up the program's end.
        if (thread_->wait(3000)) delete thread_;
    }
    void play(const QUrl& source) override
    {
        source_ = source;
        const quint64 g = ++generation_;
        QMetaObject::invokeMethod(worker_, [w = worker_, g, source] { w->play(g, source); }, Qt::QueuedConnection);
    }
    QUrl source() const override { return source_; }
    void close() override
    {
        source_ = QUrl();
        const quint64 g = ++generation_;
        QMetaObject::invokeMethod(worker_, [w = worker_, g] { w->close(g); }, Qt::QueuedConnection);
    }

private:
    QThread* thread_;
    PlayerWorker* worker_;
    QUrl source_;
    quint64 generation_ = 0;
};

} // namespace

std::unique_ptr<Playback> makeMediaPlayback()
{
    // The ffmpeg backend plays the most formats; the choice is read once, at the first player.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return std::make_unique<MediaPlayback>();
}

QUrl sourceFor(const QString& entry)
{
    const QString e = entry.trimmed();
    const QUrl url(e);
    // "C:\..." parses as scheme "c": a one-letter scheme is a drive, not an address.
    if (url.isValid() && url.scheme().size() > 1) return url;
    return QUrl::fromLocalFile(QFileInfo(e).absoluteFilePath());
}

bool playableTvAddress(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty()) return false;
    const QUrl url(a);
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
                                     QStringLiteral("rtmp"), QStringLiteral("file")};
    if (url.isValid() && url.scheme().size() > 1) {
        if (!schemes.contains(url.scheme().toLower())) return false;
        return url.scheme().toLower() != QLatin1String("file") || QFileInfo::exists(url.toLocalFile());
    }
    return QFileInfo(a).isFile();
}

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::setFrame(const QVideoFrame& frame)
{
    frame_ = frame;
    ++frames_;
    update();
}

void VideoSurface::clearFrame()
{
    frame_ = QVideoFrame();
    update();
}

void VideoSurface::setNotice(const QString& title, const QString& detail)
{
    notice_ = title;
    detail_ = detail;
    update();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!notice_.isEmpty()) {
        QLinearGradient g(rect().topLeft(), rect().bottomLeft());
        g.setColorAt(0, QColor(28, 34, 58));
        g.setColorAt(1, QColor(8, 10, 18));
        p.fillRect(rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        // a drawn screen with a cross over it
        const QRectF tv(width() / 2.0 - 90, height() / 2.0 - 150, 180, 120);
        p.setPen(QPen(QColor(170, 180, 210), 5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tv, 14, 14);
        p.drawLine(tv.center() + QPointF(-30, 75), tv.center() + QPointF(30, 75));
        p.setPen(QPen(QColor(220, 70, 60), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(tv.center() + QPointF(-30, -30), tv.center() + QPointF(30, 30));
        p.drawLine(tv.center() + QPointF(30, -30), tv.center() + QPointF(-30, 30));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(40);
        p.setFont(f);
        p.setPen(QColor(240, 240, 245));
        p.drawText(QRect(0, height() / 2 + 10, width(), 56), Qt::AlignCenter, notice_);
        f.setBold(false);
        f.setPixelSize(26);
        p.setFont(f);
        p.setPen(QColor(180, 188, 210));
        p.drawText(QRect(10, height() / 2 + 70, width() - 20, 40), Qt::AlignCenter,
                   p.fontMetrics().elidedText(detail_, Qt::ElideRight, width() - 20));
        return;
    }
    if (frame_.isValid()) {
        QVideoFrame f = frame_;
        QVideoFrame::PaintOptions o;
        o.aspectRatioMode = Qt::IgnoreAspectRatio;
        f.paint(&p, QRectF(rect()), o);
    }
}

} // namespace zozi::livetv

#include "media.moc"
