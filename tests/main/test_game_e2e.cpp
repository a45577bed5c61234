// Whole games on the real program against the simulated hall, as the operator at the counter
// plays them: the amounts are metered by the simulated timer under its own prices.
#include "support/checked.h"
#include "common/vbcolor.h"
#include "main/form_aviso.h"
#include "main/sound.h"
#include "main/tile_fixture.h"
#include "sim/table_timer.h"
#include "support/program_fixture.h"
#include "tariffs/form_programa_tarifas.h"

using namespace zozi;
using namespace zozi::testing;

namespace {

// Thursday evening: the timer charges its fifth weekday price (20:00-24:00).
const QDateTime kClock(QDate(2026, 12, 17), QTime(21, 0));
// Prices are numbered from 1: timerPrice() takes the 5 as it is, while in the lists of ten it is
// element 4.
constexpr int kEveningPrice = 5;

// The values captionColour() is compared with, red in the low byte: 0x0000FF is red, 0x00C0C0 a
// dark yellow, 0x00C000 a green.
constexpr quint32 kCaptionPlaying = 0x0000FF;
constexpr quint32 kCaptionSpecial = 0x00C0C0;
constexpr quint32 kCaptionStopped = 0x00C000;

// Stops the test function when a helper failed.

struct Settings {
    // The tests fill this by position, so the order is part of its use: {"PT", true, false} is
    // Portuguese, with printer, without double tariff.
    QString idioma = QStringLiteral("PT");
    bool printer = false;
    bool doubleTariff = false;
};

// The program on a fresh data folder with table 1 (timer, display, light) in the simulated hall.
class Hall {
public:
    // Members are destroyed in reverse order: the program in run goes first, while the sound
    // recorder and the PDF folder still exist.
    Sound::Recorder sounds;
    QTemporaryDir pdfs;
    ProgramRun run{{1}, {}};
    const QString timer = sim::Simulator::tableTimerSerial(1);
    const QString display = sim::Simulator::tableDisplaySerial(1);
    const QString light = sim::Simulator::tableLightSerial(1);

    bool start(const Settings& s = {})
    {
        // The settings are written into user1 after the databases are prepared and before the
        // program starts, so it starts with them already stored.
        QDir::setCurrent(run.data.path());
        if (!prepareDatabases().isEmpty()) return false;
        db::Db(QString::fromLatin1(db::kConfig))
            .exec(QStringLiteral("UPDATE user1 SET idioma=?, epsontm220=?, dupla_tarifa=?"),
                  {s.idioma, int(s.printer), int(s.doubleTariff)});
        // Time in the hall moves only when a test says so.
        sim().freezeClock(true);
        // The callback gives the poller its fixed clock inside start(), ahead of the two ticks
        // below in which the hall's clocks are set. Thursday 21:00 is what makes the fifth price
        // apply.
        if (!run.start(1, 0, [](Program& p) { p.mainScreen()->poller().setClock([] { return kClock; }); }))
            return false;
        run.program->link().timing().afterWaitMs = 0;
        // Receipts become PDF files in this folder, where printed() lists them and the tests read
        // their text.
        run.main().receiptPrinter().usePdfFolder(pdfs.path());
        return run.ticks(2); // clocks set, lamps read
    }

    sim::Simulator& sim() { return run.hall.sim; }
    SharedState& state() { return run.state(); }
    UserControl1& tile() { return *run.main().Mesa(0); }
    template <typename T = QWidget>
    T* part(const char* name) { return tile().findChild<T*>(QString::fromLatin1(name)); }
    QPushButton* pay() { return part<QPushButton>("Command_pagar"); }
    QLabel* caption() { return part<QLabel>("Label_mesa"); }
    // The tile keeps its colour as decimal text; as a number it can be compared with the caption
    // constants.
    quint32 captionColour() { return tile().Cor().toUInt(); }
    bool timerRunning(const char* name) { return tile().findChild<QTimer*>(QString::fromLatin1(name))->isActive(); }

    std::vector<std::uint8_t> registers(const QString& device, int first, int count)
    {
        // A failed read gives an empty list, which then fails the comparison with the bytes
        // expected.
        return sim().readMemory(device, sim::MemorySpace::Registers, first, count).value_or(std::vector<std::uint8_t>{});
    }
    int timerPrice(int n)
    {
        const auto b = registers(timer, sim::timer_reg::price(n), 2);
        // Two bytes, low one first: 0x2C, 0x01 is 44 + 256 = 300. A failed read gives -1, which no
        // pair of bytes can produce.
        return b.size() == 2 ? b[0] | b[1] << 8 : -1;
    }
    std::vector<int> timerPrices()
    {
        std::vector<int> out;
        for (int n = 1; n <= 10; ++n) out.push_back(timerPrice(n));
        return out;
    }
    // The ten stored prices of table 1: "tarifa" or "tarifa_esp".
    std::vector<int> storedPrices(const QString& field)
    {
        // The columns are named by field and number, tarifa1 to tarifa10 or tarifa_esp1 to
        // tarifa_esp10. The order is that of timerPrices(), so the two lists can be compared
        // directly.
        std::vector<int> out;
        for (int n = 1; n <= 10; ++n)
            out.push_back(scalar(db::kTarifas, QStringLiteral("SELECT %1%2 FROM lista_contadores WHERE CONTADOR=1")
                                                   .arg(field).arg(n)).toInt());
        return out;
    }

    // The amount as the tile's digit pictures show it, "5,55".
    QString shownAmount()
    {
        // Hidden leading pictures are left out and the comma follows the third one: with the first
        // two hidden, 5, 5, 5 reads "5,55". isHidden() looks at the picture's own state, whether
        // or not the window is up.
        QString s;
        for (const char* name : {"Picture1", "Picture2", "Picture3", "Picture4", "Picture5"}) {
            auto* p = part<QLabel>(name);
            if (!p->isHidden()) s += QString::number(p->property("digito").toInt());
            if (qstrcmp(name, "Picture3") == 0) s += QLatin1Char(',');
        }
        return s;
    }

    // This and the next two read the databases, not the program's memory, so they show what was
    // really stored. The amount is in cents.
    int received() { return scalar(db::kComunicacao, QStringLiteral("SELECT valor FROM Tbrecebido")).toInt(); }
    int lastReceipt() { return scalar(db::kConfig, QStringLiteral("SELECT num_talao FROM user1")).toInt(); }
    int receiptsStored() { return scalar(db::kTaloes, QStringLiteral("SELECT count(*) FROM historico")).toInt(); }
    QStringList printed() { return QDir(pdfs.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }
};

// A game on table 1 runs for `minutes` of hall time; *cents is what the timer's own price makes of it.
void meter(Hall& h, int minutes, qint32* cents)
{
    // The price is per hour and the division drops the fraction: at 555, 37 minutes give 20535 /
    // 60 = 342 cents. It is read from the timer itself, so it follows whichever tariff was last
    // programmed.
    const qint32 expected = h.timerPrice(kEveningPrice) * minutes / 60;
    // Also catches a failed read: -1 * 37 / 60 is 0.
    QVERIFY(expected > 0);
    QVERIFY(h.sim().startGame(h.timer));
    // The program has to notice the game before hall time moves, because the clock is frozen and
    // the whole game then passes in one jump: 37 minutes are 2,220,000 ms.
    QTRY_COMPARE(int(h.state().mesas[0].estado_jogo), 1);
    h.sim().advance(qint64(minutes) * 60'000);
    QTRY_COMPARE(h.tile().valor_ant, expected);
    *cents = expected;
}

// The game ends with its amount due: the pay prompt comes up.
void stop(Hall& h)
{
    QVERIFY(h.sim().stopGame(h.timer));
    QTRY_VERIFY(!h.pay()->isHidden());
    // Being shown is not enough: an alarm leaves this same button disabled.
    QVERIFY(h.pay()->isEnabled());
}

// Sends mouse events to the widget itself, so labels and pictures can be clicked like buttons.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The advertising text as the table display keeps it: length, then the characters.
std::vector<std::uint8_t> messageBlock(const QString& advert)
{
    // The nine blanks at the end count in the length: a text of 3 characters gives the byte 12 and
    // then 12 characters. Latin-1 keeps one byte per character, and the length has to fit in one
    // byte.
    const QByteArray text = (advert + QString(9, QLatin1Char(' '))).toLatin1();
    std::vector<std::uint8_t> b{std::uint8_t(text.size())};
    for (char c : text) b.push_back(std::uint8_t(c));
    return b;
}

// "5,55" for 555 cents.
QString amountText(qint32 cents)
{
    // The cents are padded to two digits: 1205 gives "12,05".
    return QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Each test starts its own Hall, usually plays a game with meter() and stop(), and follows the one
// amount through the tile, the device registers, the databases and the printed receipts. Waiting
// checks run the event loop, which lets the poller tick; plain ones are for what must already be
// true at that point. Helpers are called through CHECKED, so a failure inside them ends the test
// too.
class TestGameE2e : public QObject {
    Q_OBJECT
private slots:
    void gameOnTheTileAndThePaymentPrompt_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<QString>("payCaption");
        QTest::newRow("pt") << "PT" << "Efectue Pagamento";
        QTest::newRow("en") << "EN" << "Make Payment";
        // The design caption begins with 93 blanks, and they are part of the text compared.
        QTest::newRow("es keeps the design caption") << "ES" << QString(93, ' ') + "Efectuar Pagamento";
    }
    void gameOnTheTileAndThePaymentPrompt()
    {
        QFETCH(QString, idioma);
        QFETCH(QString, payCaption);
        Hall h;
        QVERIFY(h.start({idioma, false, false}));
        // The lamp is off beforehand, so the 1 expected later comes from the game.
        QCOMPARE(h.registers(h.light, 0, 1), std::vector<std::uint8_t>{0});

        qint32 cents = 0;
        CHECKED(meter(h, 37, &cents));
        QCOMPARE(h.shownAmount(), amountText(cents));
        QCOMPARE(h.captionColour(), kCaptionPlaying);
        QCOMPARE(h.part("z")->property("imagem").toString(), QStringLiteral("imagens/bilhar_activo.jpg"));
        QCOMPARE(background(h.run.main().Command_mesa(0)), kBgrRed);
        QTRY_COMPARE(h.registers(h.light, 0, 1), std::vector<std::uint8_t>{1});
        // Register 4 is the display's mode, followed by the amount with its low byte first: 342
        // cents would be 0, 0x56, 0x01.
        QTRY_COMPARE(h.registers(h.display, 4, 3),
                     (std::vector<std::uint8_t>{0, std::uint8_t(cents & 0xFF), std::uint8_t(cents >> 8)}));
        QVERIFY(h.sounds.played().isEmpty());

        CHECKED(stop(h));
        QCOMPARE(h.pay()->text(), payCaption);
        QCOMPARE(h.captionColour(), kCaptionStopped);
        QVERIFY(h.part("z")->isHidden());
        // The euro pictures take turns on the button.
        QTRY_COMPARE(h.pay()->property("imagem").toString(), QStringLiteral("imagens/euro2.bmp"));
        QTRY_COMPARE(h.pay()->property("imagem").toString(), QStringLiteral("imagens/euro1.bmp"));
        // Both pictures have had their turn by now, yet the sound was played just once.
        QCOMPARE(h.sounds.played(), QStringList{"euro"});
        QCOMPARE(h.shownAmount(), amountText(cents));
        QTRY_COMPARE(h.registers(h.light, 0, 1), std::vector<std::uint8_t>{0});
        QTRY_COMPARE(h.registers(h.display, 4, 1), std::vector<std::uint8_t>{3});
        // The end of a game books nothing; the money counts as received only with the payment.
        QCOMPARE(h.received(), 0);
    }

    void twoPaymentsInARow_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::newRow("receipt printer") << true;
        QTest::newRow("no receipt printer") << false;
    }
    void twoPaymentsInARow()
    {
        QFETCH(bool, printer);
        Hall h;
        QVERIFY(h.start({"PT", printer, false}));
        const auto advert = messageBlock(h.state().mensagem_publicitaria);
        qint32 total = 0;
        // Two lengths give two amounts, so the second payment cannot pass on the figures of the
        // first.
        for (const int minutes : {37, 20}) {
            qint32 cents = 0;
            CHECKED(meter(h, minutes, &cents));
            CHECKED(stop(h));
            // The stop's own display work is done; then the display is scribbled over, so that
            // what it shows after the payment can only come from the payment.
            QTRY_VERIFY(h.state().modo_display_enviado[0]);
            QVERIFY(h.sim().writeMemory(h.display, sim::MemorySpace::Registers, 4, std::vector<std::uint8_t>{9, 9, 9}));
            QVERIFY(h.sim().writeMemory(h.display, sim::MemorySpace::Registers, 93, std::vector<std::uint8_t>(80, 0)));
            // From here the log holds this payment's traffic only, which the counts below rely on.
            h.sim().clearLog();

            click(h.pay()); // returns at once: the receipt and the pause run on their own
            // No waiting here: the button has to be gone as soon as the click returns.
            QVERIFY(h.pay()->isHidden());
            QTRY_VERIFY(h.state().pagamento_enviado[0]);
            // Three more ticks, in which a payment sent twice would show up in the counts.
            QVERIFY(h.run.ticks(3));
            total += cents;

            const QStringList t = h.run.traffic();
            QCOMPARE(t.count("A:2/186"), 1);
            QCOMPARE(t.count("A:2/185"), 1);
            QCOMPARE(t.count("A:2/37"), 1);
            // indexOf() gives -1 for a missing entry, which would pass as the earlier one; the
            // counts above rule that out.
            QVERIFY(t.indexOf("A:2/186") < t.indexOf("A:2/185"));
            QVERIFY(t.indexOf("A:2/185") < t.indexOf("A:2/37"));
            QCOMPARE(h.registers(h.timer, 185, 1), std::vector<std::uint8_t>{1});
            // The payment leaves 1 in register 185 and clears registers 37 to 39.
            QCOMPARE(h.registers(h.timer, 37, 3), (std::vector<std::uint8_t>{0, 0, 0}));
            // Both the database and the shared state keep a running sum, so after the second game
            // they hold the two amounts together.
            QCOMPARE(h.received(), total);
            QCOMPARE(h.state().total_recebido, total);
            QCOMPARE(h.shownAmount(), QStringLiteral("0,00"));

            // The display is back on the advertising text, in mode 0.
            QTRY_COMPARE(h.registers(h.display, 4, 3), (std::vector<std::uint8_t>{0, 0, 0}));
            QTRY_COMPARE(h.registers(h.display, 93, int(advert.size())), advert);
            // t was copied before the two waits above, so this counts what was sent up to the
            // third tick.
            QCOMPARE(t.count("D:2/171"), 1);

            if (printer) {
                const int number = h.lastReceipt();
                // The data folder is new, so the last number given equals the number of receipts
                // stored.
                QCOMPARE(number, h.receiptsStored());
                // The history keeps the total as text, "3,42", not as cents.
                QCOMPARE(scalar(db::kTaloes, "SELECT total FROM historico WHERE numero=?", {number}).toString(),
                         amountText(cents));
                QTRY_VERIFY(QFile::exists(h.pdfs.filePath(QStringLiteral("talao-%1.pdf").arg(number))));
                // The file may exist before it is completely written; until then no lines are read
                // from it.
                QTRY_VERIFY(!pdfLines(h.pdfs.filePath(QStringLiteral("talao-%1.pdf").arg(number))).isEmpty());
                const QStringList lines = pdfLines(h.pdfs.filePath(QStringLiteral("talao-%1.pdf").arg(number)));
                QVERIFY2(lines.contains("Bilhar" + QString(29, '.') + " " + amountText(cents) + " €"),
                         qPrintable(lines.join('\n')));
                // The $ ties the number to the end of the line, so receipt 1 is not found in "Nº
                // 12".
                QVERIFY(!lines.filter(QRegularExpression(QStringLiteral(" Talão Nº %1$").arg(number))).isEmpty());
            }
        }
        if (printer) {
            QCOMPARE(h.lastReceipt(), 2); // numbered one after the other
            QCOMPARE(h.printed(), (QStringList{"talao-1.pdf", "talao-2.pdf"}));
        } else {
            // Without a printer no number is used up, nothing goes into the history and no PDF
            // appears, though the loop has checked that the money was booked all the same.
            QCOMPARE(h.lastReceipt(), 0);
            QCOMPARE(h.receiptsStored(), 0);
            QVERIFY(h.printed().isEmpty());
        }
    }

    void doubleClickPaysOnce()
    {
        Hall h;
        QVERIFY(h.start({"PT", true, false}));
        qint32 cents = 0;
        CHECKED(meter(h, 37, &cents));
        CHECKED(stop(h));
        h.sim().clearLog();
        // The second click comes while the first one's receipt is still being printed.
        QTimer::singleShot(100, h.pay(), [&h] { click(h.pay()); });
        click(h.pay());
        QTRY_VERIFY(h.state().pagamento_enviado[0]);
        // Leaves time for a second payment to show in the log, the sum or the receipts.
        QVERIFY(h.run.ticks(3));
        QCOMPARE(h.run.traffic().count("A:2/185"), 1);
        QCOMPARE(h.received(), cents);
        QCOMPARE(h.lastReceipt(), 1);
        QCOMPARE(h.receiptsStored(), 1);
        QCOMPARE(h.printed(), QStringList{"talao-1.pdf"});
    }

    void paymentWhileTheTimerIsSilentSurvivesAReread()
    {
        Hall h;
        QVERIFY(h.start());
        qint32 cents = 0;
        CHECKED(meter(h, 37, &cents));
        CHECKED(stop(h));

        // Every request to the silent timer waits out its timeout: a short one keeps the test quick.
        h.run.program->link().timing().replyTimeoutMs = 30;
        QVERIFY(h.sim().setFault(h.timer, {sim::FaultKind::Silent}));
        click(h.pay());
        // Asks for a full reread while the payment is still waiting; the flag falls once that is
        // done. The waiting payment must neither be lost nor counted as sent.
        h.state().pedido_ler = true;
        QTRY_VERIFY(!h.state().pedido_ler);
        QVERIFY(h.run.ticks(2));
        QVERIFY(!h.state().pagamento_enviado[0]);
        // The money is booked only when the timer has taken the payment.
        QCOMPARE(h.received(), 0);

        // The longer timeout is back before the timer answers again, so its replies are not cut
        // short.
        h.run.program->link().timing().replyTimeoutMs = 1000;
        QVERIFY(h.sim().clearFaults(h.timer));
        h.sim().clearLog();
        // Nobody clicks again: the payment still waiting goes out by itself.
        QTRY_VERIFY(h.state().pagamento_enviado[0]);
        QVERIFY(h.run.ticks(3));
        QCOMPARE(h.run.traffic().count("A:2/185"), 1);
        QCOMPARE(h.registers(h.timer, 185, 1), std::vector<std::uint8_t>{1});
        QCOMPARE(h.received(), cents);
        QCOMPARE(h.state().total_recebido, cents);
        // The paid game is not asked for again.
        QVERIFY(!h.timerRunning("Timer_euro"));
        QVERIFY(h.pay()->isHidden());
    }

    void gameStartedOverAnUnpaidOne()
    {
        Hall h;
        QVERIFY(h.start({"PT", true, false}));
        qint32 cents = 0;
        CHECKED(meter(h, 37, &cents));
        CHECKED(stop(h));
        h.sim().clearLog();

        // Started without a click on the pay button, so the first game's amount is still due.
        QVERIFY(h.sim().startGame(h.timer));
        QTRY_VERIFY(h.run.main().findChild<Form_aviso*>());
        auto* aviso = h.run.main().findChild<Form_aviso*>();
        QTRY_VERIFY(aviso->isVisible());
        QCOMPARE(aviso->Label_aviso->text(), "A Mesa 1 tem " + amountText(cents) + "€ por pagar!");
        QCOMPARE(aviso->Label1->text(), QStringLiteral("O mesmo será contabilizado como recebido!"));
        QVERIFY(h.run.ticks(5)); // the receipt's tick has ended, and a few after it
        QVERIFY(h.pay()->isHidden());
        QCOMPARE(h.captionColour(), kCaptionPlaying);

        // The old amount is booked as received and gets its receipt, just as if it had been paid.
        QCOMPARE(h.received(), cents);
        QCOMPARE(h.state().total_recebido, cents);
        QCOMPARE(h.lastReceipt(), 1);
        QTRY_VERIFY(!pdfLines(h.pdfs.filePath(QStringLiteral("talao-1.pdf"))).isEmpty());
        const QStringList lines = pdfLines(h.pdfs.filePath(QStringLiteral("talao-1.pdf")));
        QVERIFY2(lines.contains("Bilhar" + QString(29, '.') + " " + amountText(cents) + " €"), qPrintable(lines.join('\n')));
        // The timer is not told that the game was paid.
        const QStringList t = h.run.traffic();
        QVERIFY(!t.contains("A:2/185"));
        QVERIFY(!t.contains("A:2/186"));
        // Set although nothing was sent: no payment is left waiting that could later reach the
        // timer in the middle of the new game.
        QVERIFY(h.state().pagamento_enviado[0]);
    }

    void alarmBlinksAndBeeps()
    {
        Hall h;
        QVERIFY(h.start());
        qint32 cents = 0;
        CHECKED(meter(h, 37, &cents));

        QVERIFY(h.sim().setAlarm(h.timer, true));
        QTRY_VERIFY(h.timerRunning("Timer_alarme"));
        // Hidden and then shown again: seeing both halves proves that the caption blinks.
        QTRY_VERIFY(h.caption()->isHidden());
        QTRY_VERIFY(!h.caption()->isHidden());
        QCOMPARE(h.sounds.played(), QStringList{"beep"});
        QVERIFY(h.pay()->isHidden());
        QVERIFY(!h.pay()->isEnabled());
        // The alarm changes the text of the pay button even while it is hidden, which is why the
        // prompt's own text is checked again at the end.
        QCOMPARE(h.pay()->text(), QStringLiteral(" Alarme!"));

        // Over, and the game ends: the prompt takes the button back, in the operator's words.
        QVERIFY(h.sim().setAlarm(h.timer, false));
        QTRY_VERIFY(!h.timerRunning("Timer_alarme"));
        // The alarm may stop in the hidden half of a blink; the caption has to come back even
        // then.
        QVERIFY(!h.caption()->isHidden());
        CHECKED(stop(h));
        QCOMPARE(h.pay()->text(), QStringLiteral("Efectue Pagamento"));
    }

    void waiterCallAnsweredAndAcknowledged()
    {
        Hall h;
        QVERIFY(h.start());
        QTRY_COMPARE(h.captionColour(), kCaptionStopped);
        auto* icon = h.part<QLabel>("Image_empregado");
        auto* units = h.part<QLabel>("Picture5");

        QVERIFY(h.sim().setWaiterCall(h.timer, true));
        QTRY_VERIFY(!icon->isHidden());
        // The icon takes the place of the last digit, so Picture5 is hidden while the call is up.
        QVERIFY(units->isHidden());
        QVERIFY(h.sounds.played().contains("chamar_empregado"));
        QCOMPARE(int(h.state().mesas[0].estado_jogo), 0); // the game state read stays

        h.sim().clearLog();
        click(icon);
        // The tile answers at once, without waiting for the timer; what the timer is told follows
        // with the next click.
        QVERIFY(icon->isHidden());
        QVERIFY(!units->isHidden());
        QCOMPARE(h.sounds.played().last(), QStringLiteral("responder_empregado"));
        click(h.part("z")); // the acknowledge for the timer
        QTRY_VERIFY(h.run.traffic().contains("A:11"));
        QTRY_COMPARE(h.registers(h.timer, 35, 1), std::vector<std::uint8_t>{0});
        // The call must not come back in later ticks, and the acknowledge must not be sent again.
        QVERIFY(h.run.ticks(3));
        QVERIFY(!h.state().mesas[0].pedido_confirmacao);
        QVERIFY(icon->isHidden());
        QVERIFY(!units->isHidden());
        QCOMPARE(h.run.traffic().count("A:11"), 1);
    }

    void specialPriceAndBack()
    {
        Hall h;
        QVERIFY(h.start({"PT", false, true}));
        const std::vector<int> normal = h.storedPrices("tarifa");
        const std::vector<int> special = h.storedPrices("tarifa_esp");
        // With equal lists the change of tariff could not be seen in the timer's prices.
        QVERIFY(normal != special);
        auto storedOnSpecial = [] {
            return scalar(db::kTarifas, "SELECT tarifa_esp_activa FROM lista_contadores WHERE CONTADOR=1").toInt();
        };
        auto* button = h.part<QPushButton>("Command_preco_esp");
        QTRY_VERIFY(!button->isHidden()); // a paid stop offers it

        click(button);
        // This list counts tables from 1, unlike mesas and pagamento_enviado, where table 1 is
        // element 0.
        QTRY_VERIFY(h.state().tarifa_esp_activa_mesa[1]);
        // Read from the timer's registers: the prices must have reached the device, not just the
        // database.
        QCOMPARE(h.timerPrices(), special);
        QCOMPARE(storedOnSpecial(), 1);
        QCOMPARE(h.registers(h.timer, 186, 1), std::vector<std::uint8_t>{0}); // programming closed
        QTRY_VERIFY(!h.run.main().findChild<Form_programa_tarifas*>());

        // The next game is charged at the special price.
        qint32 cents = 0;
        CHECKED(meter(h, 37, &cents));
        // The list starts at 0, so the fifth price is element 4. At 900 per hour, 37 minutes would
        // make 555 cents.
        QCOMPARE(cents, special[kEveningPrice - 1] * 37 / 60);
        QCOMPARE(h.captionColour(), kCaptionSpecial);
        QVERIFY(button->isHidden());

        CHECKED(stop(h));
        // The normal prices return with the end of the game, before it is paid: the special price
        // holds for one game only.
        QTRY_VERIFY(!h.state().tarifa_esp_activa_mesa[1]);
        QCOMPARE(h.timerPrices(), normal);
        QCOMPARE(storedOnSpecial(), 0);
        QTRY_VERIFY(!h.run.main().findChild<Form_programa_tarifas*>());
    }
};

QTEST_MAIN(TestGameE2e)
#include "test_game_e2e.moc"
