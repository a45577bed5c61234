/*
 * Runs the whole program against a simulated hall and checks its traffic, screens and databases. A
 * test builds a ProgramRun from the table and machine numbers to simulate, starts the program and
 * lets polling ticks pass. It then changes device registers or stored rows and waits for the
 * effect on the state, the widgets or the request log. Stored data must be in place before the
 * start that reads it, while link timing and poller settings can be reached only once a program is
 * running. Amounts are in cents, low byte first in the registers.
 */
#include <QCoro/QCoroTask>
// The program's start-up and polling against the simulated hall, over a real pseudo-terminal.
#include "common/db.h"
#include "install/form_comunicacao.h"
#include "link/frame.h"
#include "link/handover.h"
#include "machines/form_maquinas.h"
#include "program/startup.h"
#include "main/usercontrol1.h"
#include "support/program_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace zozi;
using namespace zozi::testing;

namespace {
// Fixed so that clock payloads can be compared byte by byte. Hour, minute, second, day and month
// all differ, so two swapped fields cannot go unnoticed.
const QDateTime kClock(QDate(2026, 12, 17), QTime(21, 34, 56)); // a Thursday

// A QVERIFY in a helper returns from the helper only: the failure is recorded, but the calling
// test goes on with the registers as they were.
void setRegisters(SimHall& hall, const QString& serial, int first, std::vector<std::uint8_t> bytes)
{
    QVERIFY(hall.sim.writeMemory(serial, sim::MemorySpace::Registers, first, bytes));
}

// A failed read gives an empty vector. It differs from any non-empty expectation, so a plain
// compare fails and a QTRY compare keeps asking until its time is up.
std::vector<std::uint8_t> registers(SimHall& hall, const QString& serial, int first, int count)
{
    return hall.sim.readMemory(serial, sim::MemorySpace::Registers, first, count).value_or(std::vector<std::uint8_t>{});
}

// Handed to start as its set-up step. It needs the main screen, through which the poller is
// reached, and must act before the first tick, because that is when the clocks are sent.
void fixClock(Program& p)
{
    p.mainScreen()->poller().setClock([] { return kClock; });
}
} // namespace

// A slot ending in _data fills the table for the slot it is named after, which then runs once per
// row. Tests share no program or data folder, since each builds its own ProgramRun. QVERIFY and
// QCOMPARE leave the slot at the first failure, so later lines may rely on what earlier ones
// checked.
class TestPolling : public QObject {
    Q_OBJECT
private slots:
    // Traffic entries give the device letter, the command and, for register access, the register:
    // A:1/35 reads register 35 of a table timer, D:2/4 writes to a display from register 4. The
    // order is part of the check, so moving a step of the first tick breaks this test even if the
    // same frames are sent.
    void firstTickAndSteadyTicks()
    {
        ProgramRun run({1}, {1});
        QVERIFY(run.start(1, 1, fixClock));
        QVERIFY(run.ticks(2));
        const QStringList t = run.traffic();
        QStringList first{"F:12", "A:6", "A:1/185", "D:5", "A:1/191", "A:1/35", "D:2/4"};
        // Fourteen display writes, six registers apart: 93, 99, 105 and so on up to 93 + 6 * 13 =
        // 171.
        for (int f = 0; f < 14; ++f) first << QStringLiteral("D:2/%1").arg(93 + 6 * f - (f == 13 ? 0 : 0));
        first.last() = QStringLiteral("D:2/171");
        first << "D:2/4" << "B:5" << "B:1/61";
        // Only the beginning is compared, as the log goes on into the second tick. If too little
        // was sent, mid returns a shorter list and the compare fails.
        QCOMPARE(t.mid(0, first.size()), first);
        // The next tick only reads free mode and the game.
        QCOMPARE(t.mid(first.size(), 2), (QStringList{"A:1/191", "A:1/35"}));
    }

    // Picks the clock frames out of the raw requests by their command: 6 for the table timer, 5
    // for the display and the machine. Other traffic of the tick is passed over.
    void clockPayloads()
    {
        ProgramRun run({1}, {1});
        QVERIFY(run.start(1, 1, fixClock));
        QVERIFY(run.ticks(1));
        // minute, hour, weekday (1 = Sunday), day, month, year - 2000; p2 the second
        const std::array<std::uint8_t, 6> expected{34, 21, 5, 17, 12, 26};
        int clocks = 0;
        for (const QString& f : run.hall.requests()) {
            const auto r = frame::parseRequest(f.toStdString());
            if (!r || (r->command != 5 && r->command != 6)) continue;
            ++clocks;
            QCOMPARE(int(r->p2), 56);
            QCOMPARE(int(r->p3), 0);
            QCOMPARE(r->payload, expected);
        }
        // Without this count the test would pass when no clock was sent at all, since the compares
        // in the loop would not run.
        QCOMPARE(clocks, 3); // timer, display, machine
    }

    void gameInPlayOnTileAndDisplay()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        QVERIFY(run.ticks(1));
        const QString timer = sim::Simulator::tableTimerSerial(1);
        // Register 36 holds the game state and the amount starts at 37: 0xE2 + 0x04 * 256 = 1250
        // cents. Register 35 stays 0, because a 1 there is a call for the waiter.
        setRegisters(run.hall, timer, 35, {0, 1, 0xE2, 0x04, 0}); // in play, 12,50
        // The expected text comes from the same default locale as the program's, so the decimal
        // sign does not depend on the machine the test runs on.
        QTRY_COMPARE(run.main().Mesa(0)->valor_a_pagar, QLocale().toString(12.5));
        QTRY_COMPARE(registers(run.hall, sim::Simulator::tableDisplaySerial(1), 4, 3),
                     (std::vector<std::uint8_t>{0, 0xE2, 0x04}));
        QCOMPARE(int(run.state().mesas[0].estado_jogo), 1);
    }

    // A step that throws leaves the tick going and says what failed, once for a run of the same
    // failure; a different failure is told again.
    void failingStepIsLoggedAndTickGoesOn()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        QVERIFY(run.ticks(1));
        int calls = 0;
        // The lambda is a coroutine that uses its captures after being suspended. Assigning it to
        // onCashUp keeps the closure alive for that long; a temporary lambda would leave the
        // captures dangling at the co_await.
        run.main().onCashUp = [&]() -> QCoro::Task<> {
            ++calls;
            // Awaiting a real request first makes the exception arise after a resume, so it has to
            // travel through the awaited task. It also makes this timer the last device spoken to,
            // which is the one the warning must name.
            co_await run.program->link().ENVIATRAMA(addressOf(sim::Simulator::tableTimerSerial(1)), frame::cmd_ler, 35, 1);
            // Calls 1 and 2 fail alike and call 3 differently, which gives one repeat followed by
            // a change.
            throw std::runtime_error(calls < 3 ? "drawer jammed" : "printer on fire");
        };
        const QString timer = addressOf(sim::Simulator::tableTimerSerial(1));
        // ignoreMessage also demands the message: if it does not come, the test fails. It has to
        // be registered before the ticks that log it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^polling step cash-up failed at device " + timer
                                                              + " - drawer jammed$"));
        for (int i = 0; i < 2; ++i) {
            run.state().pedido_fecho = true;
            QVERIFY(run.ticks(1));
            // The request is cleared although the step threw. Were it left set, the failing
            // cash-up would run again on the next tick and the call count would no longer be 3.
            QVERIFY(!run.state().pedido_fecho);
        }
        // The first failure was logged and the second held back, so the count told is 1. It comes
        // out when a different failure arrives, ahead of that failure's own text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^the previous failure repeated 1 more times$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("printer on fire$"));
        run.state().pedido_fecho = true;
        QVERIFY(run.ticks(2));
        QCOMPARE(calls, 3);
        QVERIFY(run.main().poller().running());
    }

    void freeModeAndWaiterCall()
    {
        ProgramRun run({1, 2}, {});
        QVERIFY(run.start(2, 0));
        QVERIFY(run.ticks(1));
        // Free mode wins over the game: with register 191 at 1, the state 1 and the amount of 16
        // cents set on the next line are shown as state 6 and 9999.
        setRegisters(run.hall, sim::Simulator::tableTimerSerial(1), 191, {1});
        setRegisters(run.hall, sim::Simulator::tableTimerSerial(1), 35, {0, 1, 0x10, 0, 0});
        QTRY_COMPARE(int(run.state().mesas[0].estado_jogo), 6);
        QTRY_COMPARE(run.main().Mesa(0)->valor_a_pagar, QStringLiteral("9999"));
        setRegisters(run.hall, sim::Simulator::tableTimerSerial(2), 35, {1, 0, 0, 0, 0});
        auto* waiter = run.main().Mesa(1)->findChild<QWidget*>(QStringLiteral("Image_empregado"));
        QVERIFY(waiter);
        // isHidden looks at the widget's own flag. isVisible would also depend on whether the
        // windows around it are shown.
        QTRY_VERIFY(!waiter->isHidden());
        QCOMPARE(int(run.state().mesas[1].estado_jogo), 0); // the state read stays
    }

    // One table means one A:1/35 per tick, so the game reads serve as the tick counter. Both
    // machines log the same B:1/61 entry, because the traffic text carries no address.
    void machinesEveryTenthTick()
    {
        ProgramRun run({1}, {1, 2});
        QVERIFY(run.start(1, 2));
        QVERIFY(run.ticks(21));
        const QStringList t = run.traffic();
        const qsizetype creditReads = t.count(QStringLiteral("B:1/61"));
        const qsizetype gameReads = t.count(QStringLiteral("A:1/35"));
        QVERIFY(gameReads >= 21);
        // Credits are read on ticks 1, 11, 21 and so on, for two machines. With 21 ticks that is 2
        // * (20 / 10 + 1) = 6, and it stays 6 up to tick 30. Deriving it from the actual count
        // allows for ticks beyond the 21 waited for.
        QCOMPARE(creditReads, 2 * ((gameReads - 1) / 10 + 1));
        // A reading of 7 becomes 350, so one unit is worth 50 cents. The long timeout is needed
        // because up to ten ticks can pass before the machines are read again.
        setRegisters(run.hall, sim::Simulator::machineSerial(2), 61, {7, 0});
        QTRY_COMPARE_WITH_TIMEOUT(run.main().machinesScreen()->Maq(1)->valor_ant, 350, 20000);
    }

    void silentDisplayIsSwitchedOffAndRestored()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        // Both settings belong to the link of the running program, so they come after start. They
        // keep the repeated unanswered requests from using up the waits below.
        run.shortTimeoutForUnanswered(5);
        run.program->link().timing().afterWaitMs = 0;
        const QString display = sim::Simulator::tableDisplaySerial(1);
        // Every tick asks the display again: the amount never arrives while it is silent.
        run.hall.sim.setFault(display, {sim::FaultKind::Silent});
        setRegisters(run.hall, sim::Simulator::tableTimerSerial(1), 35, {0, 1, 0x10, 0, 0});
        // A spy counts only what is emitted after its construction, so it must exist before the
        // wait begins.
        QSignalSpy resumed(&run.program->link(), &Link::resumeRequested);
        QTRY_VERIFY_WITH_TIMEOUT(resumed.count() >= 1, 20000);
        run.hall.sim.clearFaults(display);
        // A new amount, 0x20 instead of 0x10, proves that the display is written again after its
        // silence and does not merely hold something sent earlier.
        setRegisters(run.hall, sim::Simulator::tableTimerSerial(1), 35, {0, 1, 0x20, 0, 0});
        QTRY_COMPARE_WITH_TIMEOUT(registers(run.hall, display, 5, 1), std::vector<std::uint8_t>{0x20}, 10000);
        QVERIFY(run.state().mesas[0].activo_disp);
    }

    // Pages count from 0, so twelve tables give a last page of 1. Mesa also counts from 0:
    // Mesa(10) is the eleventh table and belongs to the second page.
    void pagesFollowTheHighestActiveTable()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(12, 0));
        QCOMPARE(run.state().ultima_pagina_mesas, 1);
        QVERIFY(run.main().Command_seguinte->isEnabled());
        QVERIFY(!run.main().Command_anterior->isEnabled());
        run.main().Command_seguinte_Click();
        QVERIFY(run.main().Mesa(10)->isVisibleTo(&run.main()));
        QVERIFY(!run.main().Mesa(0)->isVisibleTo(&run.main()));
        QVERIFY(!run.main().Command_seguinte->isEnabled());
        // Calling the handler directly gets past the disabled button, which would swallow a click.
        // The handler must therefore keep to the range itself.
        run.main().Command_seguinte_Click(); // beyond the last page: nothing
        QCOMPARE(run.state().pagina_mesas, 1);
    }

    void languages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("loading");
        QTest::addColumn<QString>("cashUp");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("locale");
        QTest::newRow("pt") << "PT" << "A carregar..." << "Fecho de Caixa" << "Mesa 1" << "&Sim" << "pt_PT";
        QTest::newRow("en") << "EN" << "Loading..." << "Cash-Up" << "Billiard 1" << "&Yes" << "en_GB";
        QTest::newRow("es") << "ES" << "Leyendo..." << "Efectivo" << "Billar 1" << "&Sí" << "es_ES";
        QTest::newRow("fr") << "FR" << "En chargement..." << "Cash-Up" << "Billard 1" << "&Oui" << "fr_FR";
        QTest::newRow("lower case keeps pt") << "en" << "A carregar..." << "Fecho de Caixa" << "Mesa 1" << "&Sim" << "pt_PT";
    }
    // Builds the Program by hand instead of through run.start, because the splash has to be looked
    // at before the main screen replaces it. The language is stored after the databases are
    // prepared and before the program reads them.
    void languages()
    {
        QFETCH(QString, code);
        QFETCH(QString, loading);
        QFETCH(QString, cashUp);
        QFETCH(QString, tile);
        QFETCH(QString, yes);
        QFETCH(QString, locale);
        ProgramRun run({1}, {});
        QDir::setCurrent(run.data.path());
        QVERIFY(prepareDatabases().isEmpty());
        db::Db(QString::fromLatin1(db::kConfig)).exec(QStringLiteral("UPDATE user1 SET idioma=?"), {code});
        QString splashText;
        ProgramOptions o;
        o.dataFolder = run.data.path();
        o.splashMs = 50;
        o.devicePaths = {{1, run.hall.link}};
        o.demoTables = 1;
        // Declared after run, so it is destroyed first and the simulated hall and its data folder
        // outlive the program using them.
        Program p(o);
        QString error;
        QVERIFY(p.start(&error));
        // Read straight after start, before an event loop turns. The QTRY below lets events run,
        // and with a splash of 50 ms the main screen soon takes over.
        splashText = p.splash()->Label_loading->text();
        QCOMPARE(splashText, loading);
        QTRY_VERIFY(p.mainScreen());
        QCOMPARE(p.mainScreen()->Command1->text().simplified(), cashUp); // may go on two lines
        QCOMPARE(p.mainScreen()->Mesa(0)->Mesa(), tile);
        QCOMPARE(p.mainScreen()->Command_mesa(0)->text(), tile);
        // An unknown code falls back to Portuguese without a word.
        QVERIFY2(!p.mainScreen()->shownMessages.join('\n').contains(QStringLiteral("idioma")),
                 qPrintable(p.mainScreen()->shownMessages.join('\n')));

        // Qt's own texts follow the program's language ...
        QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
        // ... and so do dates, where the machine has no locale of its own.
        const QLocale system = QLocale::system();
        // A system locale of C says nothing about the user, so the program's language decides,
        // such as en_GB for EN. Any other system locale is kept, whatever the program's language.
        QCOMPARE(QLocale().name(), system.language() == QLocale::C ? locale : system.name());
    }

    // The path lies in the run's own folder under a name nothing creates, so opening fails on any
    // machine. The failure must cost only the link: databases, live screen and table names are
    // still there.
    void portThatWillNotOpen()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0, {}, run.data.filePath(QStringLiteral("no-such-port"))));
        QVERIFY(!run.program->link().isOpen());
        QVERIFY(run.main().shownMessages.join('\n').contains(QStringLiteral("Porta não disponivel!")));
        QVERIFY(run.program->loadReport().databasesOk);
        QVERIFY(run.program->liveScreen()); // the players still see the tables
        QCOMPARE(run.main().Mesa(0)->Mesa(), QStringLiteral("Mesa 1"));
    }

    // The port given on the command line is used even when comunicacao.db will not store it.
    void givenPortIsUsedWhenItCannotBeStored()
    {
        ProgramRun run({1}, {});
        QDir::setCurrent(run.data.path());
        QVERIFY(prepareDatabases().isEmpty());
        {
            // The inner scope closes this connection before the program starts. The triggers make
            // writes to PortasSerie fail with the text SQLite uses for a read-only file, while
            // reads still work and file permissions play no part.
            db::Db d(QString::fromLatin1(db::kComunicacao));
            for (const char* op : {"INSERT", "UPDATE"})
                d.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON PortasSerie BEGIN "
                                      "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")
                           .arg(QString::fromLatin1(op)));
        }
        QVERIFY(run.start(1, 0));
        QCOMPARE(run.program->link().portPath(), run.hall.link);
        QVERIFY(run.program->link().isOpen());
        QVERIFY(run.ticks(1));
        const QString shown = run.main().shownMessages.join('\n');
        // Exactly one message may name the database, so a failed store must not be reported again
        // by a later step. Below, the missing-port message must be absent, because the port did
        // open.
        QCOMPARE(run.main().shownMessages.filter(QStringLiteral("comunicacao.db")).size(), 1);
        QVERIFY2(shown.contains(QStringLiteral("só pode ser lido")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("Porta não disponivel!")));
    }

    // Stored data the program cannot use as it stands is named once at start, and the hall runs.
    void unsoundStoredRowsAreNamedOnce_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("named");
        QTest::newRow("second Tbrecebido row") << "INSERT INTO Tbrecebido (valor) VALUES (500)" << "Tbrecebido";
        QTest::newRow("table with a junk serial")
            << "INSERT INTO TbContadores (sn, NMESA, activo) VALUES ('A1x', '2', 1)" << "\"A1x\"";
        QTest::newRow("machine with a junk serial")
            << "INSERT INTO TbMaquinas (sn, NMaq, activa) VALUES ('B4000010', '1', 1)" << "\"B4000010\"";
        QTest::newRow("Parametros row missing") << "DELETE FROM Parametros" << "Parametros";
    }
    // The damage is done after seeding, so a sound table 1 stands beside the bad row. Starting
    // with 0, 0 leaves the installation as prepared here.
    void unsoundStoredRowsAreNamedOnce()
    {
        QFETCH(QString, damage);
        QFETCH(QString, named);
        ProgramRun run({1}, {});
        QDir::setCurrent(run.data.path());
        QVERIFY(prepareDatabases().isEmpty());
        seedDemoInstallation(1, 0);
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(damage);
        QVERIFY(run.start(0, 0));
        QVERIFY(run.ticks(2));
        // Counted after two ticks, so a problem told again by polling would give a second hit.
        const QStringList hits = run.main().shownMessages.filter(named);
        QVERIFY2(hits.size() == 1, qPrintable(run.main().shownMessages.join('\n')));
        QVERIFY(run.program->loadReport().databasesOk);
        QVERIFY(run.state().mesas[0].activo);
        // The row with the junk serial claims table 2, so that record must have stayed without an
        // address. In the other rows it was never filled.
        QCOMPARE(run.state().mesas[1].endereco, QString());
    }

    // One row has a number beyond the hall, the other no number at all. Both must be named with
    // the offending text in quotes, and neither may land in a record, which the loop checks over
    // the full range.
    void tableNumberOutsideTheHallIsSkipped()
    {
        ProgramRun run({1}, {});
        QDir::setCurrent(run.data.path());
        QVERIFY(prepareDatabases().isEmpty());
        // This connection stays open while the program runs, so that another bad row can be added
        // later for a re-read to find.
        db::Db d(QString::fromLatin1(db::kComunicacao));
        d.exec(QStringLiteral("INSERT INTO TbContadores (sn, NMESA, activo) VALUES ('A100001', '49', 1)"));
        d.exec(QStringLiteral("INSERT INTO TbContadores (sn, NMESA, activo) VALUES ('A100001', 'x', 1)"));
        QVERIFY(run.start(0, 0));
        const QString shown = run.main().shownMessages.join('\n');
        QVERIFY(shown.contains(QStringLiteral("\"49\"")));
        QVERIFY(shown.contains(QStringLiteral("\"x\"")));
        for (int i = 0; i < kTableRecords; ++i) QVERIFY(run.state().mesas[i].endereco.isEmpty());

        // A re-read tells the same problems no more; a new one is told once.
        const qsizetype told = run.main().shownMessages.size();
        run.state().pedido_ler = true;
        run.main().Command_ler_Click();
        QCOMPARE(run.main().shownMessages.size(), told);
        d.exec(QStringLiteral("INSERT INTO TbContadores (sn, NMESA, activo) VALUES ('A100002', '50', 1)"));
        // Two re-reads but one more message: the first tells of table 50, the second finds it
        // already told.
        run.main().Command_ler_Click();
        run.main().Command_ler_Click();
        QCOMPARE(run.main().shownMessages.size(), told + 1);
        QVERIFY(run.main().shownMessages.constLast().contains(QStringLiteral("\"50\"")));
    }

    // Each start-up problem under a title of its own, title and text in the operator's language.
    void startupMessagesHaveTheirOwnTitles_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QStringList>("titles"); // port, settings, installation
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Portuguese") << "PT" << QStringList{"Erro na comunicação", "Configuração", "Instalação"}
                                    << QStringList{"Porta não disponivel!", "Logótipo não encontrado", "ignorada"};
        QTest::newRow("English") << "EN" << QStringList{"Communication Error", "Settings", "Installation"}
                                 << QStringList{"COM not available!", "Logo not found", "ignored"};
        QTest::newRow("Spanish") << "ES" << QStringList{"Error de Comunicación", "Configuración", "Instalación"}
                                 << QStringList{"COM no disponible!", "Logotipo no encontrado", "ignorada"};
        QTest::newRow("French") << "FR" << QStringList{"Erreur Communication", "Configuration", "Installation"}
                                << QStringList{"COM n'est pas disponible!", "Logo introuvable", "ignoré"};
    }
    // Provokes three problems in one start: a port that is not there, a missing logo file and a
    // table number out of range. Titles and texts in the data rows share an index, so entry k of
    // one belongs to entry k of the other.
    void startupMessagesHaveTheirOwnTitles()
    {
        QFETCH(QString, idioma);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, texts);
        ProgramRun run({1}, {});
        QDir::setCurrent(run.data.path());
        QVERIFY(prepareDatabases().isEmpty());
        db::Db(QString::fromLatin1(db::kConfig))
            .exec(QStringLiteral("UPDATE user1 SET idioma=?, logo=?"), {idioma, run.data.filePath("no-logo.png")});
        db::Db(QString::fromLatin1(db::kComunicacao))
            .exec(QStringLiteral("INSERT INTO TbContadores (sn, NMESA, activo) VALUES ('A100001', '49', 1)"));
        QVERIFY(run.start(0, 0, {}, run.data.filePath(QStringLiteral("no-such-port"))));
        const Form_contadores& m = run.main();
        // The two lists run in parallel, a title and its message at the same index. The lookup
        // below depends on this.
        QCOMPARE(m.shownTitles.size(), m.shownMessages.size());
        for (int k = 0; k < titles.size(); ++k) {
            int at = -1;
            // Stops at the first message holding the text. If none does, at stays -1 and the check
            // below prints what was shown, before -1 could be used as an index.
            for (int j = 0; j < m.shownMessages.size() && at < 0; ++j)
                if (m.shownMessages[j].contains(texts[k])) at = j;
            QVERIFY2(at >= 0, qPrintable(texts[k] + " in " + m.shownMessages.join(" | ")));
            QCOMPARE(m.shownTitles[at], titles[k]);
        }
    }

    // Takes a table out of the database while the program runs. Clearing its record is not enough:
    // no later frame may carry the address of its timer or its display.
    void removedTableLeavesNothingBehind()
    {
        ProgramRun run({1, 2}, {});
        QVERIFY(run.start(2, 0));
        QVERIFY(run.ticks(1));
        db::Db(QString::fromLatin1(db::kComunicacao)).exec(QStringLiteral("DELETE FROM TbContadores WHERE NMESA='2'"));
        run.state().pedido_ler = true;
        QVERIFY(run.ticks(2));
        QVERIFY(run.state().mesas[1].endereco_disp.isEmpty());
        // Cleared only after the re-read has been served, since earlier frames rightly name table
        // 2.
        run.hall.sim.clearLog();
        QVERIFY(run.ticks(2));
        const QString display2 = addressOf(sim::Simulator::tableDisplaySerial(2));
        const QString timer2 = addressOf(sim::Simulator::tableTimerSerial(2));
        for (const QString& f : run.hall.requests()) {
            QVERIFY(!f.contains(display2));
            QVERIFY(!f.contains(timer2));
        }
    }

    // Follows one payment of 1250 cents through a silent timer, a re-read and a restart. It must
    // reach the timer once and be added to the takings once, neither lost nor doubled.
    void paymentSurvivesSilenceRereadAndRestart()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        QVERIFY(run.ticks(1));
        const QString timer = sim::Simulator::tableTimerSerial(1);
        run.hall.sim.setFault(timer, {sim::FaultKind::Silent});
        run.program->link().timing().replyTimeoutMs = 20;
        {
            // What the tile's payment leaves: the slots and the stored hand-over, in one go.
            db::Db d(QString::fromLatin1(db::kComunicacao));
            storePendingHandover(d, {1, 1, 1250});
            run.state().valor_pago[0] = 1250;
            run.state().estado_pagamento[0] = 1;
            run.state().pagamento_enviado[0] = false;
        }
        run.state().pedido_ler = true; // a re-read while the timer is silent
        QVERIFY(run.ticks(3));
        QVERIFY(!run.state().pagamento_enviado[0]);
        // The slots in memory go with the program, so from here on only the stored hand-over can
        // carry the payment.
        run.program.reset(); // the program stops with the payment still waiting

        run.hall.sim.clearFaults(timer);
        // With the log emptied, the counts below concern the second program alone. Register 185 is
        // set to 0 next, so the 1 found there at the end was written by it.
        run.hall.sim.clearLog();
        setRegisters(run.hall, timer, 185, {0});
        QVERIFY(run.start(0, 0));
        QTRY_VERIFY_WITH_TIMEOUT(run.state().pagamento_enviado[0], 10000);
        // Three more ticks after the hand-over give a second sending the chance to show up in the
        // counts.
        QVERIFY(run.ticks(3));
        QCOMPARE(run.traffic().count(QStringLiteral("A:2/185")), 1);
        QCOMPARE(run.traffic().count(QStringLiteral("A:2/186")), 1);
        QCOMPARE(run.traffic().count(QStringLiteral("A:2/37")), 1);
        QCOMPARE(registers(run.hall, timer, 185, 1), std::vector<std::uint8_t>{1});
        db::Db d(QString::fromLatin1(db::kComunicacao));
        QCOMPARE(d.scalar(QStringLiteral("SELECT valor FROM Tbrecebido")).toInt(), 1250);
        QCOMPARE(run.state().total_recebido, 1250);
        QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM PagamentosPendentes")).toInt(), 0);
    }

    // Every table shows a stopped game waiting for its payment: each tick costs free mode and the
    // main read of each table, and the games count of a game is read once, when it stops.
    void waitingTablesCostTwoFramesEach()
    {
        constexpr int tables = 48;
        QList<int> numbers;
        for (int n = 1; n <= tables; ++n) numbers << n;
        ProgramRun run(numbers, {});
        run.hall.sim.freezeClock(true);
        QVERIFY(run.start(tables, 0, fixClock));
        run.program->link().timing().afterWaitMs = 0;
        // Every timer answers: a reply made late by a busy machine must not count as a timeout,
        // which would rightly read a games count again.
        run.program->link().timing().replyTimeoutMs = 10000;
        // Takes indexes from 0, as the state arrays do, while the simulator numbers tables from 1.
        auto allTables = [&](const std::function<bool(int)>& f) {
            for (int k = 0; k < tables; ++k)
                if (!f(k)) return false;
            return true;
        };
        for (int n = 1; n <= tables; ++n) QVERIFY(run.hall.sim.startGame(sim::Simulator::tableTimerSerial(n)));
        QTRY_VERIFY_WITH_TIMEOUT(allTables([&](int k) { return run.state().mesas[k].estado_jogo == 1; }), 60000);
        run.hall.sim.advance(30 * 60'000);
        // Marks the newest log entry before the games are stopped, so that the reads of register
        // 72 are counted from here. Polling has already filled the log, which back() needs.
        const quint64 stopped = run.hall.sim.log().entries(0, 1).back().seq;
        for (int n = 1; n <= tables; ++n) QVERIFY(run.hall.sim.stopGame(sim::Simulator::tableTimerSerial(n)));
        QTRY_VERIFY_WITH_TIMEOUT(allTables([&](int k) { return run.state().jogo_visto[k].jogos > 0; }), 60000);
        // The tiles' prompts and the displays' mode settle, then three whole ticks are counted.
        QVERIFY(run.ticks(3, 60000));
        std::vector<quint64> tickEnds;
        QObject::connect(&run.main().poller(), &Poller::tickFinished, &run.main(),
                         [&] { tickEnds.push_back(run.hall.sim.log().entries(0, 1).back().seq); });
        // Four tick ends enclose three whole ticks. Counting starts after the first of them, as
        // the connection may have been made in the middle of a tick.
        QTRY_VERIFY_WITH_TIMEOUT(tickEnds.size() >= 4, 60000);

        QMap<QString, int> games; // register 72 reads per timer since the games stopped
        int frames = 0, timerFrames = 0;
        for (const sim::LogEntry& e : run.hall.sim.log().entries(stopped)) {
            const auto r = frame::parseRequest(e.frame.toStdString());
            if (e.out || !r) continue;
            const bool counted = e.seq > tickEnds[0] && e.seq <= tickEnds[3];
            // Counted over the whole time since the stop and not just the three ticks, so that a
            // repeated read during the settling is caught too.
            if (r->command == frame::cmd_ler && r->p2 == 72) ++games[e.address];
            if (counted) ++frames;
            if (counted && r->address[0] == 'A') ++timerFrames;
        }
        QCOMPARE(games.size(), tables);
        for (auto g = games.cbegin(); g != games.cend(); ++g) QVERIFY2(g.value() == 1, qPrintable(g.key()));
        // Three ticks, two reads, 48 tables: 288 frames. The next compare adds that no other
        // device was spoken to in those ticks.
        QCOMPARE(timerFrames, 3 * 2 * tables);
        QCOMPARE(frames, timerFrames);
    }

    void statisticsOnBothStatusBars()
    {
        ProgramRun run({1}, {});
        QVERIFY(run.start(1, 0));
        QVERIFY(run.ticks(1));
        // The statistics timer has run since the tick: the clock it sets has moved on.
        const QString clock = run.main().Label_horas->text();
        QTRY_VERIFY(run.main().Label_horas->text() != clock);
        QCOMPARE(run.main().StatusBar1[1]->text(), QString());
        // Hidden from start-up; the serial settings' switch shows it.
        for (QLabel* panel : run.main().StatusBar1) QVERIFY(!panel->isVisible());
        auto* serial = qobject_cast<Form_comunicacao*>(run.program->screens().get(QStringLiteral("Form_comunicacao")));
        QVERIFY(serial);
        serial->Check_est->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand after the box has its
        // new state.
        serial->Check_est_Click();
        QVERIFY(run.state().mostra_estatistica);
        for (QLabel* panel : run.main().StatusBar1) QVERIFY(panel->isVisible());
        QTRY_VERIFY(run.main().StatusBar1[1]->text().startsWith(QStringLiteral("N.º Tramas: ")));
        const QString text = run.main().StatusBar1[1]->text();
        QVERIFY(text.contains(QStringLiteral(" TOut: 0 BF: 0") + QString(14, QLatin1Char(' ')) + QLatin1Char('!')));
        // The first 12 characters are the label with its trailing space; the number after it
        // changes with the traffic.
        QTRY_COMPARE(run.main().machinesScreen()->panel(2).left(12), QStringLiteral("N.º Tramas: "));
        QVERIFY(!run.main().machinesScreen()->panel(3).isEmpty()); // date
        QVERIFY(!run.main().machinesScreen()->panel(4).isEmpty()); // time
    }

    // Table 1 answers 0xD2 + 0x04 * 256 = 1234 cents, table 2 is silent and table 3 is not
    // installed. The silent one must read as failed and not as zero, and the total holds only what
    // was answered.
    void subtotalsShowFailuresApart()
    {
        ProgramRun run({1, 2}, {});
        QVERIFY(run.start(2, 0));
        QVERIFY(run.ticks(1));
        run.shortTimeoutForUnanswered(5);
        run.main().poller().setSubtotalPauseMs(0);
        setRegisters(run.hall, sim::Simulator::tableTimerSerial(1), 40, {0xD2, 0x04, 0});
        run.hall.sim.setFault(sim::Simulator::tableTimerSerial(2), {sim::FaultKind::Silent});
        // click does nothing on a disabled button, so it has to be enabled first.
        run.main().command_leiturax->setEnabled(true); // offered by the configuration menu
        run.main().command_leiturax->click();
        // Only the first caption is waited for. The compares after it rely on the other captions
        // and the total being set together with it.
        QTRY_VERIFY(run.main().Command_mesa(0)->text().startsWith(QStringLiteral("M1: ")));
        QCOMPARE(run.main().Command_mesa(0)->text(), QStringLiteral("M1: 12,34 €"));
        QCOMPARE(run.main().Command_mesa(1)->text(), QStringLiteral("M2: falhou"));
        QCOMPARE(run.main().Command_mesa(2)->text(), QString());
        QCOMPARE(run.main().Label6->text(), QStringLiteral("Total: 12,34 €"));
    }
};

// The class has Q_OBJECT in a source file, so the moc output is included below; without it the
// test would not link.
QTEST_MAIN(TestPolling)
#include "test_polling.moc"
