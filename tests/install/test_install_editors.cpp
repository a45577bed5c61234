// The table-timer and machine editors against the running program and a simulated hall.
#include "install_fixture.h"
#include "machines/form_maquinas.h"
#include "main/usercontrol1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace zozi;
using namespace zozi::testing;

namespace {

// Selects the entry, then calls the click handler itself, since Qt sends no index-changed signal
// when the index is already current. entry counts from 0 and is not a table number: in a hall of
// three tables, choose(e, 1) picks 100002.
void choose(Form_contador* e, int entry)
{
    e->Combo_nserie->setCurrentIndex(entry);
    e->Combo_nserie_Click();
}

// Keeps the list's own order, so comparing the result checks the sorting as well as the content.
QStringList entries(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Reads the stored rows and not the editor's boxes, so it shows what was really saved, in the
// order the rows come back.
QStringList storedNumbers()
{
    QStringList out;
    for (const install::TimerRow& r : install::readTimerRows()) out << r.nmesa;
    return out;
}

// A new timer typed into the editor; serials without their letter.
void typeTimer(Form_contador* e, const QString& sn, const QString& number, const QString& disp = {},
               const QString& luz = {})
{
    // Adding mode comes first, so the texts below belong to a new row and not to a chosen one; the
    // refusal tests find modo_edicao at 1 afterwards.
    e->Command_adicionar_Click();
    e->Text_nserie->setText(sn);
    e->Text_nmesa->setText(number);
    e->Text_sn_disp->setText(disp);
    // Each tick box follows its serial: with disp and luz left out, as in typeTimer(e, "100009",
    // "9"), both boxes end up unticked.
    e->Check_activo_disp->setChecked(!disp.isEmpty());
    e->Text_sn_luz->setText(luz);
    e->Check_activo_luz->setChecked(!luz.isEmpty());
}

// Joins two registers of the table's simulated display, low byte first: 1234 is 0x04D2, read as
// 0xD2 and 0x04. A failed read gives 0xFFFFFFFF, which two bytes cannot reach, so it cannot pass
// for an amount of 0.
std::uint32_t displayedAmount(RunningHall& h, int table)
{
    const auto m = h.hall.sim.readMemory(displaySn(table), sim::MemorySpace::Registers, 5, 2);
    return m ? std::uint32_t((*m)[0]) | (std::uint32_t((*m)[1]) << 8) : 0xFFFFFFFFu;
}

} // namespace

// Every test builds its own RunningHall, so stored rows start afresh each time. The usual path is
// to open an editor, check that the polling is held, change something, leave the editor and wait
// for the effect on the line. What a later tick must bring is awaited with QTRY_ macros; what a
// handler does before it returns is compared directly.
class TestInstallEditors : public QObject {
    Q_OBJECT

private slots:
    void editorOpenedByTheTickStopsTheFrames()
    {
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        h.state().janela_config = janela_contador; // as the configuration menu leaves it
        // Setting the code opens nothing by itself: the running tick has to notice it, hence the
        // wait.
        QTRY_VERIFY(h.find<Form_contador>() && h.find<Form_contador>()->isVisible());
        QVERIFY(h.pollingStaysStopped());
        QCOMPARE(entries(h.find<Form_contador>()->Combo_nserie), QStringList({"100001", "100002"}));

        h.find<Form_contador>()->Command2_Click();
        // Counted after the editor is left, so only frames sent from here on can satisfy the wait
        // below.
        const int before = h.frames();
        QTRY_VERIFY(h.frames() > before);
        QCOMPARE(h.state().janela_config, qint16(janela_nenhuma));
        QVERIFY(h.find<Form_contador>() == nullptr);
    }

    void secondCancelBringsTheEditorBackAfterOneTick()
    {
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        Form_contador* e = h.open<Form_contador>();
        typeTimer(e, "100009", "9");
        QVERIFY(h.pollingStaysStopped());
        // Read once the polling is held, so a higher count later proves that a tick ran between
        // the two appearances of the editor.
        const quint64 ticks = h.poller().ticks();
        e->Command_cancelar_Click();
        // The same pointer is used after the cancel: this editor is hidden and shown again, not
        // unloaded as Command2_Click does.
        QVERIFY(!e->isVisible());
        QTRY_VERIFY(e->isVisible());
        QVERIFY(h.poller().ticks() > ticks);
        QTRY_VERIFY(!h.state().pedido_ler); // the tick between re-reads the installation
        // The half-typed timer is dropped: the editor is back out of adding mode with an empty
        // number.
        QCOMPARE(e->modo_edicao(), 0);
        QVERIFY(e->Text_nmesa->text().isEmpty());
        QVERIFY(h.pollingStaysStopped());
    }

    void addedTableGetsItsTileAndFramesAfterClosing()
    {
        // The simulator has four tables while the program starts with three, so table 4's devices
        // can answer but are not yet in the installation.
        RunningHall h({1, 2, 3, 4}, {});
        QVERIFY(h.start(3));
        Form_contador* e = h.open<Form_contador>();
        typeTimer(e, "100004", "4", "200004", "300004");
        e->Command_ok_Click();
        QCOMPARE(e->modo_edicao(), 0);
        QCOMPARE(entries(e->Combo_nserie), QStringList({"100001", "100002", "100003", "100004"}));
        QVERIFY(h.pollingStaysStopped());
        // The row is stored already, yet its timer gets no frame while the editor holds the
        // polling.
        QCOMPARE(h.framesTo(timerSn(4)), 0);

        e->Command2_Click();
        // Tiles count from 0, so Mesa(3) is table 4. The tile changes only after the editor is
        // left, hence the wait.
        QTRY_COMPARE(h.main()->Mesa(3)->Mesa(), QStringLiteral("Mesa 4"));
        QCOMPARE(h.main()->Mesa(3)->Tip(), QStringLiteral("SN: A100004"));
        QTRY_VERIFY(h.framesTo(timerSn(4)) > 0);
        QTRY_VERIFY(h.framesTo(displaySn(4)) > 0);
    }

    void removedTimerLeavesTheOtherTablesAsTheyWere()
    {
        RunningHall h({1, 2, 3}, {});
        QVERIFY(h.start(3));
        Form_contador* e = h.open<Form_contador>();
        // Answers the removal question with yes; with no answer set, an offscreen run counts it as
        // No and the row would stay.
        e->notices.ask = [](const install::Notice&) { return true; };
        choose(e, 1);
        e->Command_remover_Click();
        QCOMPARE(e->notices.lastText(), QStringLiteral("Tem a certeza que deseja remover o contador 100002?"));
        QCOMPARE(entries(e->Combo_nserie), QStringList({"100001", "100003"}));
        e->Command2_Click();
        // Waiting for the tile shows that the removal has reached the main screen. Only then is
        // the log cleared, or earlier frames to table 2 would spoil the zero counts below.
        QTRY_COMPARE(h.main()->Mesa(1)->Mesa(), QStringLiteral("Inactivo"));

        h.hall.sim.clearLog();
        // The amount goes into timer 3 and must come out on display 3. Were the rows after the gap
        // shifted by one, it would land on another display, which is why displays 1 and 2 must
        // still read 0.
        QVERIFY(h.hall.sim.setAmount(timerSn(3), 1234));
        QTRY_COMPARE(displayedAmount(h, 3), 1234u);
        QVERIFY(h.waitTicks(2));
        for (const QString& sn : {timerSn(2), displaySn(2), lightSn(2)}) QCOMPARE(h.framesTo(sn), 0);
        // Table 3 keeps tile index 2: removing table 2 leaves a gap and does not move the later
        // tiles up.
        QCOMPARE(h.main()->Mesa(2)->Mesa(), QStringLiteral("Mesa 3"));
        QCOMPARE(displayedAmount(h, 1), 0u);
        QCOMPARE(displayedAmount(h, 2), 0u);
    }

    void rowsFollowTheTableNumbersWhateverTheOrder()
    {
        RunningHall h({1, 2, 3}, {});
        QVERIFY(h.start(3));
        Form_contador* e = h.open<Form_contador>();
        e->notices.ask = [](const install::Notice&) { return true; };
        choose(e, 0);
        e->Command_remover_Click();
        // Table 1 is stored last in time but must come first again, which shows that the rows are
        // ordered by number and not by entry.
        typeTimer(e, "100001", "1", "200001");
        e->Command_ok_Click();
        QCOMPARE(storedNumbers(), QStringList({"1", "2", "3"}));
        // Table 2 becomes table 4: its row moves behind table 3's.
        choose(e, 1);
        // Called by hand because setText gives the box no focus, so the handler would not run
        // otherwise.
        e->Text_nmesa_GotFocus();
        e->Text_nmesa->setText("4");
        e->Command_ok_Click();
        QCOMPARE(storedNumbers(), QStringList({"1", "3", "4"}));
        // The list follows the same order as the rows: 100002 now has number 4 and moves behind
        // 100003.
        QCOMPARE(entries(e->Combo_nserie), QStringList({"100001", "100003", "100002"}));

        e->Command2_Click();
        QTRY_COMPARE(h.main()->Mesa(3)->Tip(), QStringLiteral("SN: A100002"));
        QCOMPARE(h.main()->Mesa(1)->Mesa(), QStringLiteral("Inactivo"));
        QCOMPARE(h.main()->Mesa(0)->Tip(), QStringLiteral("SN: A100001"));
        h.hall.sim.clearLog();
        // timerSn takes the simulator's table, so timerSn(2) is still serial 100002, now polled as
        // table 4.
        QTRY_VERIFY(h.framesTo(timerSn(1)) > 0 && h.framesTo(timerSn(2)) > 0);
    }

    void refusedTimerInputsStoreNothing_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("disp");
        // 0 expects the Portuguese message, 1 the English one.
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("message");
        // Each row spoils one field of an otherwise good entry (serial 100009, number 9, no
        // display), so the message can be tied to that field. 48 is the highest number: 49 has a
        // message of its own, while 0, abc and 4,5 share the one about whole numbers.
        QTest::newRow("number 49") << "100009" << "49" << "" << 0 << "O número da mesa tem de ser igual ou inferior a 48 ! ";
        QTest::newRow("number 49, English") << "100009" << "49" << "" << 1 << "The billiard number must be equal or under 48 ! ";
        QTest::newRow("number 0") << "100009" << "0" << "" << 0 << "O número da mesa tem de ser um número inteiro de 1 a 48 ! ";
        QTest::newRow("number abc") << "100009" << "abc" << "" << 0 << "O número da mesa tem de ser um número inteiro de 1 a 48 ! ";
        QTest::newRow("number 4,5") << "100009" << "4,5" << "" << 0 << "O número da mesa tem de ser um número inteiro de 1 a 48 ! ";
        QTest::newRow("no number") << "100009" << "" << "" << 0 << "P.f insira o número da mesa! ";
        // The duplicates in this table clash with tables 1 and 2, which start(2) sets up: number
        // 2, serial 100001 and display 200001.
        QTest::newRow("duplicate number") << "100009" << "2" << "" << 0 << "A mesa 2 já existe!";
        QTest::newRow("serial 12345") << "12345" << "9" << "" << 0 << "Numero de série do contador inválido!";
        // Six characters are not enough; they must be digits, so hexadecimal letters are refused.
        QTest::newRow("serial 12AB56") << "12AB56" << "9" << "" << 0 << "Numero de série do contador inválido!";
        QTest::newRow("duplicate serial") << "100001" << "9" << "" << 0 << "O número de série A100001 já está configurado!";
        QTest::newRow("display serial 12345") << "100009" << "9" << "12345" << 0 << "Número de série do display inválido!";
        QTest::newRow("duplicate display serial") << "100009" << "9" << "200001" << 0
                                                  << "O número de série D200001 já está configurado!";
    }
    void refusedTimerInputsStoreNothing()
    {
        QFETCH(QString, sn);
        QFETCH(QString, number);
        QFETCH(QString, disp);
        QFETCH(int, idioma);
        QFETCH(QString, message);
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        h.ctx().idioma = idioma;
        // Whole rows are kept as text, so a refused entry that altered an existing row would show
        // up, not just one that added a row.
        const QStringList before = storedTimers();
        Form_contador* e = h.open<Form_contador>();
        typeTimer(e, sn, number, disp);
        e->Check_activo_disp->setChecked(false); // a typed serial is checked, ticked or not
        e->Command_ok_Click();
        QCOMPARE(e->notices.lastText(), message);
        QCOMPARE(e->notices.shown.last().icon, QMessageBox::Critical);
        QCOMPARE(storedTimers(), before);
        // Still in adding mode after the refusal, so the operator can correct the entry and press
        // OK again.
        QCOMPARE(e->modo_edicao(), 1);
        QCOMPARE(e->Text_nmesa->text(), number); // left for the operator to correct
    }

    void clearedDisplaySerialRemovesTheDisplay()
    {
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        Form_contador* e = h.open<Form_contador>();
        choose(e, 0);
        // As with the number box, the focus handler is run by hand before the text is changed.
        e->Text_sn_disp_GotFocus();
        e->Text_sn_disp->clear();
        e->Check_activo_disp->setChecked(false);
        e->Command_ok_Click();
        QCOMPARE(install::readTimerRows().at(0).sn_disp, QString());
        // The neighbouring row is checked too: clearing one display must not touch the other.
        QCOMPARE(install::readTimerRows().at(1).sn_disp, displaySn(2));
        e->Command2_Click();
        // The log may be cleared only once the installation has been read again; until then table
        // 1's display could still be polled.
        QTRY_VERIFY(h.state().mesas[0].endereco_disp.isEmpty());
        h.hall.sim.clearLog();
        QVERIFY(h.waitTicks(3));
        QCOMPARE(h.framesTo(displaySn(1)), 0);
        // Shows that displays are being polled at all, so the zero above does not come from a
        // silent line.
        QVERIFY(h.framesTo(displaySn(2)) > 0);
    }

    void machineEditorAddsMachine3AndItIsPolled()
    {
        // Machine 3 exists in the simulator but not among the two the program starts with.
        RunningHall h({1}, {1, 2, 3});
        QVERIFY(h.start(1, 2));
        Form_maquina* m = h.open<Form_maquina>();
        // This list shows serials with their letter, unlike the timer editor's, though the box
        // below takes them without it.
        QCOMPARE(entries(m->Combo_nserie), QStringList({"B400001", "B400002"}));
        QVERIFY(h.pollingStaysStopped());
        m->Command_adicionar_Click();
        m->Text_nserie->setText("400003");
        m->Text_nmesa->setText("3");
        m->Text_descricao->setText("Flippers");
        m->Command_ok_Click();
        // An accepted entry empties the box; a refused one leaves it, as
        // refusedMachineInputsStoreNothing checks.
        QCOMPARE(m->Text_nserie->text(), QString());
        QCOMPARE(entries(m->Combo_nserie), QStringList({"B400001", "B400002", "B400003"}));
        QCOMPARE(h.framesTo(machineSn(3)), 0);

        m->close();
        QTRY_VERIFY(h.framesTo(machineSn(3)) > 0);
        QCOMPARE(h.main()->machinesScreen()->Maq(2)->Maq(), QStringLiteral("Maq. 3"));
        QCOMPARE(h.main()->machinesScreen()->Maq(2)->descricao(), QStringLiteral("Flippers"));
    }

    void refusedMachineInputsStoreNothing_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // 102 is the highest machine number, so 103 is the first one refused as too high.
        QTest::newRow("number 103") << "400009" << "103" << "O nº da Máquina tem de ser igual ou inferior a 102 ! ";
        QTest::newRow("number 0") << "400009" << "0" << "O nº da Máquina tem de ser um número inteiro de 1 a 102 ! ";
        QTest::newRow("number abc") << "400009" << "abc" << "O nº da Máquina tem de ser um número inteiro de 1 a 102 ! ";
        QTest::newRow("duplicate number") << "400009" << "1" << "A máquina 1 já existe!";
        QTest::newRow("serial 12345") << "12345" << "9" << "N.º de Série da Máquina Inválido!";
        // The letter is refused even though the list shows it: B400009 has to be typed as 400009.
        QTest::newRow("serial with its letter") << "B400009" << "9" << "N.º de Série da Máquina Inválido!";
        QTest::newRow("duplicate serial") << "400001" << "9" << "O N.º de Série B400001 já está configurado!";
    }
    void refusedMachineInputsStoreNothing()
    {
        QFETCH(QString, sn);
        QFETCH(QString, number);
        QFETCH(QString, message);
        RunningHall h({1}, {1});
        QVERIFY(h.start(1, 1));
        const QStringList before = storedMachines();
        Form_maquina* m = h.open<Form_maquina>();
        m->Command_adicionar_Click();
        m->Text_nserie->setText(sn);
        m->Text_nmesa->setText(number);
        m->Command_ok_Click();
        m->Command_ok_Click(); // a second try finds the box as the operator left it
        // lastText alone could not tell whether the second press was refused too; two notices can.
        QCOMPARE(m->notices.shown.size(), 2);
        QCOMPARE(m->notices.lastText(), message);
        QCOMPARE(m->Text_nserie->text(), sn);
        QCOMPARE(storedMachines(), before);
        QCOMPARE(m->modo_edicao(), 1);
    }

    // Voltar and the window's close button both unload the editor: the polling comes back,
    // the code goes to 0 and the machines are read again.
    void machineEditorIsLeftByVoltarOrItsCloseButton_data()
    {
        QTest::addColumn<bool>("voltar");
        QTest::newRow("Voltar") << true;
        QTest::newRow("close button") << false;
    }
    void machineEditorIsLeftByVoltarOrItsCloseButton()
    {
        QFETCH(bool, voltar);
        RunningHall h({1}, {1});
        QVERIFY(h.start(1, 1));
        Form_maquina* m = h.open<Form_maquina>();
        QCOMPARE(m->Command2->text(), QStringLiteral("&Voltar"));
        QVERIFY(h.pollingStaysStopped());
        // A removal left unanswered (No offscreen) removes nothing.
        const QStringList before = storedMachines();
        m->Combo_nserie->setCurrentIndex(0);
        m->Command_remover_Click();
        QCOMPARE(m->notices.lastText(), QStringLiteral("Deseja remover a máquina B400001?"));
        QCOMPARE(storedMachines(), before);

        // The editor may be deleted once events run, so its end is watched through a QPointer and
        // m is not used after the close.
        QPointer<Form_maquina> alive(m);
        h.hall.sim.clearLog();
        // click() goes through the button's own connection, while close() sends the window a close
        // event and returns whether it was accepted.
        if (voltar) m->Command2->click();
        else QVERIFY(m->close());
        // The screen must count as unloaded at once; the object itself may go a little later,
        // hence the wait on alive.
        QVERIFY(!h.program->screens().isLoaded(QLatin1String(Form_maquina::kName)));
        QCOMPARE(h.state().janela_config, qint16(janela_nenhuma));
        QTRY_VERIFY(h.framesTo(machineSn(1)) > 0);
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(TestInstallEditors)
#include "test_install_editors.moc"
