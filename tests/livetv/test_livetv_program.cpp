// The live screen in the real program, on the second of two offscreen screens: where it
// opens, what it reads from the tiles, how the other screens reach it, and the click on its
// clock that ends the program only through the main screen's orderly ending.
#include "livetv/form_livetv.h"
#include "main/usercontrol1.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QFile>
#include <QScreen>

using namespace zozi;
using namespace zozi::testing;

class TestLivetvProgram : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheSecondScreen()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        ProgramRun run({1, 2}, {});
        QVERIFY(run.start(2, 0));
        Form_livetv* live = run.program->liveScreen();
        QVERIFY(live);
        QVERIFY(live->isVisible());
        QVERIFY(live->loaded());
        const int primaryWidth = QGuiApplication::primaryScreen()->geometry().width();
        QCOMPARE(live->geometry(), QRect(primaryWidth, 0, 1280, 720));
        QCOMPARE(QGuiApplication::screenAt(live->geometry().center()), QGuiApplication::screens().at(1));
        QCOMPARE(live->displayMode(), Form_livetv::Medium::Pictures); // as shipped
        // The list editors and the tournament find it by name.
        QCOMPARE(qobject_cast<Form_livetv*>(run.program->screens().get(QString::fromLatin1(Form_livetv::kName))), live);
    }

    void showsTheAmountATileHolds()
    {
        ProgramRun run({1, 2}, {});
        QVERIFY(run.start(2, 0));
        Form_livetv& live = *run.program->liveScreen();
        QVERIFY(run.hall.sim.startGame(sim::Simulator::tableTimerSerial(2)));
        QTRY_COMPARE(int(run.state().mesas[1].estado_jogo), 1);
        run.hall.sim.advance(30 * 60'000); // hall time, so the amount does not wait on the wall clock
        QTRY_VERIFY(!run.main().Mesa(1)->valor_a_pagar.isEmpty() && run.main().Mesa(1)->valor_a_pagar != QLatin1String("0"));
        live.Timer_roda_bilhares_Timer();
        QCOMPARE(live.slotTable(2), 2);
        QVERIFY(!live.slotFree(2));
        QVERIFY(live.slotText(2).contains(QLatin1Char(',')));
        QCOMPARE(live.slotText(1), QStringLiteral("Livre"));
    }

    // Three tables installed, the fourth inactive: from the first frame, before the first
    // reading, no slot shows a debt, and the inactive table's slot never does.
    void aTileWithoutAnAmountIsFree()
    {
        ProgramRun run({1, 2, 3}, {});
        auto shownIn = [](Form_livetv& live) {
            QStringList out;
            for (int k = 1; k <= 4; ++k)
                out << QStringLiteral("%1:%2:%3").arg(live.slotTable(k)).arg(live.slotText(k), live.slotFree(k) ? "free" : "owing");
            return out;
        };
        const QStringList allFree{"1:Livre:free", "2:Livre:free", "3:Livre:free", "4:Livre:free"};
        QStringList atStart;
        bool unread = false;
        QVERIFY(run.start(3, 0, [&](Program& p) {
            unread = p.mainScreen()->Mesa(0)->valor_a_pagar.isEmpty();
            if (Form_livetv* live = p.liveScreen(); live && live->isVisible()) atStart = shownIn(*live);
        }));
        QVERIFY(unread);
        QCOMPARE(atStart, allFree);
        Form_livetv& live = *run.program->liveScreen();
        // Table 1 owes; table 4 has no tile amount at all.
        QVERIFY(run.hall.sim.startGame(sim::Simulator::tableTimerSerial(1)));
        QTRY_COMPARE(int(run.state().mesas[0].estado_jogo), 1);
        run.hall.sim.advance(30 * 60'000);
        QTRY_VERIFY(!run.main().Mesa(0)->valor_a_pagar.isEmpty() && run.main().Mesa(0)->valor_a_pagar != QLatin1String("0"));
        QVERIFY(run.main().Mesa(3)->valor_a_pagar.isEmpty());
        live.Timer_roda_bilhares_Timer();
        const QStringList now = shownIn(live);
        QVERIFY2(now[0].endsWith(QLatin1String(":owing")), qPrintable(now[0]));
        QCOMPARE(now.mid(1), allFree.mid(1));
    }

    void clockClickEndsOnlyWhenNothingIsHalfDone()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        Form_contadores& m = run.main();
        QWidget* clock = run.program->liveScreen()->findChild<QWidget*>(QStringLiteral("Label_relogio"));
        QVERIFY(clock);
        // During a cash-up the click is refused with a word to the operator.
        run.state().fecho_em_curso = true;
        QTest::mouseClick(clock, Qt::LeftButton);
        QVERIFY(m.isVisible());
        QVERIFY(m.shownMessages.last().contains(QStringLiteral("fecho de caixa")));
        run.state().fecho_em_curso = false;
        // A run holding the line is let finish first.
        QObject runner;
        LineLease line;
        takeLine(run.program->link(), &runner, &line);
        QTRY_VERIFY(line.held());
        QTest::mouseClick(clock, Qt::LeftButton);
        QVERIFY(m.isVisible());
        QVERIFY(run.program->liveScreen()->isVisible());
        line.give();
        QTRY_VERIFY(!m.isVisible());
        QVERIFY(!run.program->link().isOpen());
        // The players' screen goes with the program, and only then.
        QVERIFY(!run.program->liveScreen()->isVisible());
    }
};

int main(int argc, char** argv)
{
    // Two offscreen screens side by side: the counter's and the players'.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return 2;
    f.write(R"({"screens": [
        {"name": "counter", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "players", "x": 1920, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestLivetvProgram t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_livetv_program.moc"
