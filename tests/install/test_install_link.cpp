// Serial settings, the polling's pauses and the end-of-tick message requests, against the
// running program and a simulated hall.
#include "install/linksettings.h"
#include "install_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

using namespace zozi;
using namespace zozi::testing;

namespace {

// The display-messages screen as the end of the tick sees it.
class FakeMessages : public QWidget, public DisplayMessageRuns {
public:
    // Fails reports before the start call returns, EndsLater reports from the event loop,
    // NeverEnds leaves the caller to its time bound, and Throws leaves the start call by an
    // exception.
    enum Ending { Fails, NeverEnds, Throws, EndsLater };
    explicit FakeMessages(Ending e) : ending(e) {}
    Ending ending;
    int started = 0;
    int stopped = 0;
    void startSend(WorkDone done) override { run(std::move(done)); }
    void stopRun() override { ++stopped; }
    void startRead(WorkDone done) override { run(std::move(done)); }
    // Short enough to keep the NeverEnds rows quick, yet well above the 20 ms that EndsLater
    // takes, so that run ends inside its bound.
    int runBoundMs() const override { return 300; }

private:
    // Sending and reading share this path, so started counts both kinds of run.
    void run(WorkDone done)
    {
        ++started;
        switch (ending) {
        case Fails: done(WorkOutcome::Failed); break;
        case NeverEnds: break;
        case Throws: throw std::runtime_error("display gone");
        // With this as the context object, the timer's call is dropped if the screen is destroyed
        // first.
        case EndsLater: QTimer::singleShot(20, this, [done] { done(WorkOutcome::Done); }); break;
        }
    }
};

// Calls then when its object gets a close event.
class OnClose : public QObject {
public:
    std::function<void()> then;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Runs before the watched window handles its close event, so then sees the state at the
        // moment of closing.
        if (e->type() == QEvent::Close && then) then();
        // Lets the event go on to the window, which still closes as usual.
        return false;
    }
};

// False both for a screen that is not loaded and for one that is loaded but hidden.
bool isOpen(RunningHall& h, const char* name)
{
    QWidget* w = h.program->screens().find(QLatin1String(name));
    return w && w->isVisible();
}

} // namespace

// These tests hold or interrupt the polling in different ways and then check that it comes back.
// Most take a frame count after the last screen has gone and wait for it to grow, which needs a
// working port as well as a running poller.
class TestInstallLink : public QObject {
    Q_OBJECT

private slots:
    void serialSettingsOk_data()
    {
        QTest::addColumn<bool>("good");
        QTest::newRow("good port") << true;
        QTest::newRow("port that will not open") << false;
    }
    void serialSettingsOk()
    {
        QFETCH(bool, good);
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        h.state().janela_config = janela_comunicacao;
        QTRY_VERIFY(isOpen(h, Form_comunicacao::kName));
        QVERIFY(h.pollingStaysStopped());
        Form_comunicacao* c = h.find<Form_comunicacao>();
        QCOMPARE(c->Combo_porta->currentText(), QStringLiteral("1"));
        QCOMPARE(c->Text_caminho->text(), h.hall.link);
        QVERIFY(!c->Combo_baudrate->isEnabled());

        // The bad path lies in the test's own temporary folder, where no such file exists, so
        // opening it must fail.
        const QString path = good ? h.hall.link : h.data.filePath("no-such-tty");
        // The list shows ports from 1 but is indexed from 0: index 2 is port 3, stored as porta 2
        // with its path under devicePath(3).
        c->Combo_porta->setCurrentIndex(2);
        c->Text_caminho->setText(path);
        // setText does not emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand.
        emit c->Text_caminho->textEdited(path);
        c->Slider_vel_comm->setValue(7);
        c->Command_ok_Click();

        const LinkSettings stored = readLinkSettings();
        // Holds in both cases: the good row gives port 3 the same path, and the bad row must leave
        // the link open on the path it had.
        QCOMPARE(h.program->link().portPath(), h.hall.link);
        QVERIFY(h.program->link().isOpen());
        if (good) {
            QVERIFY(c->notices.shown.isEmpty());
            QVERIFY(h.find<Form_comunicacao>() == nullptr);
            QCOMPARE(stored.porta, 2);
            QCOMPARE(stored.vel, 7);
            QCOMPARE(devicePath(3), h.hall.link);
            QCOMPARE(int(h.state().velocidade_com), 7);
        } else {
            QCOMPARE(c->notices.lastText(), QStringLiteral("Porta não disponivel!"));
            QCOMPARE(c->notices.shown.last().title, QStringLiteral("Erro na comunicação"));
            QVERIFY(c->isVisible());
            // A refused port stores nothing, not even the new speed: port, speed and path keep
            // their starting values.
            QCOMPARE(stored.porta, 0);
            QCOMPARE(stored.vel, 10);
            QCOMPARE(devicePath(3), defaultDevicePath(3));
            QCOMPARE(int(h.state().velocidade_com), 10);
            QVERIFY(h.pollingStaysStopped());
            // The refused screen stays open and goes on holding the polling, so it has to be left
            // before frames can flow again.
            c->Command_cancelar_Click();
        }
        const int before = h.frames();
        QTRY_VERIFY(h.frames() > before);
    }

    void okPressedDuringATickWaitsForItsEnd()
    {
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        bool pressed = false;
        bool pending = false;
        bool tickEnded = false;
        bool appliedWhenIdle = false;
        // Context object for the connection made below. Being declared after the flags, it is
        // destroyed before them, so the connection is gone while h, destroyed last, may still be
        // ticking.
        QObject tick;
        OnClose applied;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            // The probe fires on each turn of the event loop until it catches a tick with an
            // exchange on the line; pressed then keeps it from acting twice.
            if (pressed || !h.poller().inTick() || !h.program->link().busy()) return;
            pressed = true;
            // Connected only now, so tickEnded stands for the end of this very tick and not an
            // earlier one.
            connect(&h.poller(), &Poller::tickFinished, &tick, [&] { tickEnded = true; });
            Form_comunicacao* c = h.open<Form_comunicacao>();
            // The screen closes as soon as the port is reopened.
            applied.then = [&] { appliedWhenIdle = tickEnded && h.poller().lineIdle(); };
            c->installEventFilter(&applied);
            c->Command_ok_Click();
            // Read in the same callback, before the event loop can move the exchange on, so it
            // shows that OK was put off and not carried out at once.
            pending = c->okPending();
        });
        probe.start(0);
        QTRY_VERIFY(pressed);
        probe.stop();
        QVERIFY(pending);
        QTRY_VERIFY(h.find<Form_comunicacao>() == nullptr);
        QVERIFY(appliedWhenIdle); // the tick's exchanges kept their port
        const int before = h.frames();
        QTRY_VERIFY(h.frames() > before);
    }

    // A run that let the line go between tries at a device it may have left in programming
    // mode: the port is not reopened under it (at another path or rate), as the end waits too.
    void okWaitsForABracketLeftOpen()
    {
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        Form_comunicacao* c = h.open<Form_comunicacao>();
        QVERIFY(h.pollingStaysStopped());
        QObject run;
        // Stands in for a run that has released the line but not its device; the line is idle, so
        // only this mark can hold OK back.
        BracketMark mark = h.program->link().markOpenBracket(&run);
        c->Command_ok_Click();
        QVERIFY(c->okPending());
        auto* looks = c->findChild<QTimer*>(QStringLiteral("waitLine"));
        QVERIFY(looks);
        QSignalSpy looked(looks, &QTimer::timeout);
        // Three looks with OK still pending show that the screen keeps checking and keeps
        // refusing; testing right after the press would not.
        QTRY_VERIFY(looked.count() >= 3);
        QVERIFY(c->okPending());
        QCOMPARE(h.find<Form_comunicacao>(), c);
        // With the mark gone, a later look applies the settings, which closes the screen.
        mark.drop();
        QTRY_VERIFY(h.find<Form_comunicacao>() == nullptr);
        QVERIFY(h.program->link().isOpen());
    }

    void pollingStaysHeldUntilTheLastScreenCloses_data()
    {
        // c serial settings, e table-timer editor, m machine editor
        QTest::addColumn<QString>("opens");
        // Both columns list screens by letter, in order. With "ce" and "ec" the settings open
        // first and close last: the editor closes, the settings must still be open with the
        // polling held, and then the settings close.
        QTest::addColumn<QString>("closes");
        QTest::newRow("settings first, closed first") << "ce" << "ce";
        QTest::newRow("settings first, closed last") << "ce" << "ec";
        QTest::newRow("editor first, closed last") << "ec" << "ce";
        QTest::newRow("machines and tables") << "me" << "me";
    }
    void pollingStaysHeldUntilTheLastScreenCloses()
    {
        QFETCH(QString, opens);
        QFETCH(QString, closes);
        RunningHall h({1, 2}, {1});
        QVERIFY(h.start(2, 1));
        const QMap<QChar, const char*> names{{'c', Form_comunicacao::kName}, {'e', Form_contador::kName},
                                             {'m', Form_maquina::kName}};
        for (QChar s : opens) h.program->screens().show(QLatin1String(names[s]));
        // A half-typed timer serves as a witness: closing the other screen must not reset the
        // editor's mode or text.
        if (Form_contador* e = h.find<Form_contador>()) {
            e->Command_adicionar_Click();
            e->Text_nmesa->setText("7");
        }
        QVERIFY(h.pollingStaysStopped());

        for (int i = 0; i < closes.size(); ++i) {
            const QChar s = closes[i];
            if (s == 'c') h.find<Form_comunicacao>()->Command_cancelar_Click();
            else if (s == 'e') h.find<Form_contador>()->Command2_Click();
            else h.find<Form_maquina>()->close();
            // After the last screen there is no neighbour left to check, and closes[i + 1] would
            // lie past the end.
            if (i + 1 == closes.size()) break;
            // The other screen is untouched, and the polling waits for it.
            const QChar other = closes[i + 1];
            QVERIFY(isOpen(h, names[other]));
            if (other == 'e') {
                QCOMPARE(h.find<Form_contador>()->modo_edicao(), 1);
                QCOMPARE(h.find<Form_contador>()->Text_nmesa->text(), QStringLiteral("7"));
            }
            QVERIFY(h.pollingStaysStopped());
        }
        // Only now is no screen left to hold the polling, so new frames must appear.
        const int before = h.frames();
        QTRY_VERIFY(h.frames() > before);
        QCOMPARE(h.state().janela_config, qint16(janela_nenhuma));
    }

    void cashUpHoldsThePollingWhileItRuns_data()
    {
        QTest::addColumn<int>("ending"); // 0 ends, 1 refuses, 2 throws
        QTest::newRow("ends") << 0;
        QTest::newRow("refuses") << 1;
        QTest::newRow("throws") << 2;
    }
    void cashUpHoldsThePollingWhileItRuns()
    {
        QFETCH(int, ending);
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        bool heldWhileRunning = false;
        bool rereadAsked = false;
        int runs = 0;
        h.main()->onCashUp = [&]() -> QCoro::Task<> {
            // Cleared first, so a request found after the run was made during it.
            h.state().pedido_ler = false;
            try {
                std::function<QCoro::Task<bool>()> work = [&]() -> QCoro::Task<bool> {
                    ++runs;
                    // Sampled inside the work, since both conditions are undone by the time the
                    // run has ended.
                    heldWhileRunning = h.state().fecho_em_curso && !h.poller().running();
                    if (ending == 2) throw std::runtime_error("printer gone");
                    co_return ending == 0;
                };
                // An exception from the work passes through this call and is caught here, so the
                // lines after it run for all three endings.
                co_await runCashUpHeld(h.state(), h.poller(), h.program->link(), std::move(work));
            } catch (const std::runtime_error&) {
            }
            rereadAsked = h.state().pedido_ler;
        };
        h.state().pedido_fecho = true;
        QTRY_COMPARE(runs, 1);
        QVERIFY(heldWhileRunning);
        // Two more ticks with runs still at 1 show that the request was used up, not served again
        // at each tick.
        QVERIFY(h.waitTicks(2));
        QCOMPARE(runs, 1);
        QVERIFY(!h.state().fecho_em_curso);
        QVERIFY(h.poller().running());
        QVERIFY(!h.poller().held());
        // The installation is read again after a cash-up that ended or threw, but not after one
        // that refused (ending 1, where the work returns false).
        QCOMPARE(rereadAsked, ending != 1);
    }

    void messageRequestGivesThePollingBack_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("send");
        QTest::newRow("send fails") << int(FakeMessages::Fails) << true;
        QTest::newRow("send never ends") << int(FakeMessages::NeverEnds) << true;
        QTest::newRow("send throws") << int(FakeMessages::Throws) << true;
        QTest::newRow("read never ends") << int(FakeMessages::NeverEnds) << false;
        QTest::newRow("send ends well") << int(FakeMessages::EndsLater) << true;
    }
    void messageRequestGivesThePollingBack()
    {
        QFETCH(int, ending);
        QFETCH(bool, send);
        RunningHall h({1, 2}, {});
        QVERIFY(h.start(2));
        QPointer<FakeMessages> fake;
        // Registered under the real screen's name, so the message request finds the fake in its
        // place.
        h.program->screens().add(QStringLiteral("Form_mensagens"), [&fake, ending] {
            fake = new FakeMessages(FakeMessages::Ending(ending));
            return fake.data();
        });
        // Only an open screen is served: a closed one is not loaded again by the polling.
        QVERIFY(h.program->screens().get(QStringLiteral("Form_mensagens")));
        (send ? h.state().pedido_envio_mensagens : h.state().pedido_leitura_mensagens) = true;
        QTRY_VERIFY(fake && fake->started == 1);
        // The fake has started but may not have ended; these ticks can only come once the polling
        // has been given back, even for a run that never reports.
        QVERIFY(h.waitTicks(3));
        QCOMPARE(fake->started, 1); // served once, not at every tick
        QVERIFY(!h.state().pedido_envio_mensagens && !h.state().pedido_leitura_mensagens);
        QVERIFY(h.poller().running());
        const bool toldOperator = h.main()->shownMessages.contains(send ? QStringLiteral("O envio das mensagens não terminou!")
                                                                        : QStringLiteral("A leitura das mensagens não terminou!"));
        // The operator is told only when the bound runs out; a run that fails or throws does not
        // show this message.
        QCOMPARE(toldOperator, ending == FakeMessages::NeverEnds);
        QCOMPARE(fake->stopped, ending == FakeMessages::NeverEnds ? 1 : 0); // a run past its bound is stopped
    }
};

QTEST_MAIN(TestInstallLink)
#include "test_install_link.moc"
