// The player in a process of its own. In the real program against the simulated hall: a file
// that brings the decoder down, in the video list and as the TV channel, while the hall is
// polled and paid; files named in Portuguese and other scripts; a stand-in player that breaks
// the rules, and one that cannot start; media with no picture for the screen. And a player
// killed or stopped in the middle of a video.
#include "support/checked.h"
#include "livetv/editrows.h"
#include "livetv/form_livetv.h"
#include "livetv/form_menu_lista.h"
#include "livetv/form_menu_onlinetv.h"
#include "livetv/menuframe.h"
#include "livetv/tables.h"
#include "livetv_fixture.h"
#include "main/receipt.h"
#include "main/sound.h"
#include "main/usercontrol1.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <csignal>

using namespace zozi;
using namespace zozi::testing;

namespace {


QString ffmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

bool run(const QStringList& args)
{
    return QProcess::execute(ffmpeg(), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args) == 0;
}

// MPEG-4 Part 2 inside MPEG-TS: the media backend's decoder dies on it with SIGFPE.
bool crashingFile(const QString& path)
{
    return run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=duration=5:size=320x240:rate=25"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                QStringLiteral("-f"), QStringLiteral("mpegts"), path});
}

// 1080p H.264, as halls get them: the decoder's threads must start under the player's memory limit.
bool hdClip(const QString& path, double seconds, QSize size = {1920, 1080})
{
    return run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(size.width()).arg(size.height()).arg(seconds),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
}

bool audioOnly(const QString& path, double seconds)
{
    return run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-c:a"), QStringLiteral("aac"), path});
}

// Sets an environment variable for the scope (the player program and what a stand-in does).
struct EnvGuard {
    const char* name;
    EnvGuard(const char* n, const QByteArray& value) : name(n) { qputenv(n, value); }
    ~EnvGuard() { qunsetenv(name); }
};

bool clip(const QString& path, const QString& pattern, double seconds)
{
    return run({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                pattern + QStringLiteral("=size=160x120:rate=25:duration=%1").arg(seconds), QStringLiteral("-c:v"),
                QStringLiteral("mpeg4"), QStringLiteral("-movflags"), QStringLiteral("+faststart"), path});
}

livetv::VideoSurface& surfaceOf(Form_livetv& live)
{
    return *static_cast<livetv::VideoSurface*>(live.videoSurface());
}

// The program with table 1 in the simulated hall; its data folder outlives a program's end.
struct PlayerHall {
    Sound::Recorder sounds;
    ProgramRun run{{1}, {}};
    QTemporaryDir pdfs;
    const QString timer = sim::Simulator::tableTimerSerial(1);

    PlayerHall()
    {
        QDir::setCurrent(run.data.path());
        livetv::prepareDatabase();
    }
    QString path(const char* name) const { return run.data.filePath(QString::fromLatin1(name)); }

    // beforeShown: as ProgramRun::start's, before the live screen's first event.
    bool start(std::function<void(Program&)> beforeShown = {})
    {
        QDir::setCurrent(run.data.path());
        run.hall.sim.freezeClock(true);
        if (!run.start(1, 0, std::move(beforeShown))) return false;
        run.program->link().timing().afterWaitMs = 0;
        run.main().receiptPrinter().usePdfFolder(pdfs.path());
        return run.ticks(2) && run.program->liveScreen();
    }
    Form_livetv& live() { return *run.program->liveScreen(); }

    // A game on table 1, ended and paid at the tile.
    void takePayment()
    {
        sim::Simulator& sim = run.hall.sim;
        QVERIFY(sim.startGame(timer));
        QTRY_COMPARE(int(run.state().mesas[0].estado_jogo), 1);
        sim.advance(30 * 60'000);
        QTRY_VERIFY(run.main().Mesa(0)->valor_ant > 0);
        QVERIFY(sim.stopGame(timer));
        auto* pay = run.main().Mesa(0)->findChild<QPushButton*>(QStringLiteral("Command_pagar"));
        QVERIFY(pay);
        QTRY_VERIFY(!pay->isHidden());
        QTest::mouseClick(pay, Qt::LeftButton);
        QTRY_VERIFY(run.state().pagamento_enviado[0]);
    }

    // The counter went on through the player's faults: polled, paid, told once on its status line.
    void counterCarriedOn()
    {
        QLabel* panel = run.main().StatusBar1[3];
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("Ecrã TV: o leitor de vídeo falhou"));
        QVERIFY(!run.main().shownMessages.join(QLatin1Char(' ')).contains(QStringLiteral("leitor"))); // no box
        QVERIFY(run.ticks(2));
        CHECKED(takePayment());
    }
};

QListWidgetItem* itemNamed(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return list->item(i);
    return nullptr;
}

} // namespace

class TestLivetvPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (ffmpeg().isEmpty()) QSKIP("ffmpeg is not installed (scripts/setup.sh installs it)");
    }

    // Twice on the same data folder: the set-aside lasts a run, and the next start gets over
    // the file the same way instead of crashing in a loop.
    void crashingVideoIsSetAside()
    {
        PlayerHall h;
        const QString bad = h.path("crash.ts"), good = h.path("good.mp4");
        QVERIFY(crashingFile(bad));
        QVERIFY(clip(good, QStringLiteral("testsrc"), 1));
        livetv::writeList(livetv::List::Videos, {bad, good});
        livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        for (int start = 1; start <= 2; ++start) {
            QVERIFY(h.start());
            Form_livetv& live = h.live();
            QSignalSpy started(&live, &Form_livetv::videoStarted);
            QTRY_VERIFY_WITH_TIMEOUT(live.isSetAside(bad), 60000);
            QCOMPARE(live.playerLosses(), 2);
            QVERIFY(!live.isSetAside(good));
            started.clear();
            // The next video plays on, its frames drawn.
            const int frames = surfaceOf(live).framesShown();
            const int goodStarts = int(started.count());
            QTRY_VERIFY_WITH_TIMEOUT(started.count() > goodStarts + 1 && surfaceOf(live).framesShown() > frames + 10, 30000);
            for (const QList<QVariant>& args : started) QCOMPARE(args.first().toString(), good);
            CHECKED(h.counterCarriedOn());
            // Marked in the videos screen, as a missing file is; no preview of it.
            auto* screen = qobject_cast<livetv::Form_menu_lista*>(
                h.run.program->screens().show(QString::fromLatin1(livetv::Form_menu_lista::kNameVideos)));
            QVERIFY(screen);
            QListWidgetItem* it = itemNamed(screen->lista, bad);
            QVERIFY(it);
            QVERIFY(it->data(livetv::kSetAsideRole).toBool());
            QCOMPARE(it->foreground().color(), QColor(0xC0, 0, 0));
            QCOMPARE(it->toolTip(), QStringLiteral("Posto de parte: fez falhar o leitor"));
            QVERIFY(!itemNamed(screen->lista, good)->data(livetv::kSetAsideRole).toBool());
            screen->lista_Click(screen->lista->row(it));
            QTRY_VERIFY(screen->Label_falta->isVisibleTo(screen));
            QCOMPARE(screen->Label_falta->text(), QStringLiteral("Posto de parte: fez falhar o leitor"));
            QVERIFY(screen->previewSource().isEmpty());
            screen->close();
            h.run.program.reset();
        }
    }

    void crashingTvChannelIsSetAside()
    {
        PlayerHall h;
        const QString bad = h.path("crash.ts");
        QVERIFY(crashingFile(bad));
        livetv::rows::addChannel({0, QStringLiteral("Canal 7"), bad, QStringLiteral("0")});
        livetv::rows::addChannel({0, QStringLiteral("Canal 8"), h.path("other.ts"), QStringLiteral("0")});
        livetv::writeConfigValue(QStringLiteral("canal_tv"), QStringLiteral("Canal 7"));
        livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("TV"));
        QVERIFY(h.start());
        Form_livetv& live = h.live();
        QCOMPARE(live.tvAddress(), bad);
        QTRY_VERIFY_WITH_TIMEOUT(live.isSetAside(bad), 60000);
        QCOMPARE(live.playerLosses(), 2);
        QVERIFY(live.tvPlaceholderShown());
        QVERIFY(!live.retryPending());
        CHECKED(h.counterCarriedOn());
        QCOMPARE(live.playerLosses(), 2); // not tried again in this run
        // Marked in the channels screen; no preview of it.
        auto* screen = qobject_cast<livetv::Form_menu_onlinetv*>(
            h.run.program->screens().show(QString::fromLatin1(livetv::Form_menu_onlinetv::kName)));
        QVERIFY(screen);
        QListWidgetItem* it = itemNamed(screen->lista_tv, QStringLiteral("Canal 7"));
        QVERIFY(it);
        QVERIFY(it->data(livetv::kSetAsideRole).toBool());
        QCOMPARE(it->toolTip(), QStringLiteral("Posto de parte: fez falhar o leitor"));
        QVERIFY(!itemNamed(screen->lista_tv, QStringLiteral("Canal 8"))->data(livetv::kSetAsideRole).toBool());
        screen->lista_tv_Click(screen->lista_tv->row(it));
        QTRY_COMPARE(screen->WindowsMediaPlayer1->notice(), QStringLiteral("Posto de parte: fez falhar o leitor"));
        QVERIFY(screen->previewSource().isEmpty());
        screen->close();
    }

    // A hall's file names: accents, "ç", "ã", spaces, other scripts. The video as 1080p, so the
    // decoder's threads are also shown to start under the player's memory limit.
    void filesNamedInAnyLanguagePlay_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("video") << QStringLiteral("Videos") << QStringLiteral("Promoção de Verão.mp4");
        QTest::newRow("TV channel file") << QStringLiteral("TV") << QStringLiteral("Canal Informação ã 東京.ts");
    }
    void filesNamedInAnyLanguagePlay()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        PlayerHall h;
        const QString file = h.run.data.filePath(name);
        QVERIFY(hdClip(file, 4));
        if (mode == QLatin1String("TV")) {
            livetv::rows::addChannel({0, QStringLiteral("Canal Informação"), file, QStringLiteral("0")});
            livetv::writeConfigValue(QStringLiteral("canal_tv"), QStringLiteral("Canal Informação"));
        } else {
            livetv::writeList(livetv::List::Videos, {file});
        }
        livetv::writeConfigValue(QStringLiteral("Visualizacao"), mode);
        QVERIFY(h.start());
        Form_livetv& live = h.live();
        QTRY_VERIFY_WITH_TIMEOUT(surfaceOf(live).framesShown() > 10, 30000);
        QVERIFY(!live.tvPlaceholderShown());
        QVERIFY(live.setAsideItems().isEmpty());
        QCOMPARE(live.playerLosses(), 0);
        QVERIFY(h.run.ticks(2));
    }

    // A player that breaks the rules is the one to go: the counter stays up and polling, and a
    // new player takes the next video.
    void misbehavingPlayerIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("standin");
        QTest::addColumn<QString>("reason");
        QTest::newRow("shrinks the frame buffer") << QByteArray("shrink") << QStringLiteral("player sent a bad frame");
        QTest::newRow("output without newlines") << QByteArray("flood") << QStringLiteral("player sent a line too long");
        QTest::newRow("slot beyond the buffer") << QByteArray("slot") << QStringLiteral("player sent a bad frame");
        QTest::newRow("slot not granted") << QByteArray("ungranted") << QStringLiteral("player sent a bad frame");
        QTest::newRow("medium never given") << QByteArray("future") << QStringLiteral("player sent a bad number");
        QTest::newRow("position not a number") << QByteArray("position") << QStringLiteral("player sent a bad number");
    }
    void misbehavingPlayerIsReplaced()
    {
        QFETCH(QByteArray, standin);
        QFETCH(QString, reason);
        PlayerHall h;
        const QString a = h.path("Promoção A.mp4"), b = h.path("Promoção B.mp4");
        QVERIFY(clip(a, QStringLiteral("testsrc"), 2));
        QVERIFY(clip(b, QStringLiteral("smptebars"), 2));
        livetv::writeList(livetv::List::Videos, {a, b});
        livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        EnvGuard program("ZOZI_PLAYER", ZOZI_STANDIN_PLAYER);
        EnvGuard what("ZOZI_STANDIN", standin);
        qint64 first = 0;
        QStringList reasons;
        QVERIFY(h.start([&](Program& p) {
            Form_livetv* live = p.liveScreen();
            QVERIFY(live && live->player());
            // The first player starts once the first video's file is found.
            connect(live, &Form_livetv::videoStarted, this, [&first, live] {
                if (first == 0) first = live->player()->processId();
            });
            connect(live->player(), &livetv::Playback::playerLost, this, [&reasons](const QString& why) { reasons << why; });
        }));
        // A stand-in breaks the rules once in its life: a second time is a second player.
        QTRY_VERIFY_WITH_TIMEOUT(reasons.size() >= 2, 30000);
        QCOMPARE(reasons.at(0), reason);
        QCOMPARE(reasons.at(1), reason);
        QVERIFY(first > 0);
        // The one let go is gone.
        QTRY_VERIFY(::kill(pid_t(first), 0) != 0);
        CHECKED(h.counterCarriedOn());
    }

    // Without a player to start, the operator is told that, once; no video is blamed for it.
    void playerThatCannotStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/quorvila-zozi-player");
        QTest::newRow("not executable") << QStringLiteral("plain-file");
        QTest::newRow("ends before it is ready") << QStringLiteral("/bin/false");
    }
    void playerThatCannotStart()
    {
        QFETCH(QString, program);
        PlayerHall h;
        if (program == QLatin1String("plain-file")) {
            program = h.path("quorvila-zozi-player");
            QFile f(program);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a program\n");
        }
        const QString a = h.path("Promoção A.mp4"), b = h.path("Promoção B.mp4");
        QVERIFY(clip(a, QStringLiteral("testsrc"), 2));
        QVERIFY(clip(b, QStringLiteral("smptebars"), 2));
        livetv::writeList(livetv::List::Videos, {a, b});
        livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        EnvGuard player("ZOZI_PLAYER", program.toLocal8Bit());
        std::unique_ptr<QSignalSpy> told, refused;
        QVERIFY(h.start([&](Program& p) {
            told = std::make_unique<QSignalSpy>(p.liveScreen(), &Form_livetv::playerUnavailable);
            refused = std::make_unique<QSignalSpy>(p.liveScreen()->player(), &livetv::Playback::playerUnavailable);
        }));
        Form_livetv& live = h.live();
        QTRY_VERIFY_WITH_TIMEOUT(refused->count() == 1, 20000);
        QCOMPARE(told->count(), 1);
        QLabel* panel = h.run.main().StatusBar1[3];
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->text(), QStringLiteral("Ecrã TV: o leitor de vídeo não arranca"));
        QVERIFY(panel->toolTip().contains(program));
        // Tried again (each minute): not told again, and no video set aside.
        for (int attempt = 2; attempt <= 3; ++attempt) {
            QVERIFY(live.retryPending());
            live.retryFailedVideos();
            QTRY_VERIFY_WITH_TIMEOUT(refused->count() == attempt, 20000);
        }
        QCOMPARE(told->count(), 1);
        QVERIFY(live.setAsideItems().isEmpty());
        QCOMPARE(live.playerLosses(), 0);
        QVERIFY(!h.run.main().shownMessages.join(QLatin1Char(' ')).contains(QStringLiteral("leitor")));
        QVERIFY(h.run.ticks(2));
    }

    // No picture for 10 s is a stall, whatever the clock says: an audio file is skipped long
    // before its end, and a video too large for the screen is set aside at once.
    void mediaWithoutAPictureForTheScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("audio only") << QStringLiteral("Só música.m4a") << false;
        QTest::newRow("larger than 4K") << QStringLiteral("Cartaz gigante.mp4") << true;
    }
    void mediaWithoutAPictureForTheScreen()
    {
        QFETCH(QString, name);
        QFETCH(bool, setAside);
        PlayerHall h;
        const QString odd = h.run.data.filePath(name), good = h.path("Promoção.mp4");
        QVERIFY(setAside ? hdClip(odd, 0.2, {5000, 5000}) : audioOnly(odd, 120));
        QVERIFY(clip(good, QStringLiteral("testsrc"), 3));
        livetv::writeList(livetv::List::Videos, {odd, good});
        livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        QStringList started, ended;
        QVERIFY(h.start([&](Program& p) {
            connect(p.liveScreen(), &Form_livetv::videoStarted, this, [&started](const QString& s) { started << s; });
            livetv::Playback* player = p.liveScreen()->player();
            connect(player, &livetv::Playback::ended, this, [&ended, player] { ended << player->source().toLocalFile(); });
        }));
        Form_livetv& live = h.live();
        // Over, and the good one on after it, with no end reported for it.
        QTRY_VERIFY_WITH_TIMEOUT(started.contains(odd) && started.lastIndexOf(good) > started.indexOf(odd), 40000);
        QVERIFY(!ended.contains(odd));
        QCOMPARE(live.isSetAside(odd), setAside);
        QCOMPARE(live.playerLosses(), 0);
        const int frames = surfaceOf(live).framesShown();
        QTRY_VERIFY_WITH_TIMEOUT(surfaceOf(live).framesShown() > frames + 5, 20000);
    }

    // The player is watched: killed or stopped mid-video, the live screen goes on with its
    // next video in a new player.
    void killedOrStoppedPlayer()
    {
        LiveRig rig;
        QStringList clips;
        for (const char* pattern : {"testsrc", "smptebars", "rgbtestsrc"}) {
            clips << rig.dir.filePath(QStringLiteral("%1.mp4").arg(QString::fromLatin1(pattern)));
            QVERIFY(clip(clips.last(), QString::fromLatin1(pattern), 20));
        }
        rig.list(livetv::List::Videos, clips);
        rig.set(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        Form_livetv& s = rig.make(false);
        QSignalSpy started(&s, &Form_livetv::videoStarted);
        QTRY_VERIFY_WITH_TIMEOUT(surfaceOf(s).framesShown() > 5, 20000);
        for (const int sig : {SIGKILL, SIGSTOP}) {
            const qint64 pid = s.player()->processId();
            QVERIFY(pid > 0);
            const int was = s.currentVideo();
            const int starts = int(started.count());
            const int losses = s.playerLosses();
            QVERIFY(::kill(pid_t(pid), sig) == 0);
            // Noticed within the bound (with room for a busy machine), and the next one plays.
            QTRY_VERIFY_WITH_TIMEOUT(s.playerLosses() == losses + 1, 4000);
            QTRY_VERIFY_WITH_TIMEOUT(started.count() > starts, 4000);
            QVERIFY(s.currentVideo() != was);
            const int frames = surfaceOf(s).framesShown();
            QTRY_VERIFY_WITH_TIMEOUT(surfaceOf(s).framesShown() > frames + 5, 20000);
            QVERIFY(s.player()->processId() != pid);
            // The stopped one is not left behind.
            QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
        }
        QVERIFY(s.setAsideItems().isEmpty());
    }
};

QTEST_MAIN(TestLivetvPlayer)

#include "test_livetv_player.moc"
