// The player process: one medium at a time, decoded by the media backend, its frames written
// converted and sized into the slots of the buffer the counter handed over (a file descriptor)
// as the counter grants them, its news
// written as lines on standard output. It ends when its standard input closes.
#include "player/wire.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPainter>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace zozi::player;

namespace {

// The counter's line: standard output as it was handed over. Standard output itself goes to
// standard error, so that what a library prints there never mixes with the messages.
int g_out = STDOUT_FILENO;

// Whole lines, from the main thread only.
void say(const QByteArray& line)
{
    QByteArray out = line + '\n';
    const char* p = out.constData();
    qsizetype left = out.size();
    while (left > 0) {
        const ssize_t n = ::write(g_out, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(0); // the counter is gone
        p += n;
        left -= n;
    }
}

// The backend in a thread of its own: opening a network address waits inside it, and the
// main thread must go on ticking meanwhile.
class Worker : public QObject {
    Q_OBJECT
public:
    Worker(QSize size, uchar* buffer, float volume) : size_(size), buffer_(buffer), volume_(volume) {}

    void create()
    {
        player_ = new QMediaPlayer(this);
        sink_ = new QVideoSink(this);
        player_->setVideoSink(sink_);
        // Sound only when asked for (the previews) and where there is an output.
        if (volume_ > 0 && !QMediaDevices::audioOutputs().isEmpty()) {
            auto* audio = new QAudioOutput(this);
            audio->setVolume(volume_);
            player_->setAudioOutput(audio);
        }
        connect(sink_, &QVideoSink::videoFrameChanged, this, &Worker::onFrame);
        connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 pos) {
            emit news(line("pos", QByteArray::number(std::max<qint64>(pos, 0))));
        });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus st) {
            if (st == QMediaPlayer::EndOfMedia) emit news(line("ended"));
            else if (st == QMediaPlayer::InvalidMedia) emit news(line("failed", "invalid%20media"));
            else if (st == QMediaPlayer::LoadedMedia) refuseIfTooLarge(player_->metaData().value(QMediaMetaData::Resolution).toSize());
        });
        connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString& text) {
            if (e == QMediaPlayer::NoError) return;
            emit news(line("failed", QUrl::toPercentEncoding(text.isEmpty() ? QStringLiteral("player error") : text)));
        });
    }
    void play(quint64 generation, const QUrl& source)
    {
        generation_ = generation;
        refused_ = false;
        player_->stop();
        QUrl url = source;
        if (source.isLocalFile()) {
            // The backend opens the Latin-1 form of a path: a name with "ç" or "ã" never opens.
            // The file is opened here, and the backend given a name of plain digits for it.
            const int fd = ::open(QFile::encodeName(source.toLocalFile()).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                const int err = errno;
                player_->setSource(QUrl());
                closeFile();
                emit news(line("failed", err == ENOENT ? QByteArray("missing%20file")
                                                        : QUrl::toPercentEncoding(QString::fromLocal8Bit(std::strerror(err)))));
                return;
            }
            url = QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(fd));
            player_->setSource(url);
            closeFile();
            fd_ = fd;
        } else {
            player_->setSource(url);
            closeFile();
        }
        if (refuseIfTooLarge(player_->metaData().value(QMediaMetaData::Resolution).toSize())) return;
        player_->play();
    }
    void close(quint64 generation)
    {
        generation_ = generation;
        player_->stop();
        player_->setSource(QUrl());
        closeFile();
    }
    // The slot the counter granted for the next frame; -1 while none is.
    std::atomic<int> grant{-1};

signals:
    void news(const QByteArray& line);

private:
    void closeFile()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // A picture beyond what the screen can show is not decoded: its frames alone would take
    // more memory than the player is given.
    bool refuseIfTooLarge(QSize size)
    {
        if (refused_) return true;
        if (!size.isValid() || fitsTheScreen(size)) return false;
        refused_ = true;
        player_->stop();
        emit news(line("toolarge", QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height())));
        return true;
    }
    QByteArray line(const char* word, const QByteArray& rest = {}) const
    {
        QByteArray l = QByteArray(word) + ' ' + QByteArray::number(generation_);
        if (!rest.isEmpty()) l += ' ' + rest;
        return l;
    }
    void onFrame(const QVideoFrame& f)
    {
        // No slot granted: the counter has not taken the one before; this one is dropped
        // rather than queued.
        if (!f.isValid() || refuseIfTooLarge(f.size()) || grant.load() < 0) return;
        QImage img = f.toImage();
        if (img.isNull()) return;
        if (img.size() != size_) img = img.scaled(size_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        img = img.convertToFormat(QImage::Format_RGB32);
        const int slot = grant.exchange(-1);
        if (slot < 0) return;
        uchar* base = buffer_ + std::size_t(slot) * slotBytes(size_);
        auto* head = reinterpret_cast<FrameHeader*>(base);
        head->width = quint32(size_.width());
        head->height = quint32(size_.height());
        uchar* pixels = base + sizeof(FrameHeader);
        const int row = size_.width() * 4;
        for (int y = 0; y < size_.height(); ++y) std::memcpy(pixels + std::size_t(y) * row, img.constScanLine(y), size_t(row));
        emit news(line("frame", QByteArray::number(slot)));
    }

    QSize size_;
    uchar* buffer_;
    float volume_;
    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    quint64 generation_ = 0;
    int fd_ = -1;          // the file playing, opened here
    bool refused_ = false; // the medium is too large: nothing more of it is said
};

} // namespace

int main(int argc, char** argv)
{
    // Nothing is drawn here: no display connection is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // The backend's chatter about hardware decoders would fill the counter's log.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) qputenv("QT_LOGGING_RULES", "*.debug=false");
    g_out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (g_out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 2;
    QGuiApplication app(argc, argv);
    int fd = -1;
    QSize size(600, 450);
    float volume = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--frames-fd")) fd = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--size")) {
            const QStringList wh = args[i + 1].split(QLatin1Char('x'));
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (args[i] == QLatin1String("--volume")) volume = args[i + 1].toFloat();
    }
    if (fd < 0 || size.isEmpty() || size.width() > 4096 || size.height() > 4096) {
        std::fprintf(stderr, "usage: quorvila-zozi-player --frames-fd N --size WxH [--volume V]\n");
        return 2;
    }
    void* map = ::mmap(nullptr, bufferBytes(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        std::perror("quorvila-zozi-player: frame buffer");
        return 2;
    }

    QThread thread;
    thread.setObjectName(QStringLiteral("player"));
    auto* worker = new Worker(size, static_cast<uchar*>(map), volume);
    worker->moveToThread(&thread);
    QObject::connect(worker, &Worker::news, &app, [](const QByteArray& l) { say(l); });
    thread.start();
    QMetaObject::invokeMethod(worker, &Worker::create, Qt::QueuedConnection);

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] { say("tick"); });
    tick.start(kHeartbeatMs);

    QByteArray input;
    QSocketNotifier reader(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&reader, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        // The counter closed the line or is gone: the backend is not waited for.
        if (n <= 0) ::_exit(0);
        input.append(chunk, n);
        qsizetype end;
        while ((end = input.indexOf('\n')) >= 0) {
            const QByteArray l = input.left(end);
            input.remove(0, end + 1);
            const QList<QByteArray> parts = l.split(' ');
            if (parts.first() == "ack" && parts.size() >= 2) {
                bool ok = false;
                const int slot = parts[1].toInt(&ok);
                if (ok && slot >= 0 && slot < kFrameSlots) worker->grant.store(slot);
            } else if (parts.first() == "play" && parts.size() >= 3) {
                const quint64 g = parts[1].toULongLong();
                const QUrl url = QUrl::fromEncoded(parts[2]);
                QMetaObject::invokeMethod(worker, [worker, g, url] { worker->play(g, url); }, Qt::QueuedConnection);
            } else if (parts.first() == "close" && parts.size() >= 2) {
                const quint64 g = parts[1].toULongLong();
                QMetaObject::invokeMethod(worker, [worker, g] { worker->close(g); }, Qt::QueuedConnection);
            }
        }
    });
    say("ready");
    return app.exec();
}

#include "player_main.moc"
