// The operator's commands on the main screen and the advertising ticker.
#include "common/db.h"
#include "common/vbcolor.h"
#include "main/letreiro.h"
#include "program/startup.h"
#include "support/program_fixture.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace zozi;
using namespace zozi::testing;

// Drives the real main window against a simulated hall, clicking its buttons and checking what
// reaches the screen, the shared state, the database and the simulated devices. The tests that
// need the program build a ProgramRun, start it and let the poller's ticks carry state between
// devices and window, so many checks wait with QTRY instead of comparing at once. Those on
// Letreiro alone need no program and advance it by hand. Qt Test runs a slot once per row of the
// slot with the same name plus _data. Hooks on the form, such as askYesNo, modifiers and powerOff,
// must be replaced before the click that uses them.
class TestMainCommands : public QObject {
    Q_OBJECT

    static bool headerEnabled(Form_contadores& m)
    {
        return m.Command_consulta->isEnabled() && m.Command1->isEnabled() && m.Command_menu->isEnabled();
    }
    // Not the negation of headerEnabled: with one button enabled and two disabled both return
    // false, so a header switched halfway fails either check.
    static bool headerDisabled(Form_contadores& m)
    {
        return !m.Command_consulta->isEnabled() && !m.Command1->isEnabled() && !m.Command_menu->isEnabled();
    }

    // A plain click on "Desligar Computador" that counts the power-offs instead of making them.
    static void countPowerOffs(Form_contadores& m, int& powered)
    {
        // The counter is captured by reference, so it has to be alive whenever powerOff may run.
        m.powerOff = [&powered] { ++powered; };
        // Fixed to no modifier, because shift would take the path that ends the program without
        // asking.
        m.modifiers = [] { return Qt::NoModifier; };
    }

private slots:
    void headerButtonsOpenTheirWindows_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("queries");
        QTest::newRow("pt") << 0 << "Consulta";
        QTest::newRow("en") << 1 << "Queries";
        QTest::newRow("es") << 2 << "Consultar";
        QTest::newRow("fr") << 3 << "Recherche";
    }
    void headerButtonsOpenTheirWindows()
    {
        QFETCH(int, idioma);
        QFETCH(QString, queries);
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        Form_contadores& m = run.main();
        // Set after the start, so the window title has to follow idioma at the time of the click.
        m.context().idioma = idioma;
        QWidget* login = nullptr;
        // A bare widget takes the place of the login screen; login stays null until the screen is
        // first asked for, which is how the test knows the click opened it.
        run.program->screens().add(QStringLiteral("form_login"), [&] { return login = new QWidget; });

        m.Command_consulta->click();
        QVERIFY(login && login->isVisible());
        QCOMPARE(login->windowTitle(), queries);
        QVERIFY(run.program->context().destino_consultas);
        QVERIFY(headerDisabled(m));

        // The first click left the header disabled, and click() on a disabled button does nothing,
        // so the menu click needs it enabled again.
        m.setHeaderButtonsEnabled(true);
        login->hide();
        m.Command_menu->click();
        QCOMPARE(login->windowTitle(), QStringLiteral("Menu"));
        // The queries destination must be cleared by the second click, or the login would carry
        // two destinations at once.
        QVERIFY(!run.program->context().destino_consultas);
        QVERIFY(run.program->context().destino_menu);
        QVERIFY(headerDisabled(m));
    }

    void cashUpConfirmation()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        Form_contadores& m = run.main();
        m.Command1->click();
        QWidget* fecho = run.program->screens().find(QStringLiteral("Form_fecho"));
        QVERIFY(fecho && fecho->isVisible());
        QVERIFY(headerDisabled(m));
        fecho->findChild<QPushButton*>(QStringLiteral("Command3"))->click(); // "Não"
        QVERIFY(headerEnabled(m));
        QVERIFY(!run.state().pedido_fecho);
        // The header is back as soon as the click returns, but the screen is unloaded later, from
        // the event loop, hence the wait.
        QTRY_VERIFY(!run.program->screens().isLoaded(QStringLiteral("Form_fecho")));
        // A game in play refuses the request: the screen closes and the header comes back.
        QVERIFY(run.hall.sim.writeMemory(sim::Simulator::tableTimerSerial(1), sim::MemorySpace::Registers, 36,
                                         std::vector<std::uint8_t>{1}));
        // The request is judged on polled state, so the test waits until the register written
        // above has arrived in estado_jogo.
        QTRY_COMPARE(int(run.state().mesas[0].estado_jogo), 1);
        m.Command1->click();
        // Looked up again, since the screen found earlier has been unloaded and its pointer is
        // stale.
        fecho = run.program->screens().find(QStringLiteral("Form_fecho"));
        fecho->findChild<QPushButton*>(QStringLiteral("Command2"))->click(); // "Sim"
        // Unlike "Não", "Sim" keeps the header disabled until the request has been answered and
        // pedido_fecho is cleared.
        QVERIFY(headerDisabled(m));
        QTRY_VERIFY(!run.state().pedido_fecho);
        QVERIFY(m.shownMessages.last().contains(QStringLiteral("em jogo ou por pagar")));
        QVERIFY(headerEnabled(m));
        QVERIFY(!run.program->screens().isLoaded(QStringLiteral("Form_fecho")));
        QVERIFY(m.poller().running()); // the polling goes on
    }

    void subtotalsEndAfterTheirTime()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        Form_contadores& m = run.main();
        // Shortened to 300 ms so that the end of the subtotals falls within the QTRY wait.
        run.program->context().tempo_totais_ms = 300;
        QVERIFY(run.ticks(1));
        // Captions and colour are noted after a tick has settled them; the end of the subtotals
        // must bring back these same values.
        const QString lightCaption = m.Command2->text();
        const QString buttonCaption = m.Command_mesa(0)->text();
        const quint32 buttonColour = background(m.Command_mesa(0));
        m.command_leiturax->setEnabled(true); // offered by the configuration menu
        m.command_leiturax->click();
        QVERIFY(!m.command_leiturax->isEnabled());
        QTRY_COMPARE(m.Command2->text(), QStringLiteral("Subtotais"));
        QVERIFY(m.Label6->text().startsWith(QStringLiteral("Total: ")));
        // Colours are written blue, green, red, as in the kBgr constants: 0xC0E0FF is red FF,
        // green E0, blue C0, a light orange, and 0xFFC0C0 below is a light blue.
        QCOMPARE(background(m.Shape1), 0xC0E0FFu);
        // The button stays disabled while the subtotals are shown, so its return marks their end
        // and the checks below can follow directly.
        QTRY_VERIFY(m.command_leiturax->isEnabled());
        QCOMPARE(m.Command2->text(), lightCaption);
        QCOMPARE(m.Command_mesa(0)->text(), buttonCaption);
        QCOMPARE(background(m.Command_mesa(0)), buttonColour);
        QCOMPARE(m.Label6->text(), QStringLiteral("- - -"));
        QCOMPARE(background(m.Shape1), 0xFFC0C0u);
    }

    void lightButtonsLeaveOneCommandForThePolling()
    {
        ProgramRun run({1, 2}, {});
        QVERIFY(run.start(2, 0));
        Form_contadores& m = run.main();
        QVERIFY(run.ticks(1)); // the lamps were read: the buttons are enabled and green
        QTRY_VERIFY(m.Command_mesa(0)->isEnabled());
        QCOMPARE(background(m.Command_mesa(0)), kBgrGreen);
        QVERIFY(run.ticks(1));
        // With polling on, a tick could send the command and clear pedido_luz before the checks
        // below see it waiting.
        run.main().poller().setEnabled(false);
        m.Command_mesa(0)->click();
        m.Command_mesa(1)->click(); // one light command waits at a time
        QCOMPARE(int(run.state().pedido_luz), 1);
        // The first button's command sits in entry 1: comandos_luz is indexed one above the
        // button, while mesas starts at 0.
        QCOMPARE(int(run.state().comandos_luz[1].estado), 1);
        QVERIFY(!m.Command_mesa(0)->isEnabled());
        QCOMPARE(background(m.Command_mesa(0)), kBgrRed);
        QVERIFY(m.Command_mesa(1)->isEnabled());
        QCOMPARE(background(m.Command_mesa(1)), kBgrGreen);
        run.main().poller().setEnabled(true);
        QTRY_COMPARE(int(run.state().pedido_luz), 0);
        QTRY_VERIFY(m.Command_mesa(0)->isEnabled());
        // Read from the simulated lamp itself, to show that the command arrived and not just that
        // the screen changed. A failed read becomes an empty vector, which differs from {1} and
        // fails the test.
        const auto lamp = run.hall.sim.readMemory(sim::Simulator::tableLightSerial(1), sim::MemorySpace::Registers, 0, 1);
        QCOMPARE(lamp.value_or(std::vector<std::uint8_t>{}), std::vector<std::uint8_t>{1});
    }

    void lightingOffIsStoredAndSurvivesARestart()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        QVERIFY(run.program->context().luzes);
        run.main().Command2->click();
        QVERIFY(!run.program->context().luzes);
        QCOMPARE(run.main().Command2->text(), QStringLiteral("Iluminação Desactivada"));
        QCOMPARE(background(run.main().Command2), kBgrRed);
        QVERIFY(!run.main().Command_mesa(0)->isEnabled());
        run.main().Command_mesa(0)->click(); // lighting off: nothing waits
        QCOMPARE(int(run.state().pedido_luz), 0);
        // The first program is destroyed before the next starts, so the setting can only come back
        // from the data folder.
        run.program.reset();
        QVERIFY(run.start(0, 0));
        QVERIFY(!run.program->context().luzes);
        QCOMPARE(run.main().Command2->text(), QStringLiteral("Iluminação Desactivada"));
        run.main().Command2->click();
        QCOMPARE(run.main().Command2->text(), QStringLiteral("Iluminação Activada"));
        QCOMPARE(background(run.main().Command2), 0xC0FFFFu);
        db::Db d(QString::fromLatin1(db::kComunicacao));
        QCOMPARE(d.scalar(QStringLiteral("SELECT luzes FROM Parametros")).toInt(), 1);
    }

    void turningOff_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("poweredOff");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("noPowerOff"); // the demo's --no-power-off
        // The answer is true here to show it has no effect: with shift the question is not asked.
        QTest::newRow("shift ends the program only") << true << true << false << true << false;
        QTest::newRow("yes turns the computer off") << false << true << true << true << false;
        QTest::newRow("no does nothing") << false << false << false << false << false;
        QTest::newRow("demo: yes ends the program only") << false << true << false << true << true;
        QTest::newRow("demo: no does nothing") << false << false << false << false << true;
    }
    // The power-off command is replaced by "touch" on a marker file, so the file's existence tells
    // whether the real power-off path ran, without the countPowerOffs hook.
    void turningOff()
    {
        QFETCH(bool, shift);
        QFETCH(bool, answer);
        QFETCH(bool, poweredOff);
        QFETCH(bool, ended);
        QFETCH(bool, noPowerOff);
        ProgramRun run({1}, {});
        // Options have to be in place before start().
        run.options = [noPowerOff](ProgramOptions& o) { o.noPowerOff = noPowerOff; };
        QVERIFY(run.start(1, 0));
        Form_contadores& m = run.main();
        const QString marker = run.data.filePath(QStringLiteral("powered-off"));
        m.powerOffProgram = QStringLiteral("touch");
        m.powerOffArguments = {marker};
        m.modifiers = [shift] { return shift ? Qt::ShiftModifier : Qt::NoModifier; };
        QString asked;
        m.askYesNo = [&](const QString& q) {
            asked = q;
            return answer;
        };
        m.Command_sair->click();
        QCOMPARE(asked.isEmpty(), shift);
        if (!shift) QCOMPARE(asked, QStringLiteral("Deseja mesmo desligar o computador?"));
        QTRY_COMPARE(QFile::exists(marker), poweredOff);
        // When no power-off is expected, the wait above passes at once because the file is absent
        // anyway; the pause and second look catch a command that runs late.
        QTest::qWait(100);
        QCOMPARE(QFile::exists(marker), poweredOff);
        QTRY_COMPARE(!m.isVisible() && !run.program->link().isOpen(), ended);
    }

    // "Sim" pressed while a tick is running: the tick ends its exchanges, then the computer goes off.
    void turningOffDuringATick()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        Form_contadores& m = run.main();
        int powered = 0;
        countPowerOffs(m, powered);
        m.askYesNo = [](const QString&) { return true; };
        // Makes the click below land in the middle of a tick rather than between two.
        QTRY_VERIFY(m.poller().inTick());
        m.Command_sair->click();
        QVERIFY(!m.shownMessages.join('\n').contains(QStringLiteral("Aguarde")));
        QTRY_COMPARE(powered, 1);
        QVERIFY(!m.poller().inTick());
        QVERIFY(m.poller().stopped());
    }

    // The question holds nothing: the polling goes on while it is open, and "Não" leaves all as it was.
    void framesFlowWhileTheQuestionIsOpen()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        Form_contadores& m = run.main();
        int powered = 0;
        countPowerOffs(m, powered);
        // askYesNo is left alone here, so the real box opens; click() returns with it still open,
        // which lets the test go on.
        m.Command_sair->click();
        // The QPointer turns null when the box is deleted, which the wait after "Não" relies on.
        QPointer<QMessageBox> box = m.findChild<QMessageBox*>();
        QVERIFY(box && box->isVisible());
        const double frames = run.program->link().contador_tramas();
        // Counted from the moment the box is open: from 100 frames, at least 121 must be reached
        // with the question unanswered.
        QTRY_VERIFY(run.program->link().contador_tramas() > frames + 20);
        QVERIFY(box->isVisible());
        box->button(QMessageBox::No)->click();
        QTRY_VERIFY(box.isNull());
        QCOMPARE(powered, 0);
        QVERIFY(m.poller().running() && !m.poller().stopped());
    }

    // A run between two exchanges holds the line, or has let it go between tries at a device it
    // may have put in programming mode: the end waits for it, and tells it to stop at the end of
    // the device it is at. A mark whose run's owner went holds nothing.
    void endingWaitsForARunHoldingTheLine_data()
    {
        QTest::addColumn<bool>("marked");    // else the line is held
        QTest::addColumn<bool>("ownerGoes"); // the run's owner goes instead of giving it back
        QTest::newRow("line held") << false << false;
        QTest::newRow("bracket marked open") << true << false;
        QTest::newRow("bracket marked, its owner gone") << true << true;
    }
    void endingWaitsForARunHoldingTheLine()
    {
        QFETCH(bool, marked);
        QFETCH(bool, ownerGoes);
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        Form_contadores& m = run.main();
        Link& link = run.program->link();
        // No tick runs when the end is asked for: what it waits for is the run alone.
        m.poller().hold(QStringLiteral("test"));
        // The hold keeps new ticks away, but one already begun still has to finish.
        QTRY_VERIFY(!m.poller().inTick());
        // Held by pointer so that the owner can be destroyed in mid-test, as the ownerGoes row
        // needs.
        auto runner = std::make_unique<QObject>();
        LineLease line;
        BracketMark mark;
        if (marked) {
            mark = link.markOpenBracket(runner.get());
        } else {
            // The line may not be free at once, so the lease is filled in later and held() is
            // waited for.
            takeLine(link, runner.get(), &line);
            QTRY_VERIFY(line.held());
        }
        m.Label4_Click();
        QVERIFY(m.isVisible());
        QVERIFY(link.isOpen());
        // This is how the run learns that it should stop at the end of its device.
        QVERIFY(link.windingDown());
        QVERIFY(!m.poller().isEnabled()); // no new tick starts meanwhile
        // Each row lets go in its own way, and each must be enough for the pending end to
        // complete.
        if (ownerGoes) runner.reset();
        else if (marked) mark.drop();
        else line.give();
        QTRY_VERIFY(!m.isVisible());
        QVERIFY(!link.isOpen());
    }

    void endingIsRefusedDuringACashUp()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        run.state().fecho_em_curso = true;
        run.main().close();
        // A refusal changes nothing that could be waited for, so the test gives a wrong close time
        // to show.
        QTest::qWait(100);
        QVERIFY(run.main().isVisible());
        QVERIFY(run.main().shownMessages.last().contains(QStringLiteral("fecho de caixa")));
        // Lifted again so that the refusal does not stand while the fixture takes the program
        // down.
        run.state().fecho_em_curso = false;
    }

    void tickerWindows()
    {
        // The text is the message with a window's width of blanks on both sides, and the position
        // counts from 1. For "ABC" and width 4, position 2 shows "   A", 5 shows "ABC " and 6
        // shows "BC  "; 7 equals 3 + 4, so it goes back to 1.
        Letreiro l;
        QVERIFY(l.show().isNull()); // nothing before the first advance
        l.advance(QStringLiteral("ABC"), 4);
        QCOMPARE(l.show(), QStringLiteral("    "));
        l.advance(QStringLiteral("ABC"), 4);
        QCOMPARE(l.show(), QStringLiteral("   A"));
        for (int i = 0; i < 3; ++i) l.advance(QStringLiteral("ABC"), 4);
        QCOMPARE(l.show(), QStringLiteral("ABC "));
        l.advance(QStringLiteral("ABC"), 4);
        QCOMPARE(l.show(), QStringLiteral("BC  "));
        l.advance(QStringLiteral("ABC"), 4); // m + L: start over
        QCOMPARE(l.posicao(), 1);
        QCOMPARE(l.show(), QStringLiteral("    "));
    }

    void tickerCycleLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shows");
        // Positions run from 1 to length + width - 1: 20 + 102 - 1 = 121, and for the empty
        // message 0 + 102 - 1 = 101.
        QTest::newRow("20 characters on a 1024 screen") << 20 << 102 << 121;
        QTest::newRow("empty message") << 0 << 102 << 101;
    }
    void tickerCycleLength()
    {
        QFETCH(int, length);
        QFETCH(int, width);
        QFETCH(int, shows);
        const QString msg(length, QLatin1Char('x'));
        Letreiro l;
        l.advance(msg, width);
        // The first advance already gives one show, at position 1; the loop adds the others until
        // position 1 comes round again.
        int n = 1;
        while (true) {
            l.advance(msg, width);
            if (l.posicao() == 1) break;
            ++n;
        }
        QCOMPARE(n, shows);
    }

    void tickerStartsOverAfterAShorterMessage()
    {
        Letreiro l;
        const QString longer(50, QLatin1Char('L'));
        l.advance(longer, 10);
        // The first advance puts the position at 1 and forty more bring it to 41, still below the
        // limit of 50 + 10.
        for (int i = 0; i < 40; ++i) l.advance(longer, 10);
        QCOMPARE(l.posicao(), 41);
        l.advance(QStringLiteral("short"), 10); // 42 is past 5 + 10: rebuild
        QCOMPARE(l.posicao(), 1);
        QCOMPARE(l.texto(), QString(10, QLatin1Char(' ')) + QStringLiteral("short") + QString(10, QLatin1Char(' ')));
        // An empty message has the limit 0 + 10, so the position must keep wrapping instead of
        // growing with the thousand advances.
        for (int i = 0; i < 1000; ++i) l.advance(QString(), 10);
        QVERIFY(l.posicao() <= 10);
    }

    void tickerOnTheScreen()
    {
        ProgramRun run({1}, {});
        // The database names are relative, so the folder is set first; the message is then stored
        // before the program starts and reads it.
        QDir::setCurrent(run.data.path());
        QVERIFY(prepareDatabases().isEmpty());
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("UPDATE Parametros SET mensagem='Torneio hoje'"));
        QVERIFY(run.start(1, 0));
        // The message scrolls in from the right one character at a time, and the whole word must
        // be inside the window, which may take longer than QTRY's usual five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(run.main().Text1->text().contains(QStringLiteral("Torneio")), 60000);
        QVERIFY(run.main().Text1->text().size() <= run.program->context().largura_letreiro);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here; without
// it the meta-object code would be undefined at link time.
QTEST_MAIN(TestMainCommands)
#include "test_main_commands.moc"
