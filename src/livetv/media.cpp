#include "media.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QPainter>
#include <QVideoSink>

namespace zozi::livetv {

namespace {

class MediaPlayback final : public Playback {
public:
    MediaPlayback()
    {
        // No QAudioOutput is ever attached: the live screen stays silent.
        player_.setVideoSink(&sink_);
        connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            if (f.isValid()) emit frameReady(f);
        });
        connect(&player_, &QMediaPlayer::positionChanged, this, [this](qint64 pos) { emit progressed(pos); });
        connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia) emit ended();
            else if (s == QMediaPlayer::InvalidMedia) emit failed(QStringLiteral("invalid media"));
        });
        connect(&player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& text) {
            if (e != QMediaPlayer::NoError) emit failed(text.isEmpty() ? QStringLiteral("player error") : text);
        });
    }
    void play(const QUrl& source) override
    {
        player_.stop();
        player_.setSource(source);
        player_.play();
    }
    QUrl source() const override { return player_.source(); }
    void close() override
    {
        player_.stop();
        player_.setSource(QUrl());
    }

private:
    QMediaPlayer player_;
    QVideoSink sink_;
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
