#include "link/frame.h"
#include "main/sound.h"
#include "sim/table_timer.h"
#include "tariffs/form_programa_tarifas.h"
#include "tile_fixture.h"
#include "support/program_fixture.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>

using namespace zozi;
using namespace zozi::testing;

namespace {

struct Write {
    QString address;
    int reg;
    int count;
    QString data;
    QObject* lineOwner; // who held the line when it went out
};

// The serial line as the screen sees it: a real arbiter for the line; every write is noted;
// fail() decides the answer (true: the timer does not answer) and may throw.
struct FakeLine {
    explicit FakeLine(SharedState& s) : arbiter(s) {}
    QList<Write> writes;
    Link arbiter;
    std::function<bool(const Write&)> fail = [](const Write&) { return false; };
    bool refuse = false; // a failed write is answered, but wrongly

    TariffLine line()
    {
        TariffLine l;
        l.tomar = [this](QObject* owner) -> QCoro::Task<LineLease> { co_return co_await arbiter.acquire(owner); };
        l.escrever = [this](QString a, std::uint8_t, std::uint8_t reg, std::uint8_t count,
                            std::string d) -> QCoro::Task<timerprog::Answer> {
            writes << Write{a, reg, count, QString::fromStdString(d), arbiter.lineOwner()};
            if (!fail(writes.last())) co_return timerprog::Answer::Accepted;
            co_return refuse ? timerprog::Answer::Refused : timerprog::Answer::Silent;
        };
        l.marcar = [this](QObject* owner) { return arbiter.markOpenBracket(owner); };
        l.parando = [this] { return arbiter.windingDown(); };
        return l;
    }
    // Takes the line as another user would, for as long as the lease lives.
    LineLease take(QObject* owner)
    {
        Link::Turn turn = arbiter.acquire(owner);
        if (!turn.await_ready()) return {};
        return turn.await_resume();
    }
    QList<int> regs(const QString& address) const
    {
        QList<int> out;
        for (const Write& w : writes)
            if (w.address == address) out << w.reg;
        return out;
    }
};

QString address(int n) { return QStringLiteral("A%1").arg(n, 6, 10, QLatin1Char('0')); }

QString pricePayload(int cents)
{
    return QString::fromStdString(frame::encodeByte(std::uint8_t(cents & 0xFF)) + frame::encodeByte(std::uint8_t(cents >> 8)))
           + QString(8, '0');
}

const QList<int> kFullSet{186, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 186};

} // namespace

class TestTileProgramaTarifas : public QObject {
    Q_OBJECT
    std::unique_ptr<DataFolder> folder;
    SharedState state;
    std::unique_ptr<FakeLine> fakePtr;
    FakeLine& fake() { return *fakePtr; }
    QStringList messages;

    Form_programa_tarifas* open()
    {
        auto* f = new Form_programa_tarifas(state, 1, fake().line());
        f->avisar = [this](const QString&, const QString& text) { messages << text; };
        f->Form_Load();
        return f;
    }
    bool stored(int n)
    {
        return scalar(db::kTarifas, "SELECT tarifa_esp_activa FROM lista_contadores WHERE CONTADOR=?", {n}).toInt() != 0;
    }
    static bool gone(QPointer<Form_programa_tarifas>& f)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f.isNull();
    }

private slots:
    void init()
    {
        folder = std::make_unique<DataFolder>();
        state = SharedState{};
        for (int n = 1; n <= 48; ++n) {
            state.mesas[n - 1].numero = QString::number(n);
            state.mesas[n - 1].endereco = address(n);
            state.mesas[n - 1].activo = true;
        }
        fakePtr = std::make_unique<FakeLine>(state);
        messages.clear();
    }
    void cleanup()
    {
        fakePtr.reset();
        folder.reset();
    }

    void programsEachRequestedTableAndCloses()
    {
        state.programar_tarifa_especial[3] = true;
        state.programar_tarifa_normal[7] = true;
        state.tarifa_esp_activa_mesa[7] = true;
        execSql(db::kTarifas, "UPDATE lista_contadores SET tarifa_esp_activa=1 WHERE CONTADOR=7");
        state.programar_tarifa_especial[48] = true;
        execSql(db::kTarifas, "UPDATE lista_contadores SET tarifa_esp1='1,50', tarifa_esp10=65535 WHERE CONTADOR=3");

        QPointer<Form_programa_tarifas> f = open();
        f->Timer_tarifa_especial_Timer();

        QCOMPARE(fake().regs(address(3)), kFullSet);
        QCOMPARE(fake().regs(address(7)), kFullSet);
        QCOMPARE(fake().regs(address(48)), kFullSet);
        QCOMPARE(fake().writes.size(), 36);
        // Table 3 first, then 7, then 48; each set inside its programming-mode bracket.
        QCOMPARE(fake().writes[0].data, QStringLiteral("100000000000"));
        QCOMPARE(fake().writes[1].data, QStringLiteral("690000000000"));   // 1,50 €
        QCOMPARE(fake().writes[1].count, 2);
        QCOMPARE(fake().writes[10].data, pricePayload(65535));
        QCOMPARE(fake().writes[11].data, QStringLiteral("00FF00000000"));  // closing keeps price 10's high byte
        QCOMPARE(fake().writes[12].address, address(7));
        QCOMPARE(fake().writes[13].data, pricePayload(500));               // shipped normal price 1 of table 7
        // Every frame of a bracket goes out with the line taken by the screen.
        for (const Write& w : std::as_const(fake().writes)) QCOMPARE(w.lineOwner, static_cast<QObject*>(f.data()));

        QVERIFY(!state.programar_tarifa_especial[3] && !state.programar_tarifa_normal[7]
                && !state.programar_tarifa_especial[48]);
        QVERIFY(state.tarifa_esp_activa_mesa[3] && !state.tarifa_esp_activa_mesa[7] && state.tarifa_esp_activa_mesa[48]);
        QVERIFY(stored(3) && !stored(7) && stored(48));
        QVERIFY(!fake().arbiter.lineTaken());
        QVERIFY(messages.isEmpty());
        QVERIFY(gone(f));
    }

    void failedTableStaysPendingAndIsTriedAgain()
    {
        state.programar_tarifa_especial[3] = true;
        state.programar_tarifa_especial[7] = true;
        bool timerAnswers = false;
        int openingRefusals = 0;
        fake().fail = [&](const Write& w) {
            if (w.address == address(7) && w.reg == 186 && w.data.startsWith('1') && openingRefusals < 2) {
                ++openingRefusals;   // the bracket is tried again until accepted
                return true;
            }
            return w.address == address(3) && w.reg == 8 && !timerAnswers;
        };
        QPointer<Form_programa_tarifas> f = open();
        f->Timer_tarifa_especial_Timer();
        QTRY_VERIFY(!f->passando());

        // Prices 1 and 2 went in, price 3 failed, the bracket stays open; table 7 was served all the same.
        QCOMPARE(fake().regs(address(3)), (QList<int>{186, 4, 6, 8}));
        QCOMPARE(fake().regs(address(7)), (QList<int>{186, 186, 186, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 186}));
        QVERIFY(state.programar_tarifa_especial[3]);
        QVERIFY(!state.tarifa_esp_activa_mesa[3] && !stored(3));
        QVERIFY(state.tarifa_esp_activa_mesa[7] && stored(7));
        QCOMPARE(messages, QStringList{"Error while programming"});
        QVERIFY(f->Timer_tarifa_especial.isActive());   // the retry is armed
        QVERIFY(!gone(f));

        // Still failing: not told again.
        f->Timer_tarifa_especial_Timer();
        QTRY_VERIFY(!f->passando());
        QCOMPARE(messages.size(), 1);

        timerAnswers = true;
        fake().writes.clear();
        f->Timer_tarifa_especial_Timer();
        QTRY_VERIFY(gone(f));
        QCOMPARE(fake().regs(address(3)), kFullSet);
        QVERIFY(!state.programar_tarifa_especial[3]);
        QVERIFY(state.tarifa_esp_activa_mesa[3] && stored(3));
        QCOMPARE(messages.size(), 1);
        QVERIFY(!fake().arbiter.lineTaken());
        QVERIFY(gone(f));
    }

    void pricesThatCannotBeSentAreNotStarted()
    {
        state.programar_tarifa_especial[5] = true;
        execSql(db::kTarifas, "UPDATE lista_contadores SET tarifa_esp4='abc' WHERE CONTADOR=5");
        QPointer<Form_programa_tarifas> f = open();
        f->Timer_tarifa_especial_Timer();
        QVERIFY(fake().writes.isEmpty());
        QVERIFY(!state.programar_tarifa_especial[5]);
        QVERIFY(!state.tarifa_esp_activa_mesa[5] && !stored(5));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith("Error while programming"));
        QVERIFY(gone(f));
    }

    void waitsUntilTheLineIsFree()
    {
        state.programar_tarifa_normal[12] = true;
        QObject other;
        LineLease taken = fake().take(&other);
        QVERIFY(taken.held());
        QPointer<Form_programa_tarifas> f = open();
        f->Timer_tarifa_especial_Timer();
        QCOMPARE(fake().arbiter.waitingForLine(), 1);
        QVERIFY(fake().writes.isEmpty());

        taken.give();
        QTRY_COMPARE(fake().regs(address(12)), kFullSet);
        QTRY_VERIFY(gone(f));
        QVERIFY(!fake().arbiter.lineTaken());
    }

    // Between two tries at opening a timer's bracket, the line goes to the next user only when
    // the timer did not answer: one that answered wrongly may be in programming mode already.
    void lineBetweenOpeningTries_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("otherGetsIn");
        QTest::newRow("no answer") << false << true;
        QTest::newRow("wrong answer") << true << false;
    }
    void lineBetweenOpeningTries()
    {
        QFETCH(bool, refused);
        QFETCH(bool, otherGetsIn);
        state.programar_tarifa_especial[4] = true;
        fake().refuse = refused;
        QObject other;
        bool otherHadIt = false;
        bool otherFirst = false;
        int openings = 0;
        std::function<QCoro::Task<>()> otherUser = [&]() -> QCoro::Task<> {
            LineLease l = co_await fake().arbiter.acquire(&other);
            otherHadIt = true;
        };
        fake().fail = [&](const Write& w) {
            if (w.reg != 186 || !w.data.startsWith('1')) return false;
            if (++openings == 1) {
                otherUser();   // asks for the line while the first try is out
                return true;
            }
            otherFirst = otherHadIt;
            return false;
        };
        QPointer<Form_programa_tarifas> f = open();
        f->Timer_tarifa_especial_Timer();
        QTRY_VERIFY(gone(f));
        QCOMPARE(openings, 2);
        QCOMPARE(otherFirst, otherGetsIn);
        QCOMPARE(fake().regs(address(4)), (QList<int>{186, 186, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 186}));
        QTRY_VERIFY(otherHadIt);
        QVERIFY(!fake().arbiter.lineTaken());
    }

    // Whatever a write throws, the pass ends: the line goes back, the request stays pending and
    // is tried again.
    void aPassThatThrowsGivesTheLineBack()
    {
        state.programar_tarifa_especial[3] = true;
        state.programar_tarifa_especial[7] = true;
        bool throws = true;
        fake().fail = [&](const Write& w) -> bool {
            if (throws && w.address == address(3) && w.reg == 8) throw std::runtime_error("port gone");
            return false;
        };
        QPointer<Form_programa_tarifas> f = open();
        QSignalSpy ended(f.data(), &Form_programa_tarifas::passEnded);
        f->Timer_tarifa_especial_Timer();
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(!f->passando());
        QVERIFY(!fake().arbiter.lineTaken());
        QVERIFY(state.programar_tarifa_especial[3] && state.programar_tarifa_especial[7]);
        QCOMPARE(messages, QStringList{"Error while programming"});
        QVERIFY(f->Timer_tarifa_especial.isActive());

        throws = false;
        fake().writes.clear();
        f->Timer_tarifa_especial_Timer();
        QTRY_VERIFY(gone(f));
        QCOMPARE(fake().regs(address(3)), kFullSet);
        QCOMPARE(fake().regs(address(7)), kFullSet);
        QVERIFY(!fake().arbiter.lineTaken());
    }

    // Against the running program: a flagged timer that never answers lets the polling run
    // between every two of its tries, the closing write after its last opening included, and
    // once the polling has switched it off it is not tried.
    void aDeadTimerDoesNotStopThePolling()
    {
        ProgramRun run({1, 2, 3}, {});
        QVERIFY(run.start(3, 0));
        run.program->link().timing().afterWaitMs = 0;
        run.program->link().timing().replyTimeoutMs = 100;
        QVERIFY(run.ticks(2));
        Poller& poller = run.main().poller();
        const QString dead = addressOf(sim::Simulator::tableTimerSerial(2));
        registo_mesa* m = nullptr;
        for (registo_mesa& r : run.state().mesas)
            if (r.endereco == dead) m = &r;
        QVERIFY(m && m->activo);
        QVERIFY(run.hall.sim.setFault(sim::Simulator::tableTimerSerial(2), {sim::FaultKind::Silent, -1}));

        struct Try {
            quint64 ticks;
            bool held;
            bool activo;
            bool opening;
        };
        QList<Try> tries;
        connect(&run.program->link(), &Link::frameSent, this, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            if (r && QString::fromStdString(r->address) == dead && r->command == 2 && r->p2 == 186)
                tries << Try{poller.ticks(), poller.held(), m->activo, r->payload[0] != 0};
        });
        run.state().programar_tarifa_especial[2] = true;
        run.main().openProgramaTarifas();
        auto* f = run.main().findChild<Form_programa_tarifas*>();
        QVERIFY(f);
        f->setRetryMs(50);
        qsizetype firstPass = -1;
        int endedSwitchedOff = 0;
        connect(f, &Form_programa_tarifas::passEnded, this, [&] {
            if (firstPass < 0) firstPass = tries.size();
            if (!m->activo) ++endedSwitchedOff;
        });

        QTRY_VERIFY_WITH_TIMEOUT(firstPass >= 0, 30000);
        QCOMPARE(firstPass, qsizetype(Form_programa_tarifas::kTentativasModo + 1));
        for (qsizetype i = 0; i < firstPass; ++i) {
            QCOMPARE(tries[i].opening, i < firstPass - 1);
            QVERIFY2(!tries[i].held, qPrintable(QStringLiteral("try %1").arg(i + 1)));
            // A tick has taken the line since the try before.
            if (i > 0) QVERIFY2(tries[i].ticks > tries[i - 1].ticks, qPrintable(QStringLiteral("try %1").arg(i + 1)));
        }

        // Switched off, as the polling leaves a timer past its timeouts until the installation
        // is read again.
        m->activo = false;
        // A pass that began after it: one the switch cut short ends first.
        QTRY_VERIFY_WITH_TIMEOUT(endedSwitchedOff >= 2, 30000);
        for (const Try& t : std::as_const(tries)) QVERIFY(t.activo);
        QVERIFY(run.state().programar_tarifa_especial[2]);
        QVERIFY(run.ticks(1));
    }

    // A timer that takes the opening but whose replies are all lost may be in programming mode:
    // the pass does not leave it so, whether it gives the timer up at its bound or because the
    // program ends in the pause between two openings; the end waits for the closing write.
    void aTimerWhoseRepliesAreLostIsNotLeftInProgramming_data()
    {
        QTest::addColumn<bool>("endInPause");
        QTest::newRow("tries used up") << false;
        QTest::newRow("the end asked for between two openings") << true;
    }
    void aTimerWhoseRepliesAreLostIsNotLeftInProgramming()
    {
        QFETCH(bool, endInPause);
        ProgramRun run({1, 2, 3}, {});
        QVERIFY(run.start(3, 0));
        Link& link = run.program->link();
        link.timing().afterWaitMs = 0;
        const QString sn = sim::Simulator::tableTimerSerial(2);
        run.shortTimeoutFor(sn, 100);
        QVERIFY(run.ticks(2));
        auto mode = [&] {
            return int(run.hall.sim.readMemory(sn, sim::MemorySpace::Registers, sim::timer_reg::kProgramming, 1).value()[0]);
        };
        QCOMPARE(mode(), 0);
        // Every request takes effect; not a character of its reply comes back.
        QVERIFY(run.hall.sim.setFault(sn, {sim::FaultKind::Short, -1, 0, 0}));

        const QString dead = addressOf(sn);
        QObject context;
        QString modeWrites; // '1' an opening, '0' a closing
        bool endAsked = false;
        connect(&link, &Link::frameSent, &context, [&](const QByteArray& fr) {
            const auto r = frame::parseRequest(fr.toStdString());
            if (r && QString::fromStdString(r->address) == dead && r->command == 2 && r->p2 == 186)
                modeWrites += r->payload[0] ? QLatin1Char('1') : QLatin1Char('0');
        });
        // Right after the first opening's exchange: the pass is then in its pause, the line let go.
        connect(&link, &Link::exchangeEnded, &context, [&] {
            if (!endInPause || endAsked || modeWrites != QStringLiteral("1")) return;
            endAsked = true;
            run.main().Label4_Click();
        }, Qt::QueuedConnection);
        int modeAtEnd = -1;
        connect(&run.main(), &Form_contadores::programEnded, &context, [&] { modeAtEnd = mode(); });

        if (endInPause) {
            // No tick fills the pause: the line is free in it.
            run.main().poller().hold(QStringLiteral("test"));
            QTRY_VERIFY(!run.main().poller().inTick());
        }
        run.state().programar_tarifa_especial[2] = true;
        run.main().openProgramaTarifas();
        auto* f = run.main().findChild<Form_programa_tarifas*>();
        QVERIFY(f);
        QSignalSpy ended(f, &Form_programa_tarifas::passEnded);
        if (endInPause) {
            QTRY_VERIFY_WITH_TIMEOUT(!run.main().isVisible(), 30000);
            QVERIFY(endAsked);
            QVERIFY(!link.isOpen());
            QCOMPARE(modeAtEnd, 0);
            // The opening it was at, then only the closing.
            QCOMPARE(modeWrites, QStringLiteral("10"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 1, 30000);
            QCOMPARE(mode(), 0);
            QCOMPARE(modeWrites, QString(Form_programa_tarifas::kTentativasModo, QLatin1Char('1')) + QLatin1Char('0'));
            QVERIFY(run.state().programar_tarifa_especial[2]);
            QVERIFY(run.main().poller().running());
        }
    }

    // From the tile's button to the stored switch and back to the tile.
    void specialPriceFromTheTile()
    {
        Sound::Recorder sounds;
        MainContext ctx(state);
        FakeServices services;
        ctx.services = &services;
        ctx.usa_dupla_tarifa = true;
        for (int i = 0; i < 48; ++i) state.mesas[i].jogo_pago = true;
        QPointer<Form_programa_tarifas> f;
        services.aoAbrirTarifas = [&] {
            if (!f) f = open();
            f->Timer_tarifa_especial_Timer();
        };
        Tile tile(ctx, 9);
        tile.modo_de_jogo(0);
        tile.Command_preco_esp_Click();
        QCOMPARE(fake().regs(address(9)), kFullSet);
        QVERIFY(state.tarifa_esp_activa_mesa[9] && stored(9));
        tile.modo_de_jogo(1);
        QCOMPARE(tile.Cor(), QStringLiteral("49344"));

        // The game ends: its first prompt tick asks for the normal prices back.
        tile.Actualizar(900);
        tile.modo_de_jogo(0);
        fake().writes.clear();
        tile.Timer_euro_Timer();
        QCOMPARE(fake().regs(address(9)), kFullSet);
        QCOMPARE(fake().writes[1].data, pricePayload(500));
        QVERIFY(!state.tarifa_esp_activa_mesa[9] && !stored(9));
        ctx.services = nullptr;
    }
};

QTEST_MAIN(TestTileProgramaTarifas)
#include "test_tile_programa_tarifas.moc"
