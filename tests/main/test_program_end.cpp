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

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT

private slots:
    void everyWayOfEndingEndsTheProcess_data()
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
    void everyWayOfEndingEndsTheProcess()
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
        const QString video = data.filePath(QStringLiteral("Promoção de Verão.mp4"));
        const bool videos = clip(video);
        if (videos) {
            livetv::writeList(livetv::List::Videos, {video});
            livetv::writeConfigValue(QStringLiteral("Visualizacao"), QStringLiteral("Videos"));
        }
        QVERIFY(QDir::setCurrent(here));

        const QString mark = data.filePath(QStringLiteral("powered-off"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=" ZOZI_TWO_SCREENS));
        env.insert(QStringLiteral("ZOZI_END_WAY"), way);
        env.insert(QStringLiteral("ZOZI_POWER_OFF_MARK"), mark);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--data"), data.path(), QStringLiteral("--serial-device"),
                         QStringLiteral("1=") + hall.link, QStringLiteral("--splash-ms"), QStringLiteral("0")};
        if (noPowerOff) args << QStringLiteral("--no-power-off");
        p.start(QStringLiteral(ZOZI_END_CHILD), args);
        QVERIFY(p.waitForStarted(10000));
        // The simulator answers from this process's event loop while the program runs.
        QByteArray said;
        const bool ended = QTest::qWaitFor([&] {
            said += p.readAllStandardOutput();
            return p.state() == QProcess::NotRunning;
        }, 90000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        said += p.readAllStandardOutput();
        QVERIFY2(said.contains("ending"), said.constData());
        QVERIFY(ended);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0); // 3: still running 20 s after the end was asked for
        QCOMPARE(QFile::exists(mark), poweredOff);

        if (videos) {
            const int at = int(said.indexOf("player "));
            QVERIFY(at >= 0);
            const qint64 player = said.mid(at + 7, said.indexOf('\n', at) - at - 7).toLongLong();
            QVERIFY(player > 0);
            QTRY_VERIFY(processGone(player));
        }
        for (const char* f : {db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes})
            QCOMPARE(db::Db(QDir(data.path()).filePath(QString::fromLatin1(f)))
                         .scalar(QStringLiteral("PRAGMA integrity_check"))
                         .toString(),
                     QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestProgramEnd)
#include "test_program_end.moc"
