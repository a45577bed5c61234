// The polling cycle of 48 tables and 102 machines at 19200 bit/s while the players' screen, on
// a second (offscreen) screen, plays videos through its player process and a second live
// screen cross-fades pictures without pause: the video frames drawn per second (more than 0),
// the cycle against the wire floor (goal: ratio 1.02 or less), the longest stall of the
// counter's event loop (goal: 10 ms or less) and the longest while a live screen starts, the
// CPU, and the resident memory of the counter (goal: under 100 MB) and of the player.
#include "bench_util.h"
#include "livetv/form_livetv.h"
#include "livetv/tables.h"
#include "main/form_contadores.h"
#include "program/program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

using namespace zozi;

namespace {

// Scans the kernel's status text for the first line that begins with the field, in kB; pid 0 means
// this process. The field must carry its colon: from "VmRSS:   81234 kB" the text after "VmRSS:"
// is trimmed and split at the space, giving 81234. A process that has ended, or a field that isn't
// there, gives -1.
long residentKb(const char* field, qint64 pid = 0)
{
    QFile f(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Blocks until ffmpeg has rendered eight seconds of its built-in test source into the path,
// overwriting a file already there. An ffmpeg that can't start, crashes or exits with an error
// makes this false.
bool makeClip(const QString& ffmpeg, const QString& path, const char* pattern)
{
    return QProcess::execute(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QString::fromLatin1(pattern) + QStringLiteral("=size=640x480:rate=30:duration=8"),
                                      QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                                      QStringLiteral("5"), path}) == 0;
}

} // namespace

// Sets up the simulator, the program and both live screens, lets ten ticks pass, then measures one
// tick. A failed set-up step or a wait that runs out returns 1; a missed goal is only printed and
// still returns 0.
int main(int argc, char** argv)
{
    // Two screens, so that the live screen shows (with one monitor it stays hidden).
    QTemporaryDir screens;
    const QString config = screens.filePath(QStringLiteral("screens.json"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(R"({"screens": [
            {"name": "counter", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "players", "x": 1024, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    // The platform plugin reads this when QApplication is built, so the variable must be set
    // before it, and the block above must already have closed the file so that its text is on
    // disk.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    constexpr int baud = 19200;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg is needed to make the clips (scripts/setup.sh installs it)\n");
        return 1;
    }
    bench::SimProcess p;
    if (!p.start(QStringLiteral(ZOZI_SIM_EXE), {QStringLiteral("--tables"), QStringLiteral("1-48"), QStringLiteral("--machines"),
                                                QStringLiteral("1-102"), QStringLiteral("--rate"), QString::number(baud)})) {
        std::fprintf(stderr, "simulator did not start\n");
        return 1;
    }
    // Declared before the program, so it is destroyed after it: the folder goes only once the
    // program has shut down.
    QTemporaryDir data;
    QDir::setCurrent(data.path());
    livetv::prepareDatabase();
    const QStringList clips{data.filePath(QStringLiteral("a.mp4")), data.filePath(QStringLiteral("b.mp4"))};
    if (!makeClip(ffmpeg, clips[0], "testsrc") || !makeClip(ffmpeg, clips[1], "smptebars")) return 1;
    QStringList pictures;
    for (int i = 0; i < 3; ++i) {
        QImage img(1600, 1200, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(i * 110, 200, 220));
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is saved.
        QPainter(&img).fillRect(200, 200, 600, 400, Qt::white);
        pictures << data.filePath(QStringLiteral("p%1.jpg").arg(i));
        img.save(pictures.last());
    }
    livetv::writeList(livetv::List::Videos, clips);
    livetv::writeList(livetv::List::Imagens, pictures);
    // Both live screens share this one setting. It says Videos while the program's own screen
    // starts and is overwritten with Imagens before the second is built, so the order of these
    // writes and constructions matters.
    livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));

    ProgramOptions o;
    o.dataFolder = data.path();
    o.splashMs = 0;
    o.devicePaths = {{1, p.link()}};
    // These counts match the ranges 1-48 and 1-102 given to the simulator; change both together.
    o.demoTables = 48;
    o.demoMachines = 102;
    Program program(o);
    QString error;
    if (!program.start(&error) || !QTest::qWaitFor([&] { return program.mainScreen() && program.liveScreen(); }, 5000))
        return 1;
    Form_livetv& live = *program.liveScreen();
    auto* surface = static_cast<livetv::VideoSurface*>(live.videoSurface());
    // A hidden screen fails at once; a visible one gets 30 s to draw more than ten frames, so the
    // player is known to be running before anything is measured.
    if (!live.isVisible() || !QTest::qWaitFor([&] { return surface->framesShown() > 10; }, 30000)) {
        std::fprintf(stderr, "the live screen shows no video (visible: %d)\n", int(live.isVisible()));
        return 1;
    }
    const long residentBeforeFader = residentKb("VmRSS:");

    // A second live screen in picture mode, fading from one picture to the next without pause;
    // its start, up to its first picture, is measured while the polling runs.
    livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Imagens"));
    LiveHost host;
    host.tableCount = [] { return 48; };
    host.valorAPagar = [](int i) { return QString::number(i); };
    bench::StallProbe startProbe;
    startProbe.start();
    QTest::qWait(20);
    QElapsedTimer startClock;
    // Started after the 20 ms of event loop, so the time to the first picture covers only the
    // construction, showing and loading of the screen.
    startClock.start();
    Form_livetv fader(host);
    // The two screens end at x = 1024 + 1280 = 2304, so a window at 3200 overlaps neither.
    fader.move(3200, 0);
    int fades = 0;
    QObject::connect(&fader, &Form_livetv::pictureShown, [&] {
        ++fades;
        // The next fade starts from a later turn of the event loop, not from inside the signal
        // that reports this picture, so the calls don't nest.
        QTimer::singleShot(0, &fader, [&] { fader.timer_imagens_Timer(); });
    });
    fader.show();
    if (!QTest::qWaitFor([&] { return fades > 0; }, 30000)) {
        std::fprintf(stderr, "the picture screen shows no picture\n");
        return 1;
    }
    const qint64 firstPictureMs = startClock.elapsed();
    startProbe.stop();

    Poller& poller = program.mainScreen()->poller();
    // Counts from here, not from the program's start: ticks finished earlier are left out of the
    // ten waited for below.
    QSignalSpy ticks(&poller, &Poller::tickFinished);
    QSignalSpy videos(&live, &Form_livetv::videoStarted);
    if (!bench::waitAtTickEnd(poller, [&] { return ticks.count() >= 10; }, 600000)) return 1;

    bench::StallProbe probe;
    // The counters run on from the start, so their values here are subtracted after the measured
    // tick.
    const double sent0 = program.link().contador_tramas();
    const double cpu0 = bench::cpuSeconds();
    const int fades0 = fades;
    const int videos0 = int(videos.count());
    const int frames0 = surface->framesShown();
    long playerKb = 0;
    QElapsedTimer t;
    t.start();
    probe.start();
    // The player's memory, read while it plays.
    QTimer playerMemory;
    QObject::connect(&playerMemory, &QTimer::timeout, [&] {
        // A player that has just ended reads as -1, which the maximum drops; with no player at all
        // the figure stays 0.
        if (live.player()) playerKb = std::max(playerKb, residentKb("VmRSS:", live.player()->processId()));
    });
    playerMemory.start(500);
    if (!bench::waitAtTickEnd(poller, [&] { return ticks.count() >= 11; }, 600000)) return 1;
    // Taken first, so that stopping the probe and timer doesn't count towards the cycle.
    const double secs = t.nsecsElapsed() / 1e9;
    probe.stop();
    playerMemory.stop();
    const int frames = surface->framesShown() - frames0;
    const double cpu = bench::cpuSeconds() - cpu0;
    const double exchanges = program.link().contador_tramas() - sent0;
    // The least time these exchanges can take. With a floor of 12 s, a cycle of 12.24 s gives the
    // ratio 1.02.
    const double floor = exchanges * (bench::wireSeconds(baud) + bench::kFixedPause);
    std::printf("polling cycle with the live screen playing videos and cross-fading, at %d bit/s\n", baud);
    std::printf("  exchanges        %.0f\n", exchanges);
    std::printf("  measured         %.3f s\n", secs);
    std::printf("  floor            %.3f s (wire time + fixed pauses)\n", floor);
    std::printf("  ratio            %.3f (goal 1.02 or less)\n", secs / floor);
    std::printf("  longest stall    %lld ms of the counter's event loop (goal 10 ms or less)\n", probe.longestMs());
    std::printf("  start stall      %lld ms at most while a picture screen starts (its first picture in %lld ms)\n",
                startProbe.longestMs(), firstPictureMs);
    std::printf("  video frames     %.1f drawn per second (more than 0)\n", frames / secs);
    std::printf("  cpu              %.3f s (%.1f%% of one core)\n", cpu, 100.0 * cpu / secs);
    // VmHWM is the peak since this process started, so it includes the set-up and the second live
    // screen, not just the measured tick.
    std::printf("  counter memory   %.1f MB now, %.1f MB at most (goal under 100 MB)\n", residentKb("VmRSS:") / 1024.0,
                residentKb("VmHWM:") / 1024.0);
    std::printf("  (%.1f MB with the players' screen alone, before the second screen's fades)\n",
                residentBeforeFader / 1024.0);
    std::printf("  player memory    %.1f MB at most (its own process)\n", playerKb / 1024.0);
    std::printf("  during the cycle %d cross-fades, %d videos started, %d video frames drawn\n", fades - fades0,
                int(videos.count()) - videos0, frames);
    return 0;
}
