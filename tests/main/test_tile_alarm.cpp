/*
 * Drives one table tile through the alarm, the waiter call and a click on its caption. Each test
 * puts the tile in a mode with modo_de_jogo or gives it a colour, calls the timer and click
 * handlers directly, then reads back child widgets, timers, recorded sounds and the shared state.
 * No test here waits on the event loop, so the ticks that count are those the test makes itself.
 */
#include "main/sound.h"
#include "tile_fixture.h"

using namespace zozi;
using namespace zozi::testing;

class TestTileAlarm : public QObject, TileWorld {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every test function and every data row, so no row sees
    // the state left by another.
    void init() { resetWorld(); }
    void cleanup() { clearWorld(); }

    void alarmBlinksAndBeeps_data()
    {
        QTest::addColumn<int>("counter");   // vez_do_som when the alarm starts
        QTest::addColumn<QList<int>>("beepTicks");
        QTest::newRow("from 0") << 0 << QList<int>{1, 21};
        // Both rows beep at the same point of the count: 0 + 1 = 1 and 7 + 14 = 21, which is 1 +
        // 20. The next beep comes 20 ticks later, at 21 and 34.
        QTest::newRow("from 7") << 7 << QList<int>{14, 34};
    }
    void alarmBlinksAndBeeps()
    {
        QFETCH(int, counter);
        QFETCH(QList<int>, beepTicks);
        Tile tile(ctx, 4);
        tile.paradoPorPagar(900);
        sounds->clear();
        tile.modo_de_jogo(4);
        QVERIFY(tile.timer("Timer_alarme")->isActive());
        QVERIFY(!tile.timer("Timer_euro")->isActive());
        QVERIFY(!tile.pagar()->isEnabled());
        QCOMPARE(tile.pagar()->text(), QStringLiteral(" Alarme!"));

        // Set after the alarm mode is entered, so the count runs on from the row's value whatever
        // entering the mode did to it.
        tile.vez_do_som = std::uint8_t(counter);
        auto* caption = tile.child<QLabel>("Label_mesa");
        QList<int> beeps;
        for (int t = 1; t <= 40; ++t) {
            // The caption must change on every tick: if it was shown before, isHidden has to be
            // true after. isHidden reads the widget's own flag, so the result does not depend on
            // its parents being on screen.
            const bool shownBefore = !caption->isHidden();
            sounds->clear();
            tile.Timer_alarme_Timer();
            if (sounds->played().contains("beep")) beeps << t;
            QCOMPARE(caption->isHidden(), shownBefore);
            QVERIFY(tile.pagar()->isHidden());
        }
        QCOMPARE(beeps, beepTicks);

        tile.modo_de_jogo(1);
        QVERIFY(!tile.timer("Timer_alarme")->isActive());
        QVERIFY(!caption->isHidden());
    }

    void waiterCallOverThePrompt()
    {
        Tile tile(ctx, 4);
        tile.paradoPorPagar(1250);
        sounds->clear();
        tile.modo_de_jogo(5);
        tile.modo_de_jogo(5);
        // Applied on every tick, rung once while the sound lasts.
        QCOMPARE(sounds->played(), QStringList{"chamar_empregado"});
        QVERIFY(tile.pagar()->isHidden());
        QVERIFY(!tile.timer("Timer_euro")->isActive());
        QVERIFY(!tile.child("Image_empregado")->isHidden());
        for (int i = 1; i <= 7; ++i) QVERIFY(tile.child(qPrintable(QString("Picture%1").arg(i)))->isHidden());
        // Stopped under the icon: the caption stays hidden and the prompt does not start.
        tile.modo_de_jogo(0);
        QVERIFY(tile.child("Label_mesa")->isHidden());
        QVERIFY(!tile.timer("Timer_euro")->isActive());

        sounds->clear();
        tile.Image_empregado_Click();
        QCOMPARE(sounds->played(), QStringList{"responder_empregado"});
        QVERIFY(tile.child("Image_empregado")->isHidden());
        QVERIFY(!tile.pagar()->isHidden());
        QVERIFY(tile.timer("Timer_euro")->isActive());
    }

    void waiterCallDuringGameKeepsPayHidden()
    {
        Tile tile(ctx, 4);
        tile.modo_de_jogo(1);
        tile.modo_de_jogo(5);
        tile.Image_empregado_Click();
        QVERIFY(tile.pagar()->isHidden());
        QVERIFY(!tile.timer("Timer_euro")->isActive());
    }

    void answeredCallShowsTheAmount_data()
    {
        QTest::addColumn<qint32>("cents");
        QTest::addColumn<QString>("shown");   // Picture1..Picture7, 1 shown
        QTest::newRow("12,50") << 1250 << "0111111";
        // Only the first two pictures differ between the rows: 12,50 hides Picture1, 5,00 hides
        // Picture2 as well, and 150,00 needs all seven.
        QTest::newRow("5,00") << 500 << "0011111";
        QTest::newRow("150,00") << 15000 << "1111111";
    }
    void answeredCallShowsTheAmount()
    {
        QFETCH(qint32, cents);
        QFETCH(QString, shown);
        Tile tile(ctx, 4);
        tile.Actualizar(cents);
        tile.modo_de_jogo(5);
        tile.Image_empregado_Click();
        QString got;
        for (int i = 1; i <= 7; ++i) got += tile.child(qPrintable(QString("Picture%1").arg(i)))->isHidden() ? '0' : '1';
        QCOMPARE(got, shown);
    }

    void acknowledgeByCaption_data()
    {
        QTest::addColumn<QString>("cor");
        QTest::addColumn<bool>("asks");
        // Colours are decimal text with red in the lowest byte, then green, then blue: 49152 is
        // 0x00C000, green, and 12582912 is 0xC00000, blue.
        QTest::newRow("stopped, green") << "49152" << true;
        QTest::newRow("special price, olive") << "49344" << true;
        QTest::newRow("playing, red") << "255" << false;
        QTest::newRow("free mode, blue") << "12582912" << false;
        QTest::newRow("inactive, grey") << "12632256" << false;
    }
    void acknowledgeByCaption()
    {
        QFETCH(QString, cor);
        QFETCH(bool, asks);
        Tile tile(ctx, 4);
        tile.setCor(cor);
        tile.z_Click();
        QCOMPARE(state.mesas[3].pedido_confirmacao, asks);
        // Table 4 sits at index 3; checking both neighbours catches an index that is off by one.
        QVERIFY(!state.mesas[4].pedido_confirmacao && !state.mesas[2].pedido_confirmacao);
    }

    void noAcknowledgeDuringThePaymentPause()
    {
        Tile tile(ctx, 4);
        tile.setCor("49152");
        // The colour is one that otherwise asks for confirmation, so the refusal can come only
        // from the disabled caption.
        tile.child("z")->setEnabled(false);
        tile.z_Click();
        QVERIFY(!state.mesas[3].pedido_confirmacao);
    }
};

QTEST_MAIN(TestTileAlarm)
#include "test_tile_alarm.moc"
