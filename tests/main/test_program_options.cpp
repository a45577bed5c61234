// The command line: every option documented, mistakes refused with a message and status 2.
#include "program/program.h"

#include <QProcess>
#include <QtTest>

using namespace zozi;

// Covers the command line twice: first by calling ProgramOptions::parse in this process, then by
// running the built executable as a child and reading its exit code and output. The in-process
// tests pin the result, the message and the stored values, and the child runs show that the same
// answers reach the shell. Methods ending in _data fill the table for the test of the same name,
// which Qt Test runs once per row.
class TestProgramOptions : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        // The rows leave out the program name, which parse() puts in front.
        QTest::addColumn<QStringList>("args");
        // Held as int, so the enum needs no metatype declaration to be a column.
        QTest::addColumn<int>("parsed");
        QTest::addColumn<QString>("says"); // part of the text, for all but Run
        using P = ProgramOptions::Parsed;
        QTest::newRow("nothing") << QStringList{} << int(P::Run) << "";
        QTest::newRow("help") << QStringList{"--help"} << int(P::Help) << "--serial-device <N=PATH>";
        QTest::newRow("short help") << QStringList{"-h"} << int(P::Help) << "--no-power-off";
        QTest::newRow("version") << QStringList{"--version"} << int(P::Version) << "quorvila-zozi " + programVersion();
        QTest::newRow("unknown option") << QStringList{"--bogus"} << int(P::Error) << "Unknown option 'bogus'";
        QTest::newRow("stray argument") << QStringList{"hall"} << int(P::Error) << "Unexpected argument: hall";
        QTest::newRow("value missing") << QStringList{"--data"} << int(P::Error) << "Missing value after '--data'";
        // One past the upper bound, as is 103 machines against 102 below.
        QTest::newRow("port 5") << QStringList{"--serial-device", "5=/dev/ttyS9"} << int(P::Error) << "N from 1 to 4";
        // Port 2 is in range, so only the empty path can cause this refusal.
        QTest::newRow("no path") << QStringList{"--serial-device", "2="} << int(P::Error) << "N=PATH";
        QTest::newRow("tables not a number") << QStringList{"--demo-tables", "many"} << int(P::Error) << "0 to 48";
        QTest::newRow("too many machines") << QStringList{"--demo-machines", "103"} << int(P::Error) << "0 to 102";
    }
    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, parsed);
        QFETCH(QString, says);
        QString text;
        ProgramOptions o;
        QCOMPARE(int(ProgramOptions::parse(QStringList{"quorvila-zozi"} + args, &o, &text)), parsed);
        // Every string contains the empty one, so the Run row passes here whatever the text holds.
        QVERIFY2(text.contains(says), qPrintable(text));
    }

    void everyOptionIsDocumented()
    {
        QString help;
        // With no options object given, the help path must answer without writing through that
        // pointer.
        QCOMPARE(ProgramOptions::parse({"quorvila-zozi", "--help"}, nullptr, &help), ProgramOptions::Parsed::Help);
        for (const char* o : {"--help", "--version", "--data <DIR>", "--serial-device <N=PATH>", "--demo-tables <N>",
                              "--demo-machines <M>", "--no-power-off", "--splash-ms <MS>", "--live-window"})
            QVERIFY2(help.contains(QLatin1String(o)), o);
        // Named as the program is, with the version the menus show.
        QVERIFY2(help.startsWith(QStringLiteral("quorvila-zozi ") + programVersion() + QLatin1Char('\n')), qPrintable(help));
        // The name must come from the list passed to parse, not from this test's own binary.
        QVERIFY2(help.contains(QStringLiteral("Usage: quorvila-zozi [options]")), qPrintable(help));
        QVERIFY(!help.contains(QStringLiteral("<executable_name>")));
    }

    // Mixes the joined form, --data=/tmp/hall, with values given as separate arguments.
    void valuesReachTheOptions()
    {
        ProgramOptions o;
        QString text;
        QCOMPARE(ProgramOptions::parse({"quorvila-zozi", "--data=/tmp/hall", "--serial-device", "1=/tmp/a",
                                        "--serial-device", "3=/dev/ttyUSB7", "--demo-tables", "12", "--demo-machines",
                                        "6", "--no-power-off", "--splash-ms", "0", "--live-window"},
                                       &o, &text),
                 ProgramOptions::Parsed::Run);
        QCOMPARE(o.dataFolder, QStringLiteral("/tmp/hall"));
        // A repeated --serial-device adds to the map by port. The whole map is compared, so an
        // entry for port 2 or 4 would fail too.
        QCOMPARE(o.devicePaths, (QMap<int, QString>{{1, "/tmp/a"}, {3, "/dev/ttyUSB7"}}));
        QCOMPARE(o.demoTables, 12);
        QCOMPARE(o.demoMachines, 6);
        QVERIFY(o.noPowerOff);
        QCOMPARE(o.splashMs, 0);
        QVERIFY(o.liveWindow);
    }

    // The program itself: help on standard output with status 0, a mistake on standard error
    // with status 2, neither needing a display.
    void theProgramAnswers_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--no-power-off" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "quorvila-zozi" << "";
        QTest::newRow("unknown") << QStringList{"--bogus"} << 2 << "" << "Unknown option 'bogus'";
    }
    void theProgramAnswers()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt aborts when a GUI application asks for a platform plugin it cannot find, so a child
        // that built one before answering would fail the exit checks below.
        env.insert("QT_QPA_PLATFORM", "minimal-that-does-not-exist"); // no display is opened
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZOZI_EXE), args);
        // Also false when the executable could not be started.
        QVERIFY(p.waitForFinished(30000));
        // Checked first because an exit code means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        const QString stdoutText = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString stderrText = QString::fromLocal8Bit(p.readAllStandardError());
        // The two columns treat empty differently: an empty out skips the check, while an empty
        // err demands silence, so even a stray Qt warning fails the help and version rows.
        if (!out.isEmpty()) QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
        if (!err.isEmpty()) QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
        else QVERIFY2(stderrText.isEmpty(), qPrintable(stderrText));
    }
};

// Runs on a QCoreApplication, so these tests need no display themselves.
QTEST_GUILESS_MAIN(TestProgramOptions)
#include "test_program_options.moc"
