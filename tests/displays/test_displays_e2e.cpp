// The display-messages screen against the simulated hall: the polling tick runs its send and
// read-back, over a real pseudo-terminal.
#include "common/db.h"
#include "displays/form_mensagens.h"
#include "link/messageblock.h"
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

// Table numbers start at 1. Table 2 gives D200002, the serial that the silent display's error
// message quotes further down.
QString displaySn(int t) { return sim::Simulator::tableDisplaySerial(t); }

// A read the simulator refuses comes back as an empty vector, so a comparison with an 80-byte
// block then fails as a plain mismatch.
std::vector<std::uint8_t> memory(ProgramRun& run, int table, sim::MemorySpace space, int first, int count)
{
    return run.hall.sim.readMemory(displaySn(table), space, first, count).value_or(std::vector<std::uint8_t>{});
}

// The expected memory image comes from the program's own block builder. These tests therefore
// check what reached the display and where, and rely on the builder for the byte layout.
std::vector<std::uint8_t> blockBytes(const std::string& text, bool active, int limit = msgblock::kMaxChars)
{
    const msgblock::Block b = msgblock::buildBlock(text, active, limit);
    return {b.begin(), b.end()};
}

// Requests to one display, decoded "15/0", "2/234", ...
QStringList displayTraffic(ProgramRun& run, int table)
{
    // Frames carry an address derived from the serial, not the serial itself, so the comparison
    // needs the same conversion.
    const QString address = addressOf(displaySn(table));
    QStringList out;
    for (const QString& f : run.hall.requests()) {
        // A logged frame that does not parse as a request is skipped, so the result holds
        // well-formed requests in the order of the log.
        const auto r = frame::parseRequest(f.toStdString());
        if (r && QString::fromStdString(r->address) == address) out << QStringLiteral("%1/%2").arg(r->command).arg(r->p2);
    }
    return out;
}

// From the opening to the closing of the last job on a display.
QStringList jobOf(const QStringList& traffic)
{
    const int open = int(traffic.lastIndexOf(QStringLiteral("15/0")));
    const int close = int(traffic.lastIndexOf(QStringLiteral("16/0")));
    // lastIndexOf gives -1 for a missing entry, and a last closing that precedes the last opening
    // means an unfinished job; both give an empty list. With 15/0, 2/234, 16/0 the indexes are 0
    // and 2, and mid(0, 3) returns all three.
    return open < 0 || close < open ? QStringList{} : traffic.mid(open, close - open + 1);
}

// Lists the requests that carry one whole block, with p2 as the block's start plus the frame's
// offset. blockFrames(13, 80) begins 13/80, 13/86, 13/92 and ends with 13/158, because the last
// frame starts at offset 78.
QStringList blockFrames(int command, int first)
{
    QStringList out;
    for (int f = 0; f < msgblock::kFrames; ++f) out << QStringLiteral("%1/%2").arg(command).arg(first + msgblock::framePart(f).offset);
    return out;
}

// Runs the program against simulated tables and opens the messages screen in it. The pointer f
// stays null until start() has succeeded, and the program's screen list hands it out, so a test
// that closes the screen watches it through a QPointer.
struct DisplayHall {
    ProgramRun run;
    Form_mensagens* f = nullptr;

    explicit DisplayHall(const QList<int>& tables) : run(tables, {}) {}

    bool start()
    {
        if (!run.start(int(run.hall.sim.hallTables().size()), 0)) return false;
        run.main().serial().timing().afterWaitMs = 0;
        // The start-up refresh of every display is over before the screen is used.
        if (!run.ticks(2)) return false;
        // The cast yields null when no screen of this type comes back, and start() then reports
        // failure before a test can use the pointer.
        f = qobject_cast<Form_mensagens*>(run.program->screens().show(QStringLiteral("Form_mensagens")));
        return f != nullptr;
    }

    void choose(const QString& entry)
    {
        // findText gives -1 for an unknown entry, which leaves the combo with no selection. Qt
        // emits activated for a user's choice but not for setCurrentIndex, so the click handler is
        // called directly afterwards.
        f->Combo_displays->setCurrentIndex(f->Combo_displays->findText(entry));
        f->Combo_displays_Click();
    }

    // Presses a button and waits for the polling tick to run the job to its end.
    bool press(QPushButton* b)
    {
        QSignalSpy ended(f, &Form_mensagens::runEnded);
        // click() does nothing on a disabled button. Forcing it on lets a test reach the run
        // whatever the screen's own rules say, so a test about those rules has to check
        // isEnabled() itself.
        b->setEnabled(true);
        b->click();
        // The click just leaves a request. The run takes place in a polling tick, which needs the
        // event loop that this wait keeps turning.
        if (!ended.wait(60000)) return false;
        // runEnded can arrive while the tick that carried the run is still finishing. Waiting
        // until the poller runs and is outside a tick lets the caller read settled state.
        return QTest::qWaitFor([&] { return run.main().poller().running() && !run.main().poller().inTick(); }, 30000);
    }
};

} // namespace

// Each test builds its own DisplayHall with the tables it needs. Where a test judges traffic it
// clears the simulator's log just before the action, so that start-up requests do not count;
// ordinary polling may still appear beside the job.
class TestDisplaysE2e : public QObject {
    Q_OBJECT
private slots:
    void loadListsTheActiveDisplays()
    {
        DisplayHall h({1, 2, 3});
        QVERIFY(h.start());
        QCOMPARE(h.f->Combo_displays->count(), 3);
        QCOMPARE(h.f->Combo_displays->itemText(2), QStringLiteral("Mesa 3"));
        // Filling the list selects nothing, and the buttons and message rows below stay off as a
        // result.
        QCOMPARE(h.f->Combo_displays->currentText(), QString());
        QCOMPARE(h.f->Text_publicidade->text(), h.run.state().mensagem_publicitaria);
        QVERIFY(!h.f->Command_ler->isEnabled());
        QVERIFY(!h.f->Command_programar->isEnabled());
        QVERIFY(!h.f->Text_msg[0]->isEnabled());
        // The two texts that share a block exclude each other.
        h.f->Check_activa_per->setChecked(true);
        // Each box is ticked last once, so the exclusion is checked in both directions.
        h.f->Check_activa_pub->setChecked(true);
        QVERIFY(!h.f->Check_activa_per->isChecked());
        h.f->Check_activa_per->setChecked(true);
        QVERIFY(!h.f->Check_activa_pub->isChecked());
        // Todos: the message rows open up, Ler goes off and the choice is emptied.
        h.choose(QStringLiteral("Mesa 2"));
        QVERIFY(h.f->Command_ler->isEnabled());
        h.f->Check_todos->setChecked(true);
        QVERIFY(h.f->Text_msg[3]->isEnabled());
        QVERIFY(h.f->Check_editar[0]->isEnabled());
        QVERIFY(!h.f->Command_ler->isEnabled());
        QCOMPARE(h.f->Combo_displays->currentText(), QString());
        h.f->Check_editar_per->setChecked(true);
        QVERIFY(h.f->Command_programar->isEnabled());
    }

    // A typed name is matched exactly: "Mesa 1" is not completed to "Mesa 12", and typing enables nothing.
    void typedNameIsTakenAsTyped()
    {
        // One name is a prefix of the other, which is the case where an editable combo's
        // completion would change what was typed.
        DisplayHall h({1, 12});
        QVERIFY(h.start());
        QLineEdit* edit = h.f->Combo_displays->lineEdit();
        // Real key events are needed here: setting the text from code would not set off the
        // completion.
        QTest::keyClicks(edit, QStringLiteral("Mesa 1"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(h.f->Combo_displays->currentText(), QStringLiteral("Mesa 1"));
        QVERIFY(!h.f->Command_ler->isEnabled());
        // The 2 is appended to the text already there. "Mesa 12" now equals a listed entry, yet
        // typing it and pressing Return still does not count as choosing it.
        QTest::keyClicks(edit, QStringLiteral("2"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(h.f->Combo_displays->currentText(), QStringLiteral("Mesa 12"));
        QVERIFY(!h.f->Command_ler->isEnabled());
    }

    // Voltar leaves as the close button does: not in the middle of a job, then the screen goes.
    void voltarLeavesAfterTheJob()
    {
        DisplayHall h({1, 2});
        QVERIFY(h.start());
        // The screen may be deleted once it closes. The QPointer then turns null, where a plain
        // pointer would dangle in the checks below.
        QPointer<Form_mensagens> f = h.f;
        h.choose(QStringLiteral("Mesa 1"));
        QSignalSpy ended(f.data(), &Form_mensagens::runEnded);
        // Clicked directly, since press() would return after the job and the test has to act
        // during it.
        f->Command_ler->click();
        // The run starts in a later tick. Leaving before that would test a pending request, which
        // the last test covers.
        QTRY_VERIFY(f->running());
        f->Command_voltar->click();
        QVERIFY(f && f->isVisible());
        QVERIFY(ended.wait(60000));
        // Deletion and removal from the screen list may come at different moments, so either one
        // counts as gone.
        QTRY_VERIFY(f.isNull() || !h.run.program->screens().find(QStringLiteral("Form_mensagens")));
    }

    void sendToOneDisplay()
    {
        DisplayHall h({1, 2});
        QVERIFY(h.start());
        h.f->Check_todos->setChecked(true); // opens the message rows
        h.f->Check_todos->setChecked(false);
        h.choose(QStringLiteral("Mesa 2"));
        const QString typed = QString(70, QLatin1Char('x'));
        h.f->Text_msg[0]->setText(typed);
        // Check_msg marks the text as active, while Check_editar selects the row for sending. The
        // test for all displays ticks the second alone, and its text arrives inactive.
        h.f->Check_msg[0]->setChecked(true);
        h.f->Check_editar[0]->setChecked(true);
        h.run.hall.sim.clearLog();
        QVERIFY(h.press(h.f->Command_programar));

        const QStringList job = jobOf(displayTraffic(h.run, 2));
        // The first row's block starts at message address 0. Register 234 is written once, between
        // the opening and the fourteen block frames, and the closing comes last.
        QCOMPARE(job, (QStringList{"15/0", "2/234"} + blockFrames(13, 0) + QStringList{"16/0"}));
        QVERIFY(displayTraffic(h.run, 1).filter(QStringLiteral("15/")).isEmpty());
        // Cut to 72 for a single display: the 70 characters and two spaces.
        QCOMPARE(memory(h.run, 2, sim::MemorySpace::Messages, 0, 80), blockBytes(typed.toStdString(), true, 72));
        // The register is written even with both tariff boxes unticked, and then receives 0.
        QCOMPARE(memory(h.run, 2, sim::MemorySpace::Registers, 234, 1)[0], 0);
        // Sending to one display lowers the limit of the row that was sent; the other row keeps
        // 80.
        QCOMPARE(h.f->Text_msg[0]->maxLength(), 72);
        QCOMPARE(h.f->Text_msg[1]->maxLength(), 80);
        // The boxes are cleared, Ler comes back, and the polling runs again.
        QCOMPARE(h.f->Text_msg[0]->text(), QString());
        QVERIFY(!h.f->Check_msg[0]->isChecked());
        QVERIFY(!h.f->Check_editar[0]->isChecked());
        QVERIFY(h.f->Command_ler->isEnabled());
        QVERIFY(h.f->Command_programar->isEnabled()); // a send box was still ticked at the end
        QVERIFY(!h.run.state().pedido_envio_mensagens);
        QVERIFY(takeMessages().isEmpty());
        QVERIFY(!h.run.program->screens().isLoaded(QStringLiteral("Form_Aguarde")));
    }

    void sendToAll()
    {
        DisplayHall h({1, 2, 3});
        QVERIFY(h.start());
        h.f->Check_todos->setChecked(true);
        const QString typed = QString(70, QLatin1Char('y'));
        h.f->Text_msg[1]->setText(typed);
        h.f->Check_editar[1]->setChecked(true);
        // One box holds the tariff setting and the other selects it for sending. With both ticked,
        // register 234 receives 1.
        h.f->Check_tarifario->setChecked(true);
        h.f->Check_env_tarifario->setChecked(true);
        h.run.hall.sim.clearLog();
        QVERIFY(h.press(h.f->Command_programar));
        for (int t : {1, 2, 3}) {
            // Each display gets a complete job of its own. The second row's block occupies
            // addresses 80 to 159.
            QCOMPARE(jobOf(displayTraffic(h.run, t)), (QStringList{"15/0", "2/234"} + blockFrames(13, 80) + QStringList{"16/0"}));
            // 79 for all: the 70 characters and nine spaces, sent inactive.
            QCOMPARE(memory(h.run, t, sim::MemorySpace::Messages, 80, 80), blockBytes(typed.toStdString(), false));
            QCOMPARE(memory(h.run, t, sim::MemorySpace::Registers, 234, 1)[0], 1);
        }
        QCOMPARE(h.f->Text_msg[1]->maxLength(), 80);
    }

    void readBackFillsTheBoxes()
    {
        DisplayHall h({1, 2});
        QVERIFY(h.start());
        // A failed QVERIFY inside the lambda returns from the lambda alone: the test is marked as
        // failed but goes on to the next statement.
        auto put = [&](sim::MemorySpace space, int first, const std::vector<std::uint8_t>& bytes) {
            QVERIFY(h.run.hall.sim.writeMemory(displaySn(1), space, first, bytes));
        };
        put(sim::MemorySpace::Messages, 0, blockBytes("Bom jogo", true));
        put(sim::MemorySpace::Messages, 80, blockBytes("Fechamos às 2h", false));
        // An all-zero block has a zero length byte and no characters, so the third row must come
        // back empty and unticked.
        put(sim::MemorySpace::Messages, 160, std::vector<std::uint8_t>(80, 0));
        // The fourth row is kept in register space from 10, apart from the first three in message
        // space.
        put(sim::MemorySpace::Registers, 10, blockBytes("Bem-vindos", true));
        std::vector<std::uint8_t> personal = blockBytes("Torneio sábado", true);
        // Byte 0 is the length and bytes 1 to 5 hold "Torne", so index 3 is the r. The first frame
        // yields "To", the next starts at byte 6 with "io", and the text reads "Toio sábado".
        personal[3] = 0; // a zero inside the first frame: what follows it in that frame is lost
        put(sim::MemorySpace::Registers, 93, personal);
        // A send writes 1 for a ticked tariff, but 2 must also read back as ticked.
        put(sim::MemorySpace::Registers, 234, {2});
        // Ticked beforehand to show that reading an active personal text clears it, since both
        // texts share one block.
        h.f->Check_activa_pub->setChecked(true);
        h.choose(QStringLiteral("Mesa 1"));
        h.run.hall.sim.clearLog();
        QVERIFY(h.press(h.f->Command_ler));

        const QStringList job = jobOf(displayTraffic(h.run, 1));
        // Message space is read with command 14 and register space with command 1. Five blocks of
        // 14 frames, the register and the two framing requests make 70 + 1 + 2 = 73.
        QCOMPARE(job, (QStringList{"15/0", "1/234"} + blockFrames(14, 0) + blockFrames(14, 80) + blockFrames(14, 160)
                       + blockFrames(1, 10) + blockFrames(1, 93) + QStringList{"16/0"}));
        QCOMPARE(job.size(), 73);
        // The pause between the opening and the first read.
        const auto& entries = h.run.hall.sim.log().entries();
        // Both times start invalid, which is how the loop knows to keep the first match and ignore
        // later ones.
        QDateTime opened, firstRead;
        for (const sim::LogEntry& e : entries) {
            if (e.out || e.address != addressOf(displaySn(1))) continue;
            const auto r = frame::parseRequest(e.frame.toStdString());
            if (r->command == 15 && !opened.isValid()) opened = e.time;
            if (r->command == 1 && r->p2 == 234 && !firstRead.isValid()) firstRead = e.time;
        }
        // Just the lower bound is checked, so a slow machine that stretches the gap does not fail
        // the test.
        QVERIFY(opened.msecsTo(firstRead) >= Form_mensagens::kEsperaLeituraMs);

        QCOMPARE(h.f->Text_msg[0]->text(), QStringLiteral("Bom jogo"));
        QVERIFY(h.f->Check_msg[0]->isChecked());
        QCOMPARE(h.f->Text_msg[1]->text(), QStringLiteral("Fechamos às 2h"));
        // An inactive text still fills its box; the tick alone shows whether it is active.
        QVERIFY(!h.f->Check_msg[1]->isChecked());
        QCOMPARE(h.f->Text_msg[2]->text(), QString());
        QVERIFY(!h.f->Check_msg[2]->isChecked());
        QCOMPARE(h.f->Text_msg[3]->text(), QStringLiteral("Bem-vindos"));
        QCOMPARE(h.f->Text_personalizada->text(), QStringLiteral("Toio sábado"));
        QVERIFY(h.f->Check_activa_per->isChecked());
        QVERIFY(!h.f->Check_activa_pub->isChecked());
        QVERIFY(h.f->Check_tarifario->isChecked());
        QVERIFY(h.f->Check_tarifario->isEnabled());
        QVERIFY(h.f->Text_msg[0]->isEnabled());
        QVERIFY(h.f->Command_ler->isEnabled());
        QVERIFY(!h.run.state().pedido_leitura_mensagens);
    }

    void advertisingReachesTheTickerAndTheDisplays()
    {
        DisplayHall h({1, 2});
        QVERIFY(h.start());
        // The accented letters and the euro sign take several bytes in UTF-8 but one in the
        // display's code page, so a wrong conversion would show in the comparison.
        const QString text = QStringLiteral("Promoção: 2 € a hora");
        h.choose(QStringLiteral("Mesa 1"));
        h.f->Text_publicidade->setText(text);
        h.f->Check_activa_pub->setChecked(true);
        h.f->Check_editar_pub->setChecked(true);
        QVERIFY(h.press(h.f->Command_programar));
        // Advertising goes to register 93, the block the personal text also uses.
        QCOMPARE(memory(h.run, 1, sim::MemorySpace::Registers, 93, 80), blockBytes(text.toStdString(), true));
        QCOMPARE(h.run.state().mensagem_publicitaria, text);
        // The stored row is read through a connection of the test's own, so this checks the
        // database and not just the program's state.
        db::Db d(QString::fromLatin1(db::kComunicacao));
        QCOMPARE(d.scalar(QStringLiteral("SELECT mensagem FROM Parametros ORDER BY id LIMIT 1")).toString(), text);
        // The ticker takes it at its next run; the polling's refresh of display 2 writes it
        // in the same code page.
        h.run.main().letreiro().restart();
        QTRY_VERIFY(h.run.main().letreiro().texto().contains(text));
        // The array counts from 0, so index 1 is display 2. That display was not chosen for the
        // send, and clearing its flag makes the polling write to it again.
        h.run.state().modo_display_enviado[1] = false;
        QTRY_COMPARE(memory(h.run, 2, sim::MemorySpace::Registers, 93, 80), blockBytes(text.toStdString(), true));
    }

    void refusedWithNoDisplayChosen()
    {
        DisplayHall h({1});
        QVERIFY(h.start());
        h.f->Check_editar_per->setChecked(true);
        h.run.hall.sim.clearLog();
        // A refusal also ends through runEnded, so press() succeeds although nothing is sent.
        QVERIFY(h.press(h.f->Command_programar));
        QVERIFY(displayTraffic(h.run, 1).filter(QStringLiteral("15/")).isEmpty());
        QCOMPARE(takeMessages(), QStringList{QStringLiteral("Atenção! | Mesa(s) desconhecida(s)!")});
        QVERIFY(h.f->Check_editar_per->isChecked()); // nothing else changes
        QVERIFY(!h.run.state().pedido_envio_mensagens);
    }

    void aSilentDisplayIsGivenUpAndTheRestGoesOn()
    {
        DisplayHall h({1, 2, 3});
        QVERIFY(h.start());
        // Every attempt on the silent display has to time out, and a short limit for that display
        // keeps the test quick.
        h.run.shortTimeoutFor(displaySn(2), 100);
        QVERIFY(h.run.hall.sim.setFault(displaySn(2), {sim::FaultKind::Silent, -1}));
        h.f->Check_todos->setChecked(true);
        h.f->Text_msg[0]->setText(QStringLiteral("Happy hour"));
        h.f->Check_msg[0]->setChecked(true);
        h.f->Check_editar[0]->setChecked(true);
        h.run.hall.sim.clearLog();
        QVERIFY(h.press(h.f->Command_programar));
        // The opening is repeated up to the limit, and the display is then left while the run
        // moves on.
        QCOMPARE(displayTraffic(h.run, 2).count(QStringLiteral("15/0")), Form_mensagens::kTentativas);
        for (int t : {1, 3}) QCOMPARE(memory(h.run, t, sim::MemorySpace::Messages, 0, 80), blockBytes("Happy hour", true));
        const QStringList m = takeMessages();
        // The run reports once, at its end, and names just the display that failed.
        QCOMPARE(m.size(), 1);
        QVERIFY2(m[0].contains(QStringLiteral("Mesa 2 (D200002): não abriu a programação")), qPrintable(m[0]));
        QVERIFY(!m[0].contains(QStringLiteral("Mesa 1")));
        QVERIFY(h.run.main().poller().running());
        QVERIFY(!h.run.program->context().aguardeVisible);
    }

    // Whatever escapes a send or a read, the run ends through its own code: the operator is told,
    // the screen is usable again, and the line and the polling come back.
    void aRunThatThrowsGivesEverythingBack_data()
    {
        QTest::addColumn<bool>("send");
        QTest::newRow("send") << true;
        QTest::newRow("read") << false;
    }
    void aRunThatThrowsGivesEverythingBack()
    {
        QFETCH(bool, send);
        DisplayHall h({1, 2});
        QVERIFY(h.start());
        h.choose(QStringLiteral("Mesa 1"));
        if (send) {
            h.f->Text_msg[0]->setText(QStringLiteral("Happy hour"));
            h.f->Check_msg[0]->setChecked(true);
            h.f->Check_editar[0]->setChecked(true);
        }
        Link& link = h.run.main().serial();
        bool thrown = false;
        // Declared after thrown, so it is destroyed first. That disconnects the lambda before the
        // variable it captures goes away and before the hall is torn down.
        QObject context;
        // The slot runs inside the emission of frameSent, so the exception rises through the run's
        // own calls, as an error in the middle of sending would.
        connect(&link, &Link::frameSent, &context, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            const int command = send ? frame::cmd_escrever_mensagem : frame::cmd_ler_mensagem;
            // The run's own frame, with the line taken by the screen.
            if (thrown || link.lineOwner() != h.f || !r || r->command != command) return;
            // Set before the throw so that frames sent while the run cleans up pass through.
            thrown = true;
            throw std::runtime_error("injected");
        });
        // press() needs runEnded and a running poller, so its success already shows that the
        // exception did not skip the end of the run.
        QVERIFY(h.press(send ? h.f->Command_programar : h.f->Command_ler));
        QVERIFY(thrown);
        QVERIFY(!h.f->running());
        const QStringList m = takeMessages();
        QCOMPARE(m.size(), 1);
        QVERIFY2(m[0].contains(QStringLiteral("erro interno: injected")), qPrintable(m[0]));
        QVERIFY(!(send ? h.run.state().pedido_envio_mensagens : h.run.state().pedido_leitura_mensagens));
        QVERIFY(h.f->Command_ler->isEnabled());
        QVERIFY(!h.run.program->context().aguardeVisible);
        QVERIFY(link.lineOwner() != h.f);
        // The line works on: the next tick ends.
        QVERIFY(h.run.ticks(1));
        QVERIFY(h.run.main().poller().running());
        // And the screen can be left.
        QPointer<Form_mensagens> f = h.f;
        f->Command_voltar->click();
        QTRY_VERIFY(f.isNull() || !h.run.program->screens().find(QStringLiteral("Form_mensagens")));
    }

    void aPendingRequestGoesWithTheScreen()
    {
        DisplayHall h({1});
        QVERIFY(h.start());
        h.choose(QStringLiteral("Mesa 1"));
        // With the poller held, no tick can pick up the request, and it stays pending until the
        // screen closes.
        h.run.main().poller().hold(QStringLiteral("test"));
        // The hold may land during a tick, which has to finish before the click, or that tick
        // might still serve it.
        QVERIFY(QTest::qWaitFor([&] { return !h.run.main().poller().inTick(); }, 30000));
        h.f->Command_ler->click();
        QVERIFY(h.run.state().pedido_leitura_mensagens);
        h.f->close();
        // Closing withdraws the request itself. Otherwise the first tick after the release would
        // start a job for a screen that has gone.
        QVERIFY(!h.run.state().pedido_leitura_mensagens);
        h.run.hall.sim.clearLog();
        h.run.main().poller().release(QStringLiteral("test"));
        // Several ticks give a leftover request the chance to show itself as an opening in the
        // log.
        QVERIFY(h.run.ticks(3));
        QVERIFY(displayTraffic(h.run, 1).filter(QStringLiteral("15/")).isEmpty());
        QTRY_VERIFY(!h.run.program->screens().isLoaded(QStringLiteral("Form_mensagens")));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the slots
// to link.
QTEST_MAIN(TestDisplaysE2e)
#include "test_displays_e2e.moc"
