#include "media.h"
#include "common/filereads.h"

#include "player/wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <array>
#include <csignal>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zozi::livetv {

namespace {

Q_LOGGING_CATEGORY(lcPlayer, "zozi.livetv.player")

constexpr int kStartBoundMs = 5000;  // from the player's start to its first word
constexpr int kSilenceMs = 1500;     // no word for this long: the player is stopped or stuck
constexpr int kFirstPauseMs = 500;   // before a new player, doubled at each loss in a row
constexpr int kLongestPauseMs = 30000;
constexpr qint64 kSteadyMs = 20000;  // a player that lived this long starts the pauses over
// The longest message the player sends is a failure's text; anything longer is not a message.
constexpr qsizetype kLongestLine = 64 * 1024;

class ProcessPlayback;

// The frame buffer shared with the player, mapped read-only. The frames handed to the screen
// are pictures over its slots, not copies: the mapping lives as long as the last of them, and
// each slot counts the pictures over it, so that it is granted to the player only when none is
// left.
struct FrameBuffer {
    const uchar* map = nullptr;
    std::size_t bytes = 0;
    std::array<int, player::kFrameSlots> held{};
    QPointer<ProcessPlayback> owner; // told when a slot comes free; null once it is gone
    ~FrameBuffer()
    {
        if (map) ::munmap(const_cast<uchar*>(map), bytes);
    }
};

struct SlotRef {
    std::shared_ptr<FrameBuffer> buffer;
    int slot;
};

void releaseSlot(void* info);

// The player process, watched. Everything here runs on the screen thread and never waits:
// the process is started, written to and read from through the event loop.
class ProcessPlayback final : public Playback {
public:
    ProcessPlayback(QSize size, float volume) : size_(size), volume_(volume)
    {
        const std::size_t bytes = player::bufferBytes(size_);
        fd_ = ::memfd_create("zozi-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        // Sealed at its size before the player gets it: a player that shrank it would take the
        // counter down (SIGBUS) at its next look at a frame.
        if (fd_ >= 0 && ::ftruncate(fd_, off_t(bytes)) == 0
            && ::fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0) {
            void* m = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd_, 0);
            if (m != MAP_FAILED) {
                frames_ = std::make_shared<FrameBuffer>();
                frames_->map = static_cast<const uchar*>(m);
                frames_->bytes = bytes;
                frames_->owner = this;
            }
        }
        if (!frames_) qCWarning(lcPlayer) << "no frame buffer:" << std::strerror(errno);
        watch_.setSingleShot(true);
        pause_.setSingleShot(true);
        connect(&watch_, &QTimer::timeout, this, &ProcessPlayback::onSilence);
        connect(&pause_, &QTimer::timeout, this, [this] {
            if (!source_.isEmpty()) startProcess();
        });
    }
    ~ProcessPlayback() override
    {
        // At the program's end: a killed player is gone at once.
        for (QProcess* p : findChildren<QProcess*>()) {
            p->disconnect(this);
            p->kill();
            p->waitForFinished(1000);
        }
        proc_ = nullptr;
        // Frames still on show keep the mapping; they tell nobody when they go.
        if (frames_) frames_->owner = nullptr;
        if (fd_ >= 0) ::close(fd_);
    }

    // A picture over a slot went: the player may have that slot again.
    void slotFreed()
    {
        if (awaitingSlot_) grantSlot();
    }

    void play(const QUrl& source) override
    {
        source_ = source;
        ++generation_;
        if (proc_ && ready_) send("play " + QByteArray::number(generation_) + ' ' + source.toEncoded());
        else if (!proc_ && !pause_.isActive()) startProcess();
        // else: sent when the player is ready
    }
    QUrl source() const override { return source_; }
    void close() override
    {
        source_ = QUrl();
        ++generation_;
        if (proc_ && ready_) send("close " + QByteArray::number(generation_));
    }
    void restart() override { dropProcess(); }
    qint64 processId() const override { return proc_ ? proc_->processId() : 0; }

private:
    void startProcess()
    {
        if (!frames_) {
            emit failed(QStringLiteral("no frame buffer"));
            return;
        }
        auto* p = new QProcess(this);
        proc_ = p;
        ready_ = false;
        awaitingSlot_ = false;
        granted_ = -1;
        buffer_.clear();
        const int fd = fd_;
        p->setChildProcessModifier([fd] {
            // The frame buffer goes to the player alone, and the player goes with the counter.
            ::fcntl(fd, F_SETFD, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A decoder that runs away fails in the player, not on the whole machine.
            const rlimit limit{rlim_t(player::kPlayerMemoryBytes), rlim_t(player::kPlayerMemoryBytes)};
            ::setrlimit(RLIMIT_DATA, &limit);
        });
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(p, &QProcess::readyReadStandardOutput, this, [this, p] {
            if (p == proc_) readLines();
        });
        connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus status) {
            if (p != proc_) return;
            lost(status == QProcess::CrashExit ? QStringLiteral("player crashed")
                                               : QStringLiteral("player ended with code %1").arg(code));
        });
        connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
            if (p == proc_ && e == QProcess::FailedToStart) lost(QStringLiteral("player did not start: ") + p->errorString());
        });
        lifetime_.start();
        watch_.start(kStartBoundMs);
        p->start(playerProgram(), {QStringLiteral("--frames-fd"), QString::number(fd), QStringLiteral("--size"),
                                   QStringLiteral("%1x%2").arg(size_.width()).arg(size_.height()),
                                   QStringLiteral("--volume"), QString::number(volume_)});
    }

    // The process is let go: killed when still there, deleted once it has ended.
    void dropProcess()
    {
        QProcess* p = std::exchange(proc_, nullptr);
        ready_ = false;
        awaitingSlot_ = false;
        granted_ = -1;
        watch_.stop();
        buffer_.clear();
        if (!p) return;
        p->disconnect(this);
        if (p->state() == QProcess::NotRunning) {
            p->deleteLater();
            return;
        }
        connect(p, &QProcess::finished, p, &QObject::deleteLater);
        p->kill();
    }

    void lost(const QString& why)
    {
        // Before its first word the player has not been given the medium: whatever went wrong
        // is the program's, not the medium's.
        const bool started = ready_;
        const QString text = started ? why : QStringLiteral("%1 (%2)").arg(why, playerProgram());
        qCWarning(lcPlayer).noquote() << text << "while playing" << source_.toString();
        dropProcess();
        if (lifetime_.isValid() && lifetime_.elapsed() > kSteadyMs) pauseMs_ = 0;
        pauseMs_ = pauseMs_ == 0 ? kFirstPauseMs : std::min(pauseMs_ * 2, kLongestPauseMs);
        pause_.start(pauseMs_);
        // The medium is dropped: the screen decides what comes next.
        source_ = QUrl();
        ++generation_;
        if (started) emit playerLost(text);
        else emit playerUnavailable(text);
    }

    // A player that breaks the rules is not trusted with anything more.
    void misbehaved(const QString& why)
    {
        if (proc_) lost(why);
    }

    void onSilence()
    {
        if (!proc_) return;
        // Words that came while the screen thread was busy elsewhere count.
        if (proc_->waitForReadyRead(0) && proc_ && watch_.isActive()) return;
        if (!proc_) return;
        lost(ready_ ? QStringLiteral("player not answering") : QStringLiteral("player did not come up"));
    }

    void send(const QByteArray& line)
    {
        if (proc_) proc_->write(line + '\n');
    }

    void readLines()
    {
        // Taken a bounded piece at a time: what waits beyond it stays in the pipe, and a
        // player that never ends a line is let go at the bound.
        QProcess* p = proc_;
        while (proc_ == p && p->bytesAvailable() > 0) {
            buffer_ += p->read(kLongestLine + 1 - buffer_.size());
            if (ready_ || buffer_.contains("ready")) watch_.start(kSilenceMs);
            qsizetype end;
            while (proc_ == p && (end = buffer_.indexOf('\n')) >= 0) {
                const QByteArray line = buffer_.left(end);
                buffer_.remove(0, end + 1);
                handle(line);
            }
            if (proc_ == p && buffer_.size() > kLongestLine) {
                misbehaved(QStringLiteral("player sent a line too long"));
                return;
            }
        }
    }

    void handle(const QByteArray& line)
    {
        const QList<QByteArray> parts = line.split(' ');
        const QByteArray& word = parts.first();
        if (word == "tick") return;
        if (word == "ready") {
            ready_ = true;
            grantSlot();
            if (!source_.isEmpty()) send("play " + QByteArray::number(generation_) + ' ' + source_.toEncoded());
            return;
        }
        static const QList<QByteArray> news{"frame", "pos", "ended", "failed", "toolarge"};
        if (!news.contains(word)) return; // not ours: a library's chatter
        // Every number is checked: a medium is one the player was given, a slot the one granted.
        bool ok = parts.size() >= 2;
        const quint64 generation = ok ? parts[1].toULongLong(&ok) : 0;
        if (!ok || generation > generation_) return misbehaved(QStringLiteral("player sent a bad number"));
        const bool current = generation == generation_ && !source_.isEmpty();
        if (word == "frame") {
            const int slot = parts.size() >= 3 ? parts[2].toInt(&ok) : -1;
            if (!ok || slot < 0 || slot != granted_) return misbehaved(QStringLiteral("player sent a bad frame"));
            granted_ = -1;
            if (!holdsFrame(slot)) return misbehaved(QStringLiteral("player sent a bad frame"));
            if (current) emit frameReady(frameIn(slot));
            // Granted once the screen has let go of the frame before, if it keeps this one.
            grantSlot();
            return;
        }
        if (word == "pos") {
            const qint64 pos = parts.size() >= 3 ? parts[2].toLongLong(&ok) : -1;
            if (!ok || pos < 0) return misbehaved(QStringLiteral("player sent a bad number"));
            if (current) emit progressed(pos);
            return;
        }
        if (word == "toolarge") {
            const int w = parts.size() >= 4 ? parts[2].toInt(&ok) : -1;
            const int h = ok && parts.size() >= 4 ? parts[3].toInt(&ok) : -1;
            if (!ok || w <= 0 || h <= 0 || player::fitsTheScreen({w, h}))
                return misbehaved(QStringLiteral("player sent a bad number"));
            if (current) emit unplayable(QStringLiteral("picture of %1 x %2 is too large").arg(w).arg(h));
            return;
        }
        if (!current) {
            return;
        } else if (word == "ended") {
            pauseMs_ = 0;
            emit ended();
        } else if (word == "failed") {
            emit failed(parts.size() >= 3 ? QString::fromUtf8(QByteArray::fromPercentEncoding(parts[2]))
                                          : QStringLiteral("player error"));
        }
    }

    // Whether slot holds a frame of the surface's size, as the player must have written it.
    bool holdsFrame(int slot) const
    {
        if (slot < 0 || slot >= player::kFrameSlots) return false;
        player::FrameHeader head;
        std::memcpy(&head, frames_->map + std::size_t(slot) * player::slotBytes(size_), sizeof head);
        return head.width == quint32(size_.width()) && head.height == quint32(size_.height());
    }

    // The frame in slot, as a read-only picture over the shared buffer: copying a full frame
    // on the screen thread at the video's rate was what held it up.
    QImage frameIn(int slot) const
    {
        const uchar* base = frames_->map + std::size_t(slot) * player::slotBytes(size_);
        ++frames_->held[std::size_t(slot)];
        return QImage(base + sizeof(player::FrameHeader), size_.width(), size_.height(), size_.width() * 4,
                      QImage::Format_RGB32, releaseSlot, new SlotRef{frames_, slot});
    }

    // The player's next slot: a free one, else the first that comes free.
    void grantSlot()
    {
        awaitingSlot_ = false;
        if (!proc_ || !ready_) return;
        for (int slot = 0; slot < player::kFrameSlots; ++slot) {
            if (frames_->held[std::size_t(slot)] == 0) {
                granted_ = slot;
                send("ack " + QByteArray::number(slot));
                return;
            }
        }
        awaitingSlot_ = true;
    }

    QSize size_;
    float volume_;
    int fd_ = -1;
    std::shared_ptr<FrameBuffer> frames_;
    QProcess* proc_ = nullptr;
    bool ready_ = false;
    bool awaitingSlot_ = false;
    int granted_ = -1; // the slot the player may write its next frame in; -1: none
    QByteArray buffer_;
    QUrl source_;
    quint64 generation_ = 0;
    QTimer watch_;
    QTimer pause_;
    int pauseMs_ = 0;
    QElapsedTimer lifetime_;
};

void releaseSlot(void* info)
{
    const std::unique_ptr<SlotRef> ref(static_cast<SlotRef*>(info));
    --ref->buffer->held[std::size_t(ref->slot)];
    if (ProcessPlayback* owner = ref->buffer->owner) owner->slotFreed();
}

} // namespace

void FileCheck::ask(quint64 ticket, const QString& path)
{
    checkFiles(this, {path}, [this, ticket](const QList<bool>& present) { emit answered(ticket, present.value(0)); });
}

std::unique_ptr<Playback> makeMediaPlayback(QSize frameSize, float volume)
{
    return std::make_unique<ProcessPlayback>(frameSize, volume);
}

QString playerProgram()
{
    const QString chosen = qEnvironmentVariable("ZOZI_PLAYER");
    if (!chosen.isEmpty()) return chosen;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvila-zozi-player");
    if (QFileInfo(beside).isExecutable()) return beside;
    return QString::fromLocal8Bit(ZOZI_PLAYER_BUILT);
}

QUrl sourceFor(const QString& entry)
{
    const QString e = entry.trimmed();
    const QUrl url(e);
    // "C:\..." parses as scheme "c": a one-letter scheme is a drive, not an address.
    if (url.isValid() && url.scheme().size() > 1) return url;
    // Made whole by name alone: the file is not looked at here.
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(e));
}

bool tvAddressWellFormed(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty()) return false;
    const QUrl url(a);
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
                                     QStringLiteral("rtmp"), QStringLiteral("file")};
    if (url.isValid() && url.scheme().size() > 1) return schemes.contains(url.scheme().toLower());
    return true;
}

std::optional<QString> tvAddressFile(const QString& address)
{
    const QString a = address.trimmed();
    const QUrl url(a);
    if (url.isValid() && url.scheme().size() > 1) {
        if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) return std::nullopt;
        return url.toLocalFile();
    }
    return a;
}

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::setFrame(const QImage& frame)
{
    frame_ = frame;
    ++frames_;
    update();
}

void VideoSurface::clearFrame()
{
    frame_ = QImage();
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
    // A frame covers the whole surface.
    if (!frame_.isNull() && notice_.isEmpty()) {
        p.drawImage(rect(), frame_);
        return;
    }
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
    }
}

} // namespace zozi::livetv

