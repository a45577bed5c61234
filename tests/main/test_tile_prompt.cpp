/*
 * Drives one tile's pay prompt and its special price button by calling the timer and click
 * handlers directly, so no test waits for a real timer. init() gives each test a fresh world with
 * double tariff on. The tile then changes the shared state and calls the fake services, and the
 * tests read the results from there, from the sound recorder and from the database. Tariff
 * requests are expected to stay pending, since nothing here plays the part of the timer that takes
 * them.
 */
#include "main/sound.h"
#include "tile_fixture.h"

using namespace zozi;
using namespace zozi::testing;

class TestTilePrompt : public QObject, TileWorld {
    Q_OBJECT

    bool storedSpecial(int n)
    {
        // Reads the stored flag, not the copy in state.tarifa_esp_activa_mesa, so a test can catch
        // either one changing too early.
        return scalar(db::kTarifas, "SELECT tarifa_esp_activa FROM lista_contadores WHERE CONTADOR=?", {n}).toInt() != 0;
    }

private slots:
    void init()
    {
        resetWorld();
        ctx.usa_dupla_tarifa = true;
    }
    void cleanup() { clearWorld(); }

    void promptBlinks_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("caption");
        QTest::newRow("pt") << 0 << "Efectue Pagamento";
        QTest::newRow("en") << 1 << "Make Payment";
        QTest::newRow("es keeps the design caption") << 2 << QString(93, ' ') + "Efectuar Pagamento";
        QTest::newRow("fr keeps the design caption") << 3 << QString(93, ' ') + "Efectuar Pagamento";
    }
    void promptBlinks()
    {
        QFETCH(int, idioma);
        QFETCH(QString, caption);
        ctx.idioma = idioma;
        Tile tile(ctx, 6);
        tile.modo_de_jogo(1);
        // A start followed by a stop leaves the game unpaid, which is what arms the prompt; a stop
        // alone on a paid table would not.
        tile.modo_de_jogo(0);
        sounds->clear();
        QStringList pictures;
        for (int t = 1; t <= 21; ++t) {
            tile.Timer_euro_Timer();
            pictures << tile.imagem("Command_pagar");
            QVERIFY(!tile.pagar()->isHidden());
            QVERIFY(tile.child("z")->isHidden());
        }
        QCOMPARE(sounds->played(), QStringList{"euro"});
        QCOMPARE(pictures.first(), QStringLiteral("imagens/euro1.bmp"));
        QCOMPARE(pictures[1], QStringLiteral("imagens/euro2.bmp"));
        // Odd ticks show euro1 and even ticks euro2. The list counts from 0, so index 19 is tick
        // 20 and index 20 is tick 21; the sound still played just once.
        QCOMPARE(pictures[19], QStringLiteral("imagens/euro2.bmp"));
        QCOMPARE(pictures[20], QStringLiteral("imagens/euro1.bmp"));
        QCOMPARE(tile.pagar()->text(), caption);
        QCOMPARE(services->tarifasAbertas, 0);
    }

    void promptAfterTheCounterMovedIsSilent()
    {
        state.tarifa_esp_activa_mesa[6] = true;
        Tile tile(ctx, 6);
        // With the counter already at 5 this is not a first tick, so even an active special price
        // brings no request for the normal one.
        tile.vez_do_som = 5;
        tile.Timer_euro_Timer();
        QVERIFY(sounds->played().isEmpty());
        QVERIFY(!state.programar_tarifa_normal[6]);
        QCOMPARE(services->tarifasAbertas, 0);
    }

    // The normal prices are asked back; the switch is recorded once the timer has them.
    void firstTickAfterSpecialGameAsksNormalPrices()
    {
        state.tarifa_esp_activa_mesa[6] = true;
        execSql(db::kTarifas, "UPDATE lista_contadores SET tarifa_esp_activa=1 WHERE CONTADOR=6");
        Tile tile(ctx, 6);
        tile.Timer_euro_Timer();
        // The second tick must not open the tariff screen again: tarifasAbertas stays at 1.
        tile.Timer_euro_Timer();
        QVERIFY(state.programar_tarifa_normal[6]);
        QCOMPARE(services->tarifasAbertas, 1);
        QCOMPARE(tile.num_contador_mudar_tarifa, qint16(6));
        QVERIFY(state.tarifa_esp_activa_mesa[6]);
        QVERIFY(storedSpecial(6));
    }

    // A special price that never reached the timer was meant for the game that has ended.
    void firstTickDropsASpecialPriceNotYetProgrammed()
    {
        state.programar_tarifa_especial[6] = true;
        Tile tile(ctx, 6);
        tile.Timer_euro_Timer();
        QVERIFY(!state.programar_tarifa_especial[6]);
        QVERIFY(!state.programar_tarifa_normal[6]);
    }

    void specialPriceClick()
    {
        state.programar_tarifa_normal[6] = true;   // an older wish, not yet served
        Tile tile(ctx, 6);
        tile.modo_de_jogo(0);
        QVERIFY(!tile.precoEsp()->isHidden());
        tile.Command_preco_esp_Click();
        QVERIFY(tile.precoEsp()->isHidden());
        QVERIFY(state.programar_tarifa_especial[6]);
        // The two wishes exclude each other: the click withdraws the older one.
        QVERIFY(!state.programar_tarifa_normal[6]);
        QCOMPARE(services->tarifasAbertas, 1);
        // Nothing is recorded before the timer has the prices.
        QVERIFY(!state.tarifa_esp_activa_mesa[6]);
        QVERIFY(!storedSpecial(6));
        // And the button is not offered again while the request waits.
        tile.modo_de_jogo(0);
        QVERIFY(tile.precoEsp()->isHidden());
    }

    void specialPriceRefusedWhileAnotherScreenTalks()
    {
        ctx.aguardeVisible = true;
        Tile tile(ctx, 6);
        tile.modo_de_jogo(0);
        tile.Command_preco_esp_Click();
        // A refused click leaves the button up, so the operator can try again later.
        QVERIFY(!tile.precoEsp()->isHidden());
        QVERIFY(!state.programar_tarifa_especial[6]);
        QCOMPARE(services->tarifasAbertas, 0);
    }
};

QTEST_MAIN(TestTilePrompt)
#include "test_tile_prompt.moc"
