/*
 * Runs the simulator's end of a pseudo-terminal from the Qt event loop. Incoming bytes are drained
 * on a read notification and leave as one received signal. Outgoing bytes pass through queue_,
 * where send() stamps them with a due time, armTimer() sets the single-shot timer for the earliest
 * and writeDue() writes whatever has come due. Due times are microseconds on clock_, which starts
 * in the constructor and is independent of the simulated clock. open() and close() can be
 * repeated, and a failed open() leaves everything closed.
 */
#include "pty_line.h"

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zozi::sim {

namespace {
// struct termios2 of the kernel: the only way to see a rate such as 28800 that has no B constant.
struct KernelTermios2 {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};
// The request number encodes the size of the struct, so changing a field above changes which ioctl
// is asked for.
constexpr unsigned long kGetTermios2 = _IOR('T', 0x2A, KernelTermios2);

QString systemError(const char* what) { return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno))); }
} // namespace

PtyLine::PtyLine(QObject* parent) : QObject(parent)
{
    outTimer_.setSingleShot(true);
    outTimer_.setTimerType(Qt::PreciseTimer);
    connect(&outTimer_, &QTimer::timeout, this, &PtyLine::writeDue);
    rearm_.setSingleShot(true);
    connect(&rearm_, &QTimer::timeout, this, [this] {
        if (notifier_) notifier_->setEnabled(true);
    });
    unlock_.setInterval(500);
    connect(&unlock_, &QTimer::timeout, this, [this] {
        if (keepSlave_ >= 0) ::ioctl(keepSlave_, TIOCNXCL);
    });
    clock_.start();
}

PtyLine::~PtyLine() { close(); }

bool PtyLine::open(const QString& linkPath, QString* error)
{
    close();
    // The reason is built before fail() runs, so the close() calls inside it cannot overwrite the
    // errno being reported.
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        close();
        return false;
    };
    // O_NONBLOCK is what ends the read loop in onReadable(): without it the read after the last
    // byte would block the event loop. O_NOCTTY keeps the terminal from becoming the simulator's
    // controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) return fail(systemError("posix_openpt"));
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail(systemError("grantpt/unlockpt"));
    const char* name = ::ptsname(master_);
    if (!name) return fail(systemError("ptsname"));
    slave_ = QString::fromLocal8Bit(name);

    // Raw both ways: nothing echoed back to the program, no CR/LF translation, no signals.
    termios t{};
    if (::tcgetattr(master_, &t) != 0) return fail(systemError("tcgetattr"));
    ::cfmakeraw(&t);
    if (::tcsetattr(master_, TCSANOW, &t) != 0) return fail(systemError("tcsetattr"));

    keepSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (keepSlave_ < 0) return fail(systemError("open slave"));

    QFile::remove(linkPath);
    if (!QFile::link(slave_, linkPath)) return fail(QStringLiteral("cannot create the link %1").arg(linkPath));
    link_ = linkPath;

    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PtyLine::onReadable);
    unlock_.start();
    return true;
}

void PtyLine::close()
{
    outTimer_.stop();
    rearm_.stop();
    unlock_.stop();
    queue_.clear();
    // The notifier goes before the descriptor it watches is closed, so it never polls a closed or
    // reused number.
    delete notifier_;
    notifier_ = nullptr;
    if (keepSlave_ >= 0) ::close(keepSlave_);
    if (master_ >= 0) ::close(master_);
    keepSlave_ = master_ = -1;
    // The link is removed only while it still points at this slave; if it has been redirected
    // since, it belongs to someone else and stays.
    if (!link_.isEmpty() && QFile::symLinkTarget(link_) == slave_) QFile::remove(link_);
    link_.clear();
    slave_.clear();
}

int PtyLine::clientBaud() const
{
    KernelTermios2 t{};
    if (master_ < 0 || ::ioctl(master_, kGetTermios2, &t) != 0) return 0;
    // c_ospeed holds the rate as a plain number, so 28800 comes back as 28800.
    return int(t.c_ospeed);
}

void PtyLine::onReadable()
{
    ++wakeups_;
    char buf[512];
    QByteArray in;
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            in.append(buf, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // EIO: no slave open anywhere (should not happen while we hold one). Back off
            // instead of spinning on a descriptor that stays readable.
            notifier_->setEnabled(false);
            rearm_.start(50);
        }
        break;
    }
    if (!in.isEmpty()) emit received(in);
}

void PtyLine::send(const QByteArray& bytes, qint64 delayUs, qint64 charUs, std::function<void()> onFirstWrite)
{
    if (master_ < 0 || bytes.isEmpty()) return;
    const qint64 start = clock_.nsecsElapsed() / 1000 + std::max<qint64>(0, delayUs);
    if (charUs <= 0) {
        queue_.push_back({start, ++order_, bytes, std::move(onFirstWrite)});
    } else {
        // Each character gets its own due time: with charUs = 347, three bytes fall due at start,
        // start + 347 and start + 694. The callback travels with the first one only.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            queue_.push_back({start + i * charUs, ++order_, bytes.mid(i, 1), i == 0 ? std::move(onFirstWrite) : nullptr});
    }
    armTimer();
}

void PtyLine::writeDue()
{
    const qint64 now = clock_.nsecsElapsed() / 1000;
    // order breaks ties, so bytes due in the same microsecond leave in the order they were queued.
    std::sort(queue_.begin(), queue_.end(),
              [](const Pending& a, const Pending& b) { return a.dueUs != b.dueUs ? a.dueUs < b.dueUs : a.order < b.order; });
    auto due = std::find_if(queue_.begin(), queue_.end(), [&](const Pending& p) { return p.dueUs > now; });
    // The due entries leave queue_ before any callback runs, so a callback may call send() or
    // dropPending() without disturbing this loop.
    std::vector<Pending> ready(std::make_move_iterator(queue_.begin()), std::make_move_iterator(due));
    queue_.erase(queue_.begin(), due);
    for (auto& p : ready) {
        if (p.onWrite) p.onWrite();
        // One write per reply; on a full buffer the rest is lost, as on a real line.
        [[maybe_unused]] const ssize_t n = ::write(master_, p.bytes.constData(), std::size_t(p.bytes.size()));
    }
    armTimer();
}

void PtyLine::armTimer()
{
    if (queue_.empty()) return;
    const qint64 now = clock_.nsecsElapsed() / 1000;
    qint64 first = queue_.front().dueUs;
    for (const auto& p : queue_) first = std::min(first, p.dueUs);
    // Rounds up to whole milliseconds so the timer is not set short of the due time: 1 us gives 1
    // ms, 1001 us gives 2 ms. At high rates several characters therefore fall due in one firing.
    const int ms = int(std::max<qint64>(0, (first - now + 999) / 1000));
    if (!outTimer_.isActive() || outTimer_.remainingTime() > ms) outTimer_.start(ms);
}

} // namespace zozi::sim
