// Every way the operator ends the program ends the process, with the players' screen up on the
// second monitor and its player running: the counter's window, the players' screen and the
// player go, and the data folder is left whole.
#include "common/db.h"
#include "livetv/tables.h"
#include "program/program.h"
#include "program/startup.h"
#include "support/hall_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/stat.h>

using namespace zozi;
using namespace zozi::testing;

namespace {

// A short clip of our own, for the players' screen to play.
bool clip(const QString& path)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return !ffmpeg.isEmpty()
           && QProcess::execute(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                         QStringLiteral("lavfi"), QStringLiteral("-i"),
                                         QStringLiteral("testsrc=size=160x120:rate=25:duration=20"), QStringLiteral("-c:v"),
                                         QStringLiteral("mpeg4"), path})
                  == 0;
}

// Gone, or a zombie nobody has reaped yet: either way it runs no more.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray s = stat.readAll();
    const int close = int(s.lastIndexOf(')'));
    return close > 0 && s.mid(close + 2, 1) == "Z";
}

// What the players' screen shows while the operator ends the program.
enum class Shows { Videos, ASlideThatNeverAnswers };

// The real program on the hall, in a process of its own, ended one way by its operator: what it
// printed, whether it ended within endMs of being asked, and how.
struct Ended {
    QByteArray said;
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
};

Ended runAndEnd(SimHall& hall, const QString& data, const QString& way, bool noPowerOff, int endMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=" ZOZI_TWO_SCREENS));
    env.insert(QStringLiteral("ZOZI_END_WAY"), way);
    env.insert(QStringLiteral("ZOZI_POWER_OFF_MARK"), QDir(data).filePath(QStringLiteral("powered-off")));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--data"), data, QStringLiteral("--serial-device"), QStringLiteral("1=") + hall.link,
                     QStringLiteral("--splash-ms"), QStringLiteral("0")};
    if (noPowerOff) args << QStringLiteral("--no-power-off");
    p.start(QStringLiteral(ZOZI_END_CHILD), args);
    Ended out;
    if (!p.waitForStarted(10000)) return out;
    // The simulator answers from this process's event loop while the program runs.
    const auto gone = [&] {
        out.said += p.readAllStandardOutput();
        return p.state() == QProcess::NotRunning;
    };
    if (QTest::qWaitFor([&] { return gone() || out.said.contains("ending"); }, 90000))
        out.ended = QTest::qWaitFor(gone, endMs);
    if (!out.ended) {
        p.kill();
        p.waitForFinished();
    }
    out.said += p.readAllStandardOutput();
    out.status = p.exitStatus();
    out.code = p.exitCode();
    return out;
}

void ways()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("noPowerOff");
    QTest::addColumn<bool>("poweredOff");
    QTest::newRow("Sim: the computer is turned off") << "yes" << false << true;
    QTest::newRow("Sim with --no-power-off") << "yes" << true << false;
    QTest::newRow("Shift-click") << "shift" << false << false;
    QTest::newRow("the x label") << "x" << false << false;
    QTest::newRow("the window's close") << "window" << false << false;
    QTest::newRow("the players' screen's clock") << "clock" << false << false;
}

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT

    void endEveryWay(Shows shows, int endMs)
    {
        QFETCH(QString, way);
        QFETCH(bool, noPowerOff);
        QFETCH(bool, poweredOff);
        SimHall hall({1}, {});
        QTemporaryDir data;
        const QString here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(data.path()));
        QVERIFY(prepareDatabases().isEmpty());
        seedDemoInstallation(1, 0);
        livetv::prepareDatabase();
        bool videos = false;
        if (shows == Shows::Videos) {
            const QString video = data.filePath(QStringLiteral("Promoção de Verão.mp4"));
            videos = clip(video);
            if (videos) {
                livetv::writeList(livetv::List::Videos, {video});
                livetv::writeConfigValue(QStringLiteral("Visualizacao"), QString::fromLatin1(livetv::kModoVideos));
            }
        } else {
            // A slide on a share that never answers: a pipe nobody writes to holds its read for ever.
            const QString slide = data.filePath(QStringLiteral("partilha.png"));
            QCOMPARE(::mkfifo(QFile::encodeName(slide).constData(), 0600), 0);
            livetv::writeList(livetv::List::Imagens, {slide});
            livetv::writeConfigValue(QStringLiteral("Visualizacao"), QString::fromLatin1(livetv::kModoImagens));
        }
        QVERIFY(QDir::setCurrent(here));

        const Ended e = runAndEnd(hall, data.path(), way, noPowerOff, endMs);
        QVERIFY2(e.said.contains("ending"), e.said.constData());
        QVERIFY(e.ended);
        QCOMPARE(e.status, QProcess::NormalExit);
        QCOMPARE(e.code, 0); // 3: still running 20 s after the end was asked for
        QCOMPARE(QFile::exists(data.filePath(QStringLiteral("powered-off"))), poweredOff);

        if (videos) {
            const int at = int(e.said.indexOf("player "));
            QVERIFY(at >= 0);
            const qint64 player = e.said.mid(at + 7, e.said.indexOf('\n', at) - at - 7).toLongLong();
            QVERIFY(player > 0);
            QTRY_VERIFY(processGone(player));
        }
        for (const char* f : {db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes})
            QCOMPARE(db::Db(QDir(data.path()).filePath(QString::fromLatin1(f)))
                         .scalar(QStringLiteral("PRAGMA integrity_check"))
                         .toString(),
                     QStringLiteral("ok"));
    }

private slots:
    void everyWayOfEndingEndsTheProcess_data() { ways(); }
    void everyWayOfEndingEndsTheProcess() { endEveryWay(Shows::Videos, 60000); }

    // A read that never returns can be joined by nobody: the process leaves without it.
    void aSlideThatNeverAnswersHoldsNoEnd_data() { ways(); }
    void aSlideThatNeverAnswersHoldsNoEnd() { endEveryWay(Shows::ASlideThatNeverAnswers, 5000); }
};

QTEST_MAIN(TestProgramEnd)
#include "test_program_end.moc"
