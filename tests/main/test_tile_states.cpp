/*
 * Checks what a tile does with the game state that the polling repeats at every tick. The tests
 * call modo_de_jogo() and Actualizar() by hand, often several times over, and check that a change
 * of state acts once: one light request, one notice, one amount counted, one receipt. Results are
 * read from the SharedState that tile and test have in common, from the fake services and from the
 * databases in a fresh data folder. Where a test clears pedido_luz, it stands in for the polling
 * that has served the request.
 */
#include "common/vbcolor.h"
#include "main/sound.h"
#include "tile_fixture.h"

using namespace zozi;
using namespace zozi::testing;

class TestTileStates : public QObject {
    Q_OBJECT
    std::unique_ptr<DataFolder> folder;
    // Declared before ctx, which is built on it. init() assigns a new value to the same object, so
    // ctx keeps seeing the state the tests inspect.
    SharedState state;
    MainContext ctx{state};
    std::unique_ptr<FakeServices> services;
    Sound::Recorder sounds;

    // Tables count from 1 and light buttons from 0: luz(5) is lightButton(4).
    QPushButton* luz(int n) { return services->lightButton(n - 1); }

private slots:
    // Expected amounts have a decimal comma, as in 0,05. Setting the default locale keeps
    // formatting that relies on it independent of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }
    void init()
    {
        folder = std::make_unique<DataFolder>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs on a
        // broken data folder.
        QVERIFY2(folder->problem.isEmpty(), qPrintable(folder->problem));
        state = SharedState{};
        // Two index bases live side by side: the light and tariff arrays use the table number,
        // while mesas, jogo_iniciado, modo_display and valor_pago use the number minus one. Table
        // 5 is luz_por_ligar[5] but mesas[4].
        for (int n = 1; n <= 48; ++n) state.luz_por_ligar[n] = true;
        // Each table begins as paid, so a first start is not taken for a new game over an unpaid
        // one.
        for (int i = 0; i < 48; ++i) state.mesas[i].jogo_pago = true;
        services = std::make_unique<FakeServices>();
        ctx.services = services.get();
        ctx.idioma = 0;
        ctx.luzes = true;
        ctx.epson_tm220 = 0;
        ctx.numtal = 0;
        ctx.numtalValid = true;
        ctx.usa_dupla_tarifa = false;
    }
    void cleanup()
    {
        // The context holds a plain pointer, so it is cleared before the object it points to is
        // destroyed.
        ctx.services = nullptr;
        services.reset();
        folder.reset();
    }

    void gameStartOnTenTicksActsOnce()
    {
        Tile tile(ctx, 5);
        for (int i = 0; i < 10; ++i) tile.modo_de_jogo(1);
        // pedido_luz holds the number of the table whose light command waits, with 0 for none; the
        // command itself is in comandos_luz under the same number.
        QCOMPARE(int(state.pedido_luz), 5);
        QCOMPARE(int(state.comandos_luz[5].mesa), 5);
        QCOMPARE(int(state.comandos_luz[5].estado), 1);
        QVERIFY(!luz(5)->isEnabled());
        QCOMPARE(background(luz(5)), kBgrRed);
        QVERIFY(!state.luz_por_ligar[5]);
        QVERIFY(state.luz_ligada_jogo[5]);
        QVERIFY(state.jogo_iniciado[4]);
        QVERIFY(!state.mesas[4].jogo_pago);
        QCOMPARE(tile.valor_a_pagar, QStringLiteral("0,05"));
        QCOMPARE(tile.imagem("z"), QStringLiteral("imagens/bilhar_activo.jpg"));
        QCOMPARE(tile.Cor(), QStringLiteral("255"));
        QVERIFY(services->avisos.isEmpty());

        // The polling served the request: later ticks of the same game ask nothing more.
        state.pedido_luz = 0;
        // luz_por_ligar[5] is already false, so an empty request slot is not filled again.
        tile.modo_de_jogo(1);
        QCOMPARE(int(state.pedido_luz), 0);
    }

    void lightAtGameStart_data()
    {
        QTest::addColumn<bool>("lighting");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<int>("pending");      // pedido_luz before the call
        QTest::addColumn<int>("request");      // pedido_luz after it
        QTest::addColumn<bool>("ligada");      // luz_ligada_jogo(5)
        QTest::newRow("lighting on") << true << true << 0 << 5 << true;
        QTest::newRow("lighting off: no request, still marked") << false << true << 0 << 0 << true;
        QTest::newRow("button disabled") << true << false << 0 << 0 << true;
        // There is a single request slot. Table 9 keeps it, and table 5 stays marked as still to
        // be lit, unlike the rows where the light is off or its button disabled, which count as
        // done.
        QTest::newRow("another table's request waits") << true << true << 9 << 9 << false;
    }
    void lightAtGameStart()
    {
        QFETCH(bool, lighting);
        QFETCH(bool, buttonEnabled);
        QFETCH(int, pending);
        QFETCH(int, request);
        QFETCH(bool, ligada);
        ctx.luzes = lighting;
        luz(5)->setEnabled(buttonEnabled);
        state.pedido_luz = std::uint8_t(pending);
        Tile tile(ctx, 5);
        tile.modo_de_jogo(1);
        QCOMPARE(int(state.pedido_luz), request);
        QCOMPARE(state.luz_ligada_jogo[5], ligada);
        QCOMPARE(state.luz_por_ligar[5], !ligada);
        // A waiting request of another table only delays the start's light.
        if (pending != 0) {
            state.pedido_luz = 0;
            // The mark left in luz_por_ligar lets this later tick of the same game place the
            // request that the first could not.
            tile.modo_de_jogo(1);
            QCOMPARE(int(state.pedido_luz), 5);
        }
    }

    void gameEndActsOnce()
    {
        Tile tile(ctx, 5);
        tile.modo_de_jogo(1);
        // 700 cents due make this an unpaid stop, so Timer_euro must run afterwards; a paid stop
        // leaves it idle.
        tile.Actualizar(700);
        state.pedido_luz = 0;         // the light-on was sent
        // The start disabled the button, as gameStartOnTenTicksActsOnce shows; it is enabled again
        // by hand before the stop.
        luz(5)->setEnabled(true);
        for (int i = 0; i < 3; ++i) tile.modo_de_jogo(0);

        QCOMPARE(int(state.pedido_luz), 5);
        QCOMPARE(int(state.comandos_luz[5].estado), 0);
        QCOMPARE(background(luz(5)), kBgrGreen);
        QVERIFY(luz(5)->isEnabled());
        QVERIFY(!state.luz_ligada_jogo[5]);
        QVERIFY(state.luz_por_ligar[5]);
        QCOMPARE(int(state.modo_display[4]), 3);
        QVERIFY(!state.modo_display_enviado[4]);
        QVERIFY(!state.jogo_iniciado[4]);
        QVERIFY(tile.timer("Timer_euro")->isActive());
        QVERIFY(tile.pagar()->isEnabled());
        QVERIFY(tile.precoEsp()->isHidden());
        QCOMPARE(tile.Cor(), QStringLiteral("49152"));
        QCOMPARE(tile.valor_a_pagar, QStringLiteral("0"));
        QCOMPARE(tile.imagem("z"), QStringLiteral("imagens/bilhar_inactivo.jpg"));

        // Display mode 3 is asked for once per game: once sent, later stops leave it alone.
        state.modo_display_enviado[4] = true;
        state.pedido_luz = 0;
        tile.modo_de_jogo(0);
        // Had the stop asked for the mode again, this flag would be back to false.
        QVERIFY(state.modo_display_enviado[4]);
        QCOMPARE(int(state.pedido_luz), 0);
    }

    // The polling repeats the state and amount at every tick: once shown, a tile that shows
    // the same thing is not painted again; a new amount is.
    void sameTickTwiceIsNotRepainted_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("playing") << 1;
        QTest::newRow("stopped") << 0;
        QTest::newRow("free mode") << 6;
    }
    void sameTickTwiceIsNotRepainted()
    {
        QFETCH(int, mode);
        state.mesas[4].jogo_pago = true;
        Tile tile(ctx, 5);
        tile.show();
        // Qt paints nothing in a window that is not exposed, so without this wait a count of zero
        // would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        auto tickTwice = [&](qint32 cents) {
            tile.modo_de_jogo(std::uint8_t(mode));
            tile.Actualizar(cents);
        };
        tickTwice(250);
        // Lets the first, legitimate paints finish before counting begins.
        QCoreApplication::processEvents();
        QTest::qWait(20);

        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                // Returning false afterwards passes the event on, so the widgets behave as they do
                // without the counter.
                if (e->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        tile.installEventFilter(&counter);
        // Child widgets get paint events of their own, which a filter on the tile alone would
        // miss.
        for (QWidget* w : tile.findChildren<QWidget*>()) w->installEventFilter(&counter);
        for (int i = 0; i < 5; ++i) {
            tickTwice(250);
            // Events are handled after each round, because Qt merges pending updates and would
            // otherwise hide how many rounds asked for a repaint.
            QCoreApplication::processEvents();
        }
        QTest::qWait(20);
        QCOMPARE(counter.paints, 0);
        tickTwice(1250);
        QTest::qWait(20);
        QVERIFY(mode == 6 || counter.paints > 0); // free mode shows no amount
    }

    void captionByState_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("special");
        QTest::addColumn<QString>("cor");
        QTest::addColumn<QString>("valor");
        // Cor() gives the colour as decimal text: 49344 is 0x00C0C0, 49152 is 0x00C000 and
        // 12582912 is 0xC00000.
        QTest::newRow("playing") << 1 << false << "255" << "0,05";
        QTest::newRow("playing on the special price") << 1 << true << "49344" << "0,05";
        QTest::newRow("stopped") << 0 << false << "49152" << "0";
        QTest::newRow("free mode") << 6 << false << "12582912" << "9999";
    }
    void captionByState()
    {
        QFETCH(int, mode);
        QFETCH(bool, special);
        QFETCH(QString, cor);
        QFETCH(QString, valor);
        state.tarifa_esp_activa_mesa[5] = special;
        Tile tile(ctx, 5);
        tile.modo_de_jogo(std::uint8_t(mode));
        QCOMPARE(tile.Cor(), cor);
        QCOMPARE(tile.valor_a_pagar, valor);
    }

    void otherStatesChangeNothing_data()
    {
        QTest::addColumn<int>("mode");
        for (int m : {2, 3, 7, 255}) QTest::newRow(qPrintable(QString::number(m))) << m;
    }
    void otherStatesChangeNothing()
    {
        QFETCH(int, mode);
        Tile tile(ctx, 5);
        // A marker text no state would write, so that any assignment to the amount shows up, even
        // one of the usual "0".
        tile.valor_a_pagar = "untouched";
        tile.modo_de_jogo(std::uint8_t(mode));
        QCOMPARE(tile.valor_a_pagar, QStringLiteral("untouched"));
        QCOMPARE(tile.Cor(), QStringLiteral("0"));
        QVERIFY(state.luz_por_ligar[5]);
        QVERIFY(state.mesas[4].jogo_pago);
    }

    void paidStopOffersSpecialPrice_data()
    {
        QTest::addColumn<bool>("dupla");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<bool>("shown");
        QTest::newRow("double tariff") << true << false << false << false << true;
        QTest::newRow("no double tariff keeps it hidden") << false << false << false << false << false;
        // Without double tariff the stop leaves the button as it was, shown or hidden. With it,
        // the button is shown unless the special price is active or requested, whatever it was
        // before.
        QTest::newRow("no double tariff keeps it shown") << false << false << false << true << true;
        QTest::newRow("already on the special price") << true << true << false << true << false;
        QTest::newRow("special price on its way") << true << false << true << true << false;
    }
    void paidStopOffersSpecialPrice()
    {
        QFETCH(bool, dupla);
        QFETCH(bool, active);
        QFETCH(bool, requested);
        QFETCH(bool, shownBefore);
        QFETCH(bool, shown);
        ctx.usa_dupla_tarifa = dupla;
        state.tarifa_esp_activa_mesa[5] = active;
        state.programar_tarifa_especial[5] = requested;
        Tile tile(ctx, 5);
        tile.precoEsp()->setVisible(shownBefore);
        tile.modo_de_jogo(0);
        // The tile is never shown, so isVisible() would be false for its children in any case;
        // isHidden() tells whether the button itself was hidden.
        QCOMPARE(!tile.precoEsp()->isHidden(), shown);
        QVERIFY(!tile.timer("Timer_euro")->isActive());
    }

    void unpaidGameNotice_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("notice");
        QTest::newRow("pt") << 0 << "Mesa 3" << QString::fromUtf8("A Mesa 3 tem 5,00€ por pagar!");
        QTest::newRow("en") << 1 << "Billiard 3" << QString::fromUtf8("The Billiard 3 has 5,00€ to pay!");
        QTest::newRow("es") << 2 << "Billar 3" << QString::fromUtf8("El Billar 3 tiene 5,00€ por pagar!");
        QTest::newRow("fr") << 3 << "Billard 3" << QString::fromUtf8("Le Billard 3 a 5,00€ à payer!");
    }
    void unpaidGameNotice()
    {
        QFETCH(int, idioma);
        QFETCH(QString, caption);
        QFETCH(QString, notice);
        ctx.idioma = idioma;
        Tile tile(ctx, 3);
        tile.setMesa(caption);
        tile.paradoPorPagar(500);
        // Five ticks of the new game must count the 500 cents once: the first tick settles the old
        // amount, and the others find nothing due.
        for (int i = 0; i < 5; ++i) tile.modo_de_jogo(1);

        QCOMPARE(services->avisos, QStringList{notice});
        QVERIFY(tile.pagar()->isHidden());
        QVERIFY(!tile.timer("Timer_euro")->isActive());
        QCOMPARE(state.total_recebido, 500);
        QCOMPARE(scalar(db::kComunicacao, "SELECT valor FROM Tbrecebido").toInt(), 500);
        // Nothing is handed to the timer, and no receipt without the receipt printer.
        QCOMPARE(state.valor_pago[2], 0);
        QCOMPARE(scalar(db::kComunicacao, "SELECT count(*) FROM PagamentosPendentes").toInt(), 0);
        QCOMPARE(scalar(db::kTaloes, "SELECT count(*) FROM historico").toInt(), 0);
    }

    void unpaidGameReceipt()
    {
        QTemporaryDir pdfs;
        services->printer.usePdfFolder(pdfs.path());
        ctx.epson_tm220 = 1;
        // The last receipt number used; the next receipt takes 41 + 1 = 42, both in historico and
        // in the file name talao-42.pdf.
        ctx.numtal = 41;
        Tile tile(ctx, 3);
        tile.paradoPorPagar(1250);
        tile.modo_de_jogo(1);
        tile.modo_de_jogo(1);

        QCOMPARE(scalar(db::kComunicacao, "SELECT valor FROM Tbrecebido").toInt(), 1250);
        QCOMPARE(scalar(db::kTaloes, "SELECT count(*) FROM historico").toInt(), 1);
        QCOMPARE(scalar(db::kTaloes, "SELECT total FROM historico WHERE numero=42").toString(), QStringLiteral("12,50"));
        // The PDF may appear after the call returns, so its lines are checked repeatedly until
        // they match or time runs out.
        QTRY_VERIFY(pdfLines(pdfs.filePath("talao-42.pdf")).contains(QStringLiteral("Bilhar")
                                                                     + QString(29, '.') + QString::fromUtf8(" 12,50 €")));
        QVERIFY(services->mensagens.isEmpty());
    }

    // A waiter call (or an alarm) that hides the pay button does not make the amount free.
    void unpaidAmountHiddenByWaiterCallStillCounts()
    {
        Tile tile(ctx, 3);
        tile.paradoPorPagar(800);
        // State 5 hides the pay button while 800 cents are due, so the button's visibility cannot
        // serve as the sign that something is owed.
        tile.modo_de_jogo(5);
        QVERIFY(tile.pagar()->isHidden());
        tile.modo_de_jogo(1);
        tile.modo_de_jogo(1);
        QCOMPARE(services->avisos.size(), 1);
        QCOMPARE(scalar(db::kComunicacao, "SELECT valor FROM Tbrecebido").toInt(), 800);
        // Answering the call afterwards brings no pay button back.
        tile.Image_empregado_Click();
        QVERIFY(tile.pagar()->isHidden());
    }

    void restartBeforeThePromptShowedIsNotUnpaid()
    {
        Tile tile(ctx, 3);
        tile.modo_de_jogo(1);
        tile.Actualizar(800);
        tile.modo_de_jogo(0);
        // No Timer_euro_Timer() call and no event loop run comes between stop and restart, so the
        // pay button never came up. The 800 cents are then neither announced nor added to
        // Tbrecebido, unlike an amount already asked for.
        tile.modo_de_jogo(1);
        QVERIFY(services->avisos.isEmpty());
        QCOMPARE(scalar(db::kComunicacao, "SELECT valor FROM Tbrecebido").toInt(), 0);
    }
};

QTEST_MAIN(TestTileStates)
#include "test_tile_states.moc"
