// The machines screen and the happy hours against the simulated hall, over a real pseudo-terminal.
#include "common/db.h"
#include "machines/form_maquinas.h"
#include "machines/form_prog_maquinas.h"
#include "operator/form_login.h"
#include "operator/form_menu.h"
#include "operator/form_menu1.h"
#include "operator/settings.h"
#include "support/operator_messages.h"
#include "support/program_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace zozi;
using namespace zozi::testing;

namespace {

// The serial ties the two sides together: it is written to TbMaquinas and also names the machine
// inside the simulator. Machine 2 has B400002.
QString machineSn(int m) { return sim::Simulator::machineSerial(m); }

// The installation's machines: number and whether it is polled; the tiles and records follow.
void setMachines(ProgramRun& run, const QList<QPair<int, bool>>& machines)
{
    {
        // The inner block closes this connection before the program is told to read the table
        // again.
        db::Db d(QString::fromLatin1(db::kComunicacao));
        d.exec(QStringLiteral("DELETE FROM TbMaquinas"));
        for (const auto& [n, on] : machines)
            d.exec(QStringLiteral("INSERT INTO TbMaquinas (sn, NMaq, descricao, activa) VALUES (?, ?, ?, ?)"),
                   {machineSn(n), QString::number(n), QStringLiteral("Jogo %1").arg(n), on ? 1 : 0});
    }
    // Nothing changes in the program until this re-read; the rows above only alter the database.
    run.main().Command_ler_Click();
}

// A silent machine is given up on quickly; the others keep the full reply timeout.
void quickLink(ProgramRun& run)
{
    // Tests that silence a machine call this after start() and before the fault, since the retries
    // would otherwise wait out the full reply timeout one after the other.
    run.shortTimeoutForUnanswered(100);
    run.main().serial().timing().afterWaitMs = 0;
}

// Requests to one machine, as whole frames, oldest first.
QStringList framesTo(ProgramRun& run, int machine)
{
    const QString address = addressOf(machineSn(machine));
    QStringList out;
    // The seven characters after the first one of a frame are the machine's address, so a frame
    // belongs to the machine when they match.
    for (const QString& f : run.hall.requests())
        if (f.mid(1, 7) == address) out << f;
    return out;
}

// The frames with every resend dropped: a reply late on a busy machine makes the run send the
// same request again, which is its right answer, not another step.
QStringList withoutResends(const QStringList& frames)
{
    QStringList out;
    // Only neighbours are compared: A, A, B, A becomes A, B, A. Expected lists must therefore not
    // hold the same frame twice in a row; weekFrames() does not, since neighbouring frames differ
    // in register or value.
    for (const QString& f : frames)
        if (out.isEmpty() || out.last() != f) out << f;
    return out;
}

// Builds the exact write frame the program should send, so tests can compare whole frames. The
// value is encoded as one byte, which limits it to 0 to 255, and is followed by ten '0'
// characters.
QString request(int machine, int reg, int value)
{
    const std::string payload = frame::encodeByte(std::uint8_t(value)) + std::string(10, '0');
    return QString::fromStdString(frame::buildRequest(addressOf(machineSn(machine)).toStdString(), frame::cmd_escrever,
                                                      std::uint8_t(reg), 1, payload));
}

// Opening this screen also puts the polling on hold, which is why the tests below can expect no
// other traffic while it is open. The result is null if the screen is not of this type.
Form_prog_maquinas* openHappyHours(ProgramRun& run)
{
    return qobject_cast<Form_prog_maquinas*>(run.program->screens().show(QStringLiteral("Form_prog_maquinas")));
}

// Clicks and then waits up to 60 seconds for the run to end. The wait counts signals that arrive
// after it begins, so it suits runs that go on in the event loop; a refused click starts no run
// and would sit out the whole minute.
bool runAndWait(Form_prog_maquinas* f, QPushButton* button)
{
    QSignalSpy ended(f, &Form_prog_maquinas::runEnded);
    button->click();
    return ended.wait(60000);
}

// A week whose every value differs: day d starts at d + 1, ends at d + 12, active on odd days.
void typeWeek(Form_prog_maquinas* f)
{
    // Day 0 is Sunday. Wednesday, day 3, gets 4 to 15 and active, so an hour written to the wrong
    // day or a start swapped with an end shows up in the comparison.
    for (int d = 0; d < 7; ++d) {
        f->Text_ini[std::size_t(d)]->setText(QString::number(d + 1));
        f->Text_fim[std::size_t(d)]->setText(QString::number(d + 12));
        f->Check_dia[std::size_t(d)]->setChecked(d % 2 == 1);
    }
}

// The 23 frames of that week's programming.
QStringList weekFrames(int machine)
{
    // Register 190 switches programming mode on with 1 and off with 0, around seven groups of
    // three writes. Within a day the active mark goes first, then the start and the end: for
    // Wednesday that is registers 40, 38 and 39. That makes 1 + 7 x 3 + 1 = 23 frames.
    QStringList out{request(machine, 190, 1)};
    for (int d = 0; d < 7; ++d)
        out << request(machine, 31 + 3 * d, d % 2) << request(machine, 29 + 3 * d, d + 1) << request(machine, 30 + 3 * d, d + 12);
    out << request(machine, 190, 0);
    return out;
}

// Reads the 21 registers 29 to 49 straight from the simulator's memory, without using the line. A
// failed read gives an empty vector, which cannot equal a full week.
std::vector<std::uint8_t> happyRegisters(ProgramRun& run, int machine)
{
    return run.hall.sim.readMemory(machineSn(machine), sim::MemorySpace::Registers, 29, 21).value_or(std::vector<std::uint8_t>{});
}

std::vector<std::uint8_t> weekRegisters()
{
    std::vector<std::uint8_t> r;
    // Memory holds start, end and active for a day, whereas the frames write active first.
    // Wednesday's three bytes are 4, 15 and 1.
    for (int d = 0; d < 7; ++d) r.insert(r.end(), {std::uint8_t(d + 1), std::uint8_t(d + 12), std::uint8_t(d % 2)});
    return r;
}

} // namespace

// Each test builds its own ProgramRun with a program and a simulated hall, so no state passes from
// one test to the next. Most drive the widgets as an operator would and then compare the frames
// seen by the hall, the registers in the simulator and the messages shown.
class TestMachinesE2e : public QObject {
    Q_OBJECT
private slots:
    void creditsShowOnTheirTile()
    {
        ProgramRun run({}, {1, 2, 3});
        QVERIFY(run.start(0, 3));
        Form_maquinas* mq = run.main().machinesScreen();
        QVERIFY(mq);
        // Tiles are counted from 0 and machines from 1, so tile 1 belongs to machine 2.
        QCOMPARE(mq->Maq(1)->Maq(), QStringLiteral("Maq. 2"));
        QCOMPARE(mq->Maq(1)->Tip(), QStringLiteral("SN: B400002"));
        QCOMPARE(mq->Maq(1)->Cor(), QStringLiteral("255"));
        QCOMPARE(mq->Maq(3)->Maq(), QStringLiteral("Inactiva")); // no machine 4
        QCOMPARE(mq->Maq(3)->Cor(), QStringLiteral("12632256"));
        QVERIFY(run.hall.sim.addCredits(machineSn(2), 7));
        // Seven credits at 50 each make 350, shown in the total as 3,50. The value arrives through
        // polling, hence the wait instead of a direct comparison.
        QTRY_COMPARE_WITH_TIMEOUT(mq->Maq(1)->valor_ant, 350, 20000);
        QCOMPARE(mq->Maq(1)->digitAt(2), 3);
        QCOMPARE(mq->Maq(0)->valor_ant, 0);
        QCOMPARE(mq->Maq(2)->valor_ant, 0);
        QCOMPARE(mq->Label_total_facturado->text(), QStringLiteral("3,50"));
    }

    // A re-read while the hall runs keeps the credits of the machines still installed; a machine
    // taken out of the installation takes its credits out of the total.
    void rereadKeepsOnlyTheCreditsOfMachinesStillThere()
    {
        ProgramRun run({}, {1, 2, 3});
        QVERIFY(run.start(0, 3));
        Form_maquinas* mq = run.main().machinesScreen();
        QVERIFY(run.hall.sim.addCredits(machineSn(2), 7));
        QVERIFY(run.hall.sim.addCredits(machineSn(3), 2));
        // 7 + 2 credits at 50 each give 450. Both machines must have been counted before one is
        // removed, or the later 3,50 would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(mq->Label_total_facturado->text(), QStringLiteral("4,50"), 20000);
        {
            db::Db d(QString::fromLatin1(db::kComunicacao));
            d.exec(QStringLiteral("DELETE FROM TbMaquinas WHERE NMaq='3'"));
        }
        // The flag asks the running program for a re-read, and the program clears it once that is
        // done. The checks below are valid only after it has dropped.
        run.state().pedido_ler = true;
        QTRY_VERIFY(!run.state().pedido_ler);
        QCOMPARE(mq->Maq(2)->Maq(), QStringLiteral("Inactiva"));
        QCOMPARE(mq->Maq(2)->valor_ant, 0);
        QCOMPARE(mq->Maq(1)->valor_ant, 350);
        // Removing machine 3 takes its 2 x 50 = 100 out of the total: 450 - 100 = 350.
        QCOMPARE(mq->Label_total_facturado->text(), QStringLiteral("3,50"));
    }

    void pagesUpToTheHighestActiveMachine()
    {
        ProgramRun run({}, {1, 15});
        QVERIFY(run.start(0, 0));
        // A page holds 14 tiles, so machine 15 is tile 14 and the first on page 1. Machine 40
        // would need page 2 if it counted.
        setMachines(run, {{1, true}, {15, true}, {40, false}});
        Form_maquinas* mq = run.main().machinesScreen();
        QCOMPARE(run.state().ultima_pagina_maquinas, 1); // the inactive 40 makes no page
        QVERIFY(mq->Command_seguinte->isEnabled());
        QVERIFY(!mq->Command_anterior->isEnabled());
        // isVisibleTo() asks whether the tile would show if its form did. Plain isVisible() would
        // be false for every tile while the form itself is hidden.
        QVERIFY(mq->Maq(0)->isVisibleTo(mq));
        QVERIFY(!mq->Maq(14)->isVisibleTo(mq));

        mq->Command_seguinte->click();
        QCOMPARE(run.state().pagina_maquinas, 1);
        QVERIFY(mq->Maq(14)->isVisibleTo(mq));
        // The whole second page is shown, tiles 14 to 27, even though just its first tile has a
        // machine.
        QVERIFY(mq->Maq(27)->isVisibleTo(mq));
        QVERIFY(!mq->Maq(0)->isVisibleTo(mq));
        QVERIFY(!mq->Command_seguinte->isEnabled());
        QVERIFY(mq->Command_anterior->isEnabled());
        mq->Command_seguinte->click(); // the last page: nothing
        QCOMPARE(run.state().pagina_maquinas, 1);

        mq->Command_anterior->click();
        QCOMPARE(run.state().pagina_maquinas, 0);
        QVERIFY(mq->Maq(13)->isVisibleTo(mq));
        QVERIFY(!mq->Maq(14)->isVisibleTo(mq));
        QVERIFY(!mq->Command_anterior->isEnabled());
        QVERIFY(mq->Command_seguinte->isEnabled());

        // Only machine 1: one page, both buttons off.
        setMachines(run, {{1, true}, {15, false}});
        QVERIFY(!run.main().machinesScreen()->Command_seguinte->isEnabled());
        QVERIFY(!run.main().machinesScreen()->Command_anterior->isEnabled());
    }

    void tilePlaces_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("tile");
        QTest::addColumn<QPoint>("place");
        // 480 x 1280 / 1024 + 250 = 850 twips, 600 x 1024 / 768 + 300 = 1100 twips.
        QTest::newRow("first tile at 1280 x 1024") << QSize(1280, 1024) << 0 << QPoint(57, 73);
        // At this size the scale is 1 and no offset is added: 480 and 600 twips at 15 twips a
        // pixel give 32 and 40. In the row above, 850 and 1100 twips round to 57 and 73.
        QTest::newRow("first tile at 1024 x 768, no offset") << QSize(1024, 768) << 0 << QPoint(32, 40);
        // Tile 13 is the seventh in its row: six steps of 136 pixels from 32 give 848, and one row
        // of 264 pixels below 40 gives 304.
        QTest::newRow("second row, last column at 1024 x 768") << QSize(1024, 768) << 13 << QPoint(848, 304);
        // 98 = 7 x 14, so this is the first tile of page 7 and it takes the place of tile 0.
        QTest::newRow("page 7 uses page 0's places") << QSize(1024, 768) << 98 << QPoint(32, 40);
    }

    void tilePlaces()
    {
        QFETCH(QSize, screen);
        QFETCH(int, tile);
        QFETCH(QPoint, place);
        QCOMPARE(Form_maquinas::tilePlace(tile, screen), place);
    }

    void switchedOffMachineGreysAndTheOthersStayActive()
    {
        ProgramRun run({}, {1, 2});
        QVERIFY(run.start(0, 2));
        quickLink(run);
        // A count of -1 keeps the machine silent until the fault is cleared; a positive count
        // would silence that many frames.
        QVERIFY(run.hall.sim.setFault(machineSn(2), {sim::FaultKind::Silent, -1}));
        QTRY_VERIFY_WITH_TIMEOUT(!run.state().maquinas[1].activa, 60000);
        Form_maquinas* mq = run.main().machinesScreen();
        QCOMPARE(mq->Maq(1)->Cor(), QStringLiteral("12632256"));
        QCOMPARE(mq->Maq(0)->Cor(), QStringLiteral("255"));
        QVERIFY(run.main().shownMessages.contains(QStringLiteral("Máquina 2 desactivada!")));

        // Shown from the second menu, then Billiards: the screen goes and comes back loaded.
        run.program->screens().show(QStringLiteral("Form_menu"));
        qobject_cast<Form_menu*>(run.program->screens().find(QStringLiteral("Form_menu")))->Command10->click();
        QVERIFY(mq->isVisible());
        QVERIFY(!run.main().isVisible());
        // The QPointer becomes null when the form is deleted. Leaving the screen shows the main
        // form at once, but the deletion comes later, so it is waited for below.
        QPointer<Form_maquinas> old(mq);
        mq->Command2->click();
        QVERIFY(run.main().isVisible());
        QTRY_VERIFY(!old);
        // The log is emptied before the reload so that the clock request looked for at the end
        // cannot be one from the first start.
        run.hall.sim.clearLog();
        QTRY_VERIFY(run.program->screens().isLoaded(QStringLiteral("Form_maquinas")));
        Form_maquinas* again = run.main().machinesScreen();
        // The new form must take its colours and texts from the program's state, since the old
        // form and its tiles are gone. Machine 2 stays grey although the form is new.
        QCOMPARE(again->Maq(0)->Cor(), QStringLiteral("255"));
        QCOMPARE(again->Maq(0)->Maq(), QStringLiteral("Maq. 1"));
        QCOMPARE(again->Maq(0)->Tip(), QStringLiteral("SN: B400001"));
        QCOMPARE(again->Maq(1)->Cor(), QStringLiteral("12632256"));
        QCOMPARE(again->Maq(1)->Maq(), QStringLiteral("Maq. 2"));
        // The reload asked for the clocks again, and the next machines cycle sends them.
        QTRY_VERIFY_WITH_TIMEOUT(run.traffic().contains(QStringLiteral("B:5")), 20000);
    }

    void happyHoursReadIntoTheBoxes()
    {
        ProgramRun run({}, {1, 2});
        QVERIFY(run.start(0, 2));
        std::vector<std::uint8_t> regs;
        // Ends fall from 23 to 17 while starts rise from 1 to 7, so reading the days in the wrong
        // order or swapping the two hours would be noticed.
        for (int d = 0; d < 7; ++d) regs.insert(regs.end(), {std::uint8_t(d + 1), std::uint8_t(23 - d), std::uint8_t(d % 2)});
        // Index 2 is register 31, the third byte of the first day.
        regs[2] = 7; // Sunday's active byte neither 0 nor 1
        QVERIFY(run.hall.sim.writeMemory(machineSn(2), sim::MemorySpace::Registers, 29, regs));
        Form_prog_maquinas* f = openHappyHours(run);
        QVERIFY(f);
        QVERIFY(run.main().poller().held());
        QCOMPARE(f->Combo_maquinas->count(), 2);
        QCOMPARE(f->Combo_maquinas->itemText(1), QStringLiteral("Máquina 2"));
        f->Combo_maquinas->setCurrentIndex(1);
        QVERIFY(f->Command_programar->isEnabled());
        run.hall.sim.clearLog();
        QVERIFY(runAndWait(f, f->Command_ler));
        QStringList expected;
        // Reading asks for the 21 registers one by one in ascending order, unlike programming,
        // which takes a day's active mark first.
        for (int reg = 29; reg <= 49; ++reg) expected << QStringLiteral("B:1/%1").arg(reg);
        QCOMPARE(withoutResends(run.traffic()), expected); // nothing of the polling in between
        // Starts at day 1 because Sunday holds the odd active byte and is checked on its own
        // below.
        for (int d = 1; d < 7; ++d) {
            QCOMPARE(f->Text_ini[std::size_t(d)]->text(), QString::number(d + 1));
            QCOMPARE(f->Text_fim[std::size_t(d)]->text(), QString::number(23 - d));
            QCOMPARE(f->Check_dia[std::size_t(d)]->checkState(), d % 2 ? Qt::Checked : Qt::Unchecked);
        }
        // 7 is neither on nor off, so the box shows the undecided state instead of guessing, and
        // no message is raised about it.
        QCOMPARE(f->Check_dia[0]->checkState(), Qt::PartiallyChecked);
        QVERIFY(f->Command_ler->isEnabled());
        QVERIFY(takeMessages().isEmpty());
        f->close();
    }

    void leavingGivesEverythingBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Voltar") << "voltar";
        QTest::newRow("the window's close button") << "close";
        QTest::newRow("closed while programming: after the run") << "running";
    }

    void leavingGivesEverythingBack()
    {
        QFETCH(QString, how);
        ProgramRun run({}, {1});
        QVERIFY(run.start(0, 1));
        Form_prog_maquinas* f = openHappyHours(run);
        QVERIFY(run.main().poller().held());
        // The test itself disables the header buttons and sets the login destination, so that the
        // checks at the end can tell whether leaving restored them.
        run.main().setHeaderButtonsEnabled(false);
        run.program->context().destino_prog_maquinas = true;
        QPointer<Form_prog_maquinas> alive(f);
        if (how == QLatin1String("voltar")) {
            f->Command2->click();
        } else if (how == QLatin1String("close")) {
            f->close();
        } else {
            f->Combo_maquinas->setCurrentIndex(0);
            QSignalSpy ended(f, &Form_prog_maquinas::runEnded);
            // Clearing the log after the screen has opened leaves just the frames of this run to
            // be counted.
            run.hall.sim.clearLog();
            f->Command_programar->click();
            // Closing during a run is remembered rather than carried out: the window goes once the
            // run has ended, without a second request.
            f->close();
            QVERIFY(f->isVisible() || alive); // refused while the machine is being programmed
            QVERIFY(ended.wait(30000));
            // The whole programming went out, ending with the machine taken out of programming.
            const QStringList frames = withoutResends(framesTo(run, 1));
            QCOMPARE(frames.size(), 23);
            QCOMPARE(frames.first(), request(1, 190, 1));
            QCOMPARE(frames.last(), request(1, 190, 0));
        }
        // The form is deleted from the event loop after it closes, so its end has to be waited for
        // before the rest is checked.
        QTRY_VERIFY(!alive);
        QVERIFY(run.main().poller().running());
        QCOMPARE(run.main().Command_menu->isEnabled(), true);
        QVERIFY(!run.program->context().destino_prog_maquinas);
        QVERIFY(!run.program->screens().isLoaded(QStringLiteral("Form_prog_maquinas")));
    }

    // The end asked for in the pause before a write is tried again: the machine in hand is
    // programmed to its end and taken out of programming, the next one is not begun, and only
    // then does the program end.
    void theEndInARetryPauseLetsTheMachineFinish()
    {
        // Machine 2 exists only to prove that it is not begun.
        ProgramRun run({}, {1, 2});
        QVERIFY(run.start(0, 2));
        quickLink(run);
        Form_prog_maquinas* f = openHappyHours(run);
        f->Check_todos->setChecked(true);
        typeWeek(f);
        Link& link = run.main().serial();
        // Machine 1 misses the first day's write once; the end comes in the pause before its retry.
        bool armed = false, ended = false;
        // The slot runs directly while the frame is being sent, so the fault is in place before
        // the machine could answer. Register 31, Sunday's active mark, is the first write after
        // programming mode is switched on, and a count of 1 loses that one frame; the retry gets
        // through.
        QObject::connect(&link, &Link::frameSent, f, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            if (armed || !r || QString::fromStdString(r->address) != addressOf(machineSn(1)) || r->p2 != 31) return;
            armed = true;
            run.hall.sim.setFault(machineSn(1), {sim::FaultKind::Silent, 1});
        });
        // The first exchange to end after the fault is the unanswered write. The queued connection
        // runs the slot from the event loop, once the emitting code has returned, which places the
        // request to end in the pause before the retry.
        QObject::connect(&link, &Link::exchangeEnded, f, [&] {
            if (!armed || ended) return;
            ended = true;
            run.main().Label4_Click();
        }, Qt::QueuedConnection);
        run.hall.sim.clearLog();
        f->Command_programar->click();
        // The main form disappears only when the program really ends, so everything checked from
        // here on had to be finished by then.
        QTRY_VERIFY_WITH_TIMEOUT(!run.main().isVisible(), 30000);
        QVERIFY(ended);
        QVERIFY(!link.isOpen());
        // The whole week is in place, including the write that was missed once and the days after
        // the request to end.
        QCOMPARE(happyRegisters(run, 1), weekRegisters());
        QCOMPARE(run.hall.sim.readMemory(machineSn(1), sim::MemorySpace::Registers, 190, 1).value(), std::vector<std::uint8_t>{0});
        QVERIFY(framesTo(run, 2).isEmpty());
    }

    // Whatever escapes the run, it still ends through its own code: the line and the polling
    // are given back and the screen can be left.
    void aRunThatThrowsGivesEverythingBack()
    {
        ProgramRun run({}, {1});
        QVERIFY(run.start(0, 1));
        quickLink(run);
        Form_prog_maquinas* f = openHappyHours(run);
        f->Combo_maquinas->setCurrentIndex(0);
        typeWeek(f);
        bool thrown = false;
        QObject::connect(&run.main().serial(), &Link::frameSent, f, [&](const QByteArray& fr) {
            // Throws once, at the first day's active mark. Further frames must pass normally, or
            // the clean-up and the later polling would be hit as well.
            if (thrown || frame::parseRequest(fr.toStdString())->p2 != 31) return;
            thrown = true;
            // The slot is called directly from the signal, so the exception travels up into the
            // code that was sending the frame.
            throw std::runtime_error("injected");
        });
        QVERIFY(runAndWait(f, f->Command_programar));
        QVERIFY(thrown);
        QVERIFY(!f->running());
        // A line still taken would keep the polling from sending anything after the screen is
        // left.
        QVERIFY(!run.main().serial().lineTaken());
        QVERIFY(takeMessages().join('\n').contains(QStringLiteral("injected")));
        QPointer<Form_prog_maquinas> alive(f);
        f->Command2->click();
        QTRY_VERIFY(!alive);
        QVERIFY(run.main().poller().running());
        // The line works on: the next tick ends.
        QSignalSpy tick(&run.main().poller(), &Poller::tickFinished);
        // The spy is created after the screen has gone, so the tick it sees ended after the failed
        // run.
        QVERIFY(tick.wait(10000));
    }

    void aSilentReadBlanksWhatItCouldNotRead()
    {
        ProgramRun run({}, {1});
        QVERIFY(run.start(0, 1));
        quickLink(run);
        Form_prog_maquinas* f = openHappyHours(run);
        f->Combo_maquinas->setCurrentIndex(0);
        // Four registers answer, then the machine falls silent.
        QObject::connect(&run.main().serial(), &Link::frameSent, f, [&run](const QByteArray& fr) {
            // Register 33 is 30 + 3 x 1, Monday's end. The fault is set while that frame goes out,
            // so 29 to 32 have been answered and 33 never is. Retries set the same fault again,
            // which changes nothing.
            if (frame::parseRequest(fr.toStdString())->p2 == 33) run.hall.sim.setFault(machineSn(1), {sim::FaultKind::Silent, -1});
        });
        QVERIFY(runAndWait(f, f->Command_ler));
        // Registers 29 and 32, the starts of Sunday and Monday, were read before the silence and
        // keep the simulator's initial 18.
        QCOMPARE(f->Text_ini[0]->text(), QStringLiteral("18"));
        QCOMPARE(f->Text_ini[1]->text(), QStringLiteral("18"));
        QCOMPARE(f->Text_fim[1]->text(), QString());      // register 33 and on: blank
        // A box has no blank text, so the undecided state marks an active value that could not be
        // read.
        QCOMPARE(f->Check_dia[6]->checkState(), Qt::PartiallyChecked);
        // The first unanswered register is asked for kTentativas times, and the resends are
        // counted here on purpose.
        QCOMPARE(framesTo(run, 1).count(QString::fromStdString(frame::buildRequest(
                     addressOf(machineSn(1)).toStdString(), frame::cmd_ler, 33, 1, {}))),
                 Form_prog_maquinas::kTentativas);
        const QStringList m = takeMessages();
        QCOMPARE(m.size(), 1);
        // One message names the machine and the first value that is missing, Monday's end, instead
        // of one message for each register.
        QVERIFY2(m[0].contains(QStringLiteral("Máquina 1 (B400001) não respondeu: por ler desde Seg fim")), qPrintable(m[0]));
        f->close();
        QVERIFY(run.main().poller().running());
    }

    void programmingOneMachine()
    {
        ProgramRun run({}, {1, 2});
        QVERIFY(run.start(0, 2));
        Form_prog_maquinas* f = openHappyHours(run);
        // Setting the text without choosing an entry shows that the machine is found by what the
        // box says, not by the selected index.
        f->Combo_maquinas->setEditText(QStringLiteral("Máquina 2")); // typed by hand
        typeWeek(f);
        run.hall.sim.clearLog();
        QVERIFY(runAndWait(f, f->Command_programar));
        QCOMPARE(withoutResends(framesTo(run, 2)), weekFrames(2));
        // Machine 1 is active and would be polled, so silence towards it also confirms that
        // polling is held during the run.
        QVERIFY(framesTo(run, 1).isEmpty());
        QCOMPARE(happyRegisters(run, 2), weekRegisters());
        // 0 in register 190 means that the machine was taken out of programming mode.
        QCOMPARE(run.hall.sim.readMemory(machineSn(2), sim::MemorySpace::Registers, 190, 1)->at(0), 0);
        QVERIFY(takeMessages().isEmpty());
        QVERIFY(f->Command_programar->isEnabled());
        f->close();
    }

    void programmingAllSkipsTheInactive()
    {
        ProgramRun run({}, {1, 2, 3, 4});
        QVERIFY(run.start(0, 0));
        setMachines(run, {{1, true}, {2, true}, {3, false}, {4, true}});
        Form_prog_maquinas* f = openHappyHours(run);
        // Inactive machine 3 is not offered in the list either.
        QCOMPARE(f->Combo_maquinas->count(), 3);
        f->Check_todos->setChecked(true);
        // With all machines ticked there is no single one to choose or to read from, so both
        // controls are off until the tick is removed.
        QVERIFY(!f->Combo_maquinas->isEnabled());
        QVERIFY(!f->Command_ler->isEnabled());
        typeWeek(f);
        run.hall.sim.clearLog();
        QVERIFY(runAndWait(f, f->Command_programar));
        const QStringList all = run.hall.requests();
        // The order across machines counts too: one is programmed from its opening to its closing
        // write before the next begins, 3 x 23 = 69 frames.
        QCOMPARE(withoutResends(all), weekFrames(1) + weekFrames(2) + weekFrames(4));
        for (int m : {1, 2, 4}) QCOMPARE(happyRegisters(run, m), weekRegisters());
        QVERIFY(happyRegisters(run, 3) != weekRegisters());
        QVERIFY(takeMessages().isEmpty());
        f->Check_todos->setChecked(false);
        QVERIFY(f->Combo_maquinas->isEnabled());
        QVERIFY(f->Command_ler->isEnabled());
        f->close();
    }

    void machineSilentInTheMiddleOfItsProgramming_data()
    {
        QTest::addColumn<int>("silentFrames");
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QString>("says");
        // The silence lasts exactly as many frames as the failed write is tried, so the closing
        // write that follows is answered and the mode returns to 0.
        QTest::newRow("back for the closing write") << int(Form_prog_maquinas::kTentativas) << 0 << "Qua fim não aceite.";
        // Silent for good, the machine never hears the closing write. Register 190 stays at 1 and
        // the message has to say so.
        QTest::newRow("silent to the end") << -1 << 1 << "Qua fim não aceite; ficou em modo de programação.";
    }

    void machineSilentInTheMiddleOfItsProgramming()
    {
        QFETCH(int, silentFrames);
        QFETCH(int, modeAfter);
        QFETCH(QString, says);
        ProgramRun run({}, {1, 2, 3});
        QVERIFY(run.start(0, 3));
        quickLink(run);
        // Taken before the run, to tell the registers that kept their old value from those that
        // were written.
        const std::vector<std::uint8_t> before = happyRegisters(run, 2);
        Form_prog_maquinas* f = openHappyHours(run);
        f->Check_todos->setChecked(true);
        typeWeek(f);
        bool armed = false;
        QObject::connect(&run.main().serial(), &Link::frameSent, f, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            // Register 39 is 30 + 3 x 3, Wednesday's end. The flag sets the fault once; setting it
            // again on a retry would restart the count of silent frames and the machine would not
            // be back in time.
            if (!armed && r->address == addressOf(machineSn(2)).toStdString() && r->p2 == 39) {
                armed = true;
                run.hall.sim.setFault(machineSn(2), {sim::FaultKind::Silent, silentFrames});
            }
        });
        QVERIFY(runAndWait(f, f->Command_programar));
        run.hall.sim.clearFaults();
        // Machine 2 holds the new values up to Wednesday's start, the old ones after.
        const std::vector<std::uint8_t> now = happyRegisters(run, 2);
        const std::vector<std::uint8_t> week = weekRegisters();
        for (int reg = 29; reg <= 49; ++reg) {
            // Registers 29 to 37 are Sunday to Tuesday, 38 is Wednesday's start and 40 its active
            // mark. 39 failed, and 41 to 49 were not attempted after it.
            const bool written = reg <= 38 || reg == 40; // Wednesday's active mark goes before its hours
            QCOMPARE(now[std::size_t(reg - 29)], written ? week[std::size_t(reg - 29)] : before[std::size_t(reg - 29)]);
        }
        QCOMPARE(int(run.hall.sim.readMemory(machineSn(2), sim::MemorySpace::Registers, 190, 1)->at(0)), modeAfter);
        // Every try of the failed write and of the closing one, and the machines after it served.
        const QString closing = request(2, 190, 0);
        // After a failed write the run goes straight to the closing one. An answering machine
        // accepts it at the first try; a silent one gets all kTentativasModo tries.
        QCOMPARE(framesTo(run, 2).count(closing), silentFrames < 0 ? int(Form_prog_maquinas::kTentativasModo) : 1);
        // One failing machine does not stop the run: machine 3 comes after it and still gets the
        // full week.
        QCOMPARE(happyRegisters(run, 3), week);
        const QStringList m = takeMessages();
        QCOMPARE(m.size(), 1);
        QVERIFY2(m[0].startsWith(QStringLiteral("Atenção! | Erro na programação!")), qPrintable(m[0]));
        QVERIFY2(m[0].contains(QStringLiteral("Máquina 2 (B400002): ") + says), qPrintable(m[0]));
        // The single message also lists the machines that succeeded, so the operator knows which
        // one to repeat.
        QVERIFY2(m[0].contains(QStringLiteral("Programadas: Máquina 1 (B400001), Máquina 3 (B400003)")), qPrintable(m[0]));
        f->close();
        QVERIFY(run.main().poller().running());
    }

    void refusedBeforeAnyFrame_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("says");
        // Days count from Sunday as 0, so day 3 must be named Qua in the message.
        QTest::newRow("hour 25") << "Máquina 1" << 3 << "25" << "Horas inválidas em Qua";
        QTest::newRow("negative hour") << "Máquina 1" << 0 << "-1" << "Horas inválidas em Dom";
        QTest::newRow("not a number") << "Máquina 1" << 6 << "dez" << "Horas inválidas em Sab";
        QTest::newRow("empty hour") << "Máquina 1" << 2 << "" << "Horas inválidas em Ter";
        QTest::newRow("fraction") << "Máquina 1" << 1 << "7.5" << "Horas inválidas em Seg";
        // The hour is valid in this row and the next, so the refusal can come only from the
        // machine.
        QTest::newRow("no machine chosen") << "" << 0 << "3" << "Escolha uma Máquina!";
        QTest::newRow("a machine not in the installation") << "Máquina 9" << 0 << "3" << "Escolha uma Máquina!";
    }

    void refusedBeforeAnyFrame()
    {
        QFETCH(QString, machine);
        QFETCH(int, day);
        QFETCH(QString, hour);
        QFETCH(QString, says);
        ProgramRun run({}, {1});
        QVERIFY(run.start(0, 1));
        Form_prog_maquinas* f = openHappyHours(run);
        f->Combo_maquinas->setEditText(machine);
        // One end hour is replaced and the other boxes keep their opening values, so the message
        // must point at this day.
        f->Text_fim[std::size_t(day)]->setText(hour);
        run.hall.sim.clearLog();
        // click() does nothing on a disabled button. Enabling it by hand makes sure that the click
        // reaches the program's own checks even when no valid machine is chosen.
        f->Command_programar->setEnabled(true);
        f->Command_programar->click();
        // The refusal is the click's own answer: no run started, so nothing can follow it on the line.
        const QStringList m = takeMessages();
        QCOMPARE(m.size(), 1);
        QVERIFY2(m[0].contains(says), qPrintable(m[0]));
        QVERIFY(!f->running());
        // Not even the write that switches programming mode on may go out: everything is checked
        // before the first frame.
        QVERIFY(framesTo(run, 1).isEmpty());
        QVERIFY(f->Command_programar->isEnabled());
        f->close();
    }

    void configurationMenuReachesTheSecondMenuAndItsScreens()
    {
        ProgramRun run({}, {1});
        QVERIFY(run.start(0, 1));
        Screens& screens = run.program->screens();
        auto* menu1 = qobject_cast<Form_menu1*>(screens.show(QStringLiteral("Form_menu1")));
        QVERIFY(menu1);
        QCOMPARE(menu1->Command_menu2->text(), QStringLiteral("Máquinas / Mensagens"));
        menu1->Command_menu2->click();
        auto* menu = qobject_cast<Form_menu*>(screens.find(QStringLiteral("Form_menu")));
        QVERIFY(menu && menu->isVisible());

        menu->Command10->click();
        QVERIFY(run.main().machinesScreen()->isVisible());
        QVERIFY(!menu->isVisible());
        run.main().machinesScreen()->Command2->click();
        // Leaving the machines screen leads to the main form, not back to the menu it was opened
        // from.
        QVERIFY(run.main().isVisible());

        // menu1 is not shown again first, and menu is used again below without a new lookup, so
        // both forms must stay loaded while hidden.
        menu1->Command_menu2->click();
        menu->Command12->click();
        QVERIFY(screens.find(QStringLiteral("Form_mensagens")) && screens.find(QStringLiteral("Form_mensagens"))->isVisible());
        screens.find(QStringLiteral("Form_mensagens"))->close();

        // The password has to be stored before the login opens, so that the text typed below
        // matches it.
        QVERIFY(storeOperatorPassword(QStringLiteral("segredo")));
        menu->Command9->click();
        auto* login = qobject_cast<form_login*>(screens.find(QStringLiteral("form_login")));
        QVERIFY(login && login->isVisible());
        QCOMPARE(login->windowTitle(), QStringLiteral("Programação"));
        // The login is shared by several destinations; this flag tells it which screen to open
        // once the password is accepted.
        QVERIFY(run.program->context().destino_prog_maquinas);
        login->txtPassword->setText(QStringLiteral("segredo"));
        // Return in the password field confirms the login, and the happy hours screen must be
        // there as soon as the key has been handled, since the lookup below does not wait.
        QTest::keyClick(login->txtPassword, Qt::Key_Return);
        QWidget* happy = screens.find(QStringLiteral("Form_prog_maquinas"));
        QVERIFY(happy && happy->isVisible());
        QVERIFY(qobject_cast<Form_prog_maquinas*>(happy));
        happy->close();
        // Coming in through the login must not change the way out: closing the screen sets the
        // polling going again.
        QVERIFY(run.main().poller().running());
    }
};

// Unlike the guiless variant, this main creates a QApplication, which the widgets used here need.
QTEST_MAIN(TestMachinesE2e)
#include "test_machines_e2e.moc"
