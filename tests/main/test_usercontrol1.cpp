/*
 * Qt Test suite that builds tiles without showing them and reads their child widgets, public
 * fields and the shared state to see what a call changed. Most tests set a "Mesa n" caption first
 * and then pass an amount in cents to Actualizar, because the caption selects the table whose
 * display flag is cleared. The tiles share one SharedState through ctx, and init replaces its
 * contents before each test or data row. Tables of rows pin the edge cases for amounts, captions,
 * colours, languages and saved settings.
 */
#include <QCoro/QCoroTask>
#include "main/usercontrol1.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace zozi;

namespace {

// Labels are looked up by object name, so renaming one in the tile makes findChild return null and
// the callers here dereference it.
QLabel* picture(UserControl1& tile, int i) { return tile.findChild<QLabel*>(QStringLiteral("Picture%1").arg(i)); }

// Picture1..Picture5 left to right: "-" for a hidden position, else its digit ("-1250" is 12,50).
QString digits(UserControl1& tile)
{
    QString s;
    for (int i = 1; i <= 5; ++i) {
        // isHidden reports an explicit hide. isVisible would be false for all positions, since the
        // tile itself is never shown.
        QLabel* p = picture(tile, i);
        // A position that was never drawn has no "digito" property and also reads as 0, so tests
        // that must tell the two apart check isValid instead.
        s += p->isHidden() ? QChar('-') : QChar('0' + p->property("digito").toInt());
    }
    return s;
}

} // namespace

class TestUserControl1 : public QObject {
    Q_OBJECT
    SharedState state;
    // Holds a reference to state, so state has to be declared first and is reset by assignment
    // rather than replaced.
    MainContext ctx{state};

    // Actualizar clears a table's flag when it draws. Starting with the flags true makes that
    // clearing, or its absence, visible.
    void allDisplaySlotsSent() { state.valor_enviado_display.fill(true); }

private slots:
    // The expected texts use a decimal comma, so the result must not depend on the locale of the
    // machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }
    void init()
    {
        state = SharedState{};
        ctx.idioma = 0;
    }

    void createdTile()
    {
        UserControl1 tile(ctx);
        QCOMPARE(tile.size(), QSize(151, 215));
        QCOMPARE(tile.Mesa(), QStringLiteral("Inactivo"));
        QCOMPARE(tile.Tip(), QString());
        // 99999 stands for "nothing drawn yet"; firstCallDraws shows what follows when the real
        // amount equals it.
        QCOMPARE(tile.valor_ant, 99999);
        QVERIFY(tile.Pagar_Enable());
        QVERIFY(tile.findChild<QPushButton*>("Command_pagar")->isHidden());
        QVERIFY(tile.findChild<QPushButton*>("Command_preco_esp")->isHidden());
        QVERIFY(tile.findChild<QLabel*>("Image_empregado")->isHidden());
        QCOMPARE(tile.findChild<QPushButton*>("Command_pagar")->text(),
                 QString(93, ' ') + "Efectuar Pagamento");
        QVERIFY(picture(tile, 1)->isHidden());
        QVERIFY(picture(tile, 2)->isHidden());
        for (int i = 3; i <= 7; ++i) QVERIFY(!picture(tile, i)->isHidden());
    }

    void amount_data()
    {
        QTest::addColumn<qint32>("cents");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "--000" << "0";
        QTest::newRow("5 cents") << 5 << "--005" << "0,05";
        QTest::newRow("9,99") << 999 << "--999" << "9,99";
        // Leading positions hide while they are 0, but the last three stay: 1000 cents gives
        // "-1000", while 5 cents gives "--005". The text drops trailing decimal zeros, so 10,00
        // reads "10".
        QTest::newRow("10,00") << 1000 << "-1000" << "10";
        QTest::newRow("12,50") << 1250 << "-1250" << "12,5";
        QTest::newRow("100,05") << 10005 << "10005" << "100,05";
        QTest::newRow("200,00 keeps its tens 0") << 20000 << "20000" << "200";
        // Just the last five digits fit. 100000 leaves 00000, where position 1 hides for its 0 but
        // position 2 stays because the amount is above 9,99.
        QTest::newRow("1000,00 drops the thousands") << 100000 << "-0000" << "1000";
        QTest::newRow("123456,78 has no group separator") << 12345678 << "45678" << "123456,78";
    }
    void amount()
    {
        QFETCH(qint32, cents);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        UserControl1 tile(ctx);
        tile.setMesa("Mesa 12");
        tile.Actualizar(cents);
        QCOMPARE(digits(tile), shown);
        QCOMPARE(tile.valor_a_pagar, text);
        QCOMPARE(tile.valor_ant, cents);
        // The tile's own visibility fields must agree with the labels, whichever row is drawn.
        QCOMPARE(tile.pic1_vis, !picture(tile, 1)->isHidden());
        QCOMPARE(tile.pic2_vis, !picture(tile, 2)->isHidden());
    }

    void amountShrinkingHidesHigherDigits()
    {
        UserControl1 tile(ctx);
        tile.setMesa("Mesa 12");
        tile.Actualizar(12345);
        QCOMPARE(digits(tile), QStringLiteral("12345"));
        // Going from five digits to two must hide positions 1 and 2 again, not leave the old 1 and
        // 2 showing.
        tile.Actualizar(45);
        QCOMPARE(digits(tile), QStringLiteral("--045"));
        QVERIFY(!tile.pic1_vis && !tile.pic2_vis);
    }

    void sameAmountTwiceChangesNothing()
    {
        UserControl1 tile(ctx);
        tile.setMesa("Mesa 12");
        tile.Actualizar(1250);
        // The flag, the text and the last digit are altered by hand after the first draw. A second
        // draw of 1250 would overwrite them, so finding them intact proves the call returned
        // early.
        state.valor_enviado_display[11] = true;
        tile.valor_a_pagar = "untouched";
        picture(tile, 5)->setProperty("digito", 7);

        tile.Actualizar(1250);
        QVERIFY(state.valor_enviado_display[11]);
        QCOMPARE(tile.valor_a_pagar, QStringLiteral("untouched"));
        QCOMPARE(picture(tile, 5)->property("digito").toInt(), 7);
    }

    void firstCallDraws_data()
    {
        QTest::addColumn<qint32>("cents");
        QTest::addColumn<bool>("draws");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("99998") << 99998 << true;
        // Equal to the initial valor_ant, so the first call looks like a repeat and skips drawing.
        QTest::newRow("exactly 99999") << 99999 << false;
    }
    void firstCallDraws()
    {
        QFETCH(qint32, cents);
        QFETCH(bool, draws);
        allDisplaySlotsSent();
        UserControl1 tile(ctx);
        tile.setMesa("Mesa 3");
        tile.Actualizar(cents);
        QCOMPARE(state.valor_enviado_display[2], !draws);
        QCOMPARE(tile.valor_a_pagar.isEmpty(), !draws);
        QCOMPARE(picture(tile, 5)->property("digito").isValid(), draws);
    }

    void tableNumberFromCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("slot");   // -1: no table, nothing shared is touched
        // Slots count from 0, so table 12 uses index 11. Captions are accepted for tables 1 to 48.
        QTest::newRow("Mesa 12") << "Mesa 12" << 11;
        QTest::newRow("Mesa 9") << "Mesa 9" << 8;
        QTest::newRow("Billar 1") << "Billar 1" << 0;
        QTest::newRow("Billiard 48") << "Billiard 48" << 47;
        QTest::newRow("Inactivo") << "Inactivo" << -1;
        QTest::newRow("Mesa X") << "Mesa X" << -1;
        QTest::newRow("Mesa 0") << "Mesa 0" << -1;
        QTest::newRow("Mesa 49") << "Mesa 49" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void tableNumberFromCaption()
    {
        QFETCH(QString, caption);
        QFETCH(int, slot);
        allDisplaySlotsSent();
        UserControl1 tile(ctx);
        tile.setMesa(caption);
        tile.Actualizar(1250);
        // With slot -1 no index matches, so the loop then requires all flags to remain true.
        for (int i = 0; i < state.valor_enviado_display.size(); ++i)
            QCOMPARE(state.valor_enviado_display[i], i != slot);
        // Without a table nothing is drawn and the amount stays due for the next call.
        QCOMPARE(tile.valor_ant, slot < 0 ? 99999 : 1250);
        QCOMPARE(picture(tile, 5)->property("digito").isValid(), slot >= 0);
    }

    void cor_data()
    {
        QTest::addColumn<QString>("bgr");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << "255" << QColor(255, 0, 0);
        // The number holds red in the low byte, then green, then blue: 49152 is 192 * 256, hence
        // green 192, and 12582912 is 192 * 65536, hence blue 192.
        QTest::newRow("green") << "49152" << QColor(0, 192, 0);
        QTest::newRow("olive") << "49344" << QColor(192, 192, 0);
        QTest::newRow("blue") << "12582912" << QColor(0, 0, 192);
        QTest::newRow("grey") << "12632256" << QColor(192, 192, 192);
    }
    void cor()
    {
        QFETCH(QString, bgr);
        QFETCH(QColor, colour);
        UserControl1 tile(ctx);
        QCOMPARE(tile.Cor(), QStringLiteral("0"));
        tile.setCor(bgr);
        QCOMPARE(tile.Cor(), bgr);
        QCOMPARE(tile.findChild<QLabel*>("Label_mesa")->palette().color(QPalette::WindowText), colour);
    }

    void specialPriceByLanguage_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("pt") << 0 << "Tarifa Especial" << QRect(33, 184, 88, 25);
        QTest::newRow("en") << 1 << "Special Price" << QRect(33, 184, 88, 25);
        // The Spanish button is 16 pixels wider and starts 8 further left, which keeps the same
        // centre at x = 77.
        QTest::newRow("es") << 2 << "Precio Especial" << QRect(25, 184, 104, 25);
        QTest::newRow("fr") << 3 << QString::fromUtf8("Prix Spécial") << QRect(33, 184, 88, 25);
    }
    void specialPriceByLanguage()
    {
        QFETCH(int, idioma);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        // Set before the tile is built, since the caption and geometry are checked straight after
        // construction.
        ctx.idioma = idioma;
        UserControl1 tile(ctx);
        auto* button = tile.findChild<QPushButton*>("Command_preco_esp");
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), geometry);
    }

    void savedSettings_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("payEnabled");
        QTest::addColumn<QString>("restoredCaption");
        QTest::newRow("saving defaults come back as restoring defaults")
            << "Mesa X" << "" << true << "Inactivo";
        QTest::newRow("other values are kept") << "Mesa 5" << "SN: A123456" << false << "Mesa 5";
    }
    void savedSettings()
    {
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        QFETCH(bool, payEnabled);
        QFETCH(QString, restoredCaption);
        UserControl1 placed(ctx);
        placed.setMesa(caption);
        placed.setTip(tip);
        placed.setPagar_Enable(payEnabled);

        UserControl1 restored(ctx);
        // A caption different from both the saved and the default one shows that ReadProperties
        // really writes it, even when it falls back to "Inactivo".
        restored.setMesa("Mesa 40");
        restored.ReadProperties(placed.WriteProperties());
        QCOMPARE(restored.Mesa(), restoredCaption);
        QCOMPARE(restored.Tip(), tip);
        QCOMPARE(restored.Pagar_Enable(), payEnabled);
    }

    void sleepKeepsOtherTimersRunning()
    {
        UserControl1 tile(ctx);
        int ticks = 0;
        QTimer other;
        connect(&other, &QTimer::timeout, [&] { ++ticks; });
        other.start(5);
        bool clicked = false;
        QTimer::singleShot(0, [&] { clicked = true; });

        // waitFor spins the event loop until the coroutine ends, so the 5 ms timer and the queued
        // single shot can fire during the 100 ms wait. A blocking sleep would leave both checks
        // below failing.
        QCoro::waitFor(tile.Sleep(100));
        QVERIFY(ticks > 0);
        QVERIFY(clicked);
        QVERIFY(!tile.findChild<QTimer*>("Timer_sleep")->isActive());
    }
};

// Supplies the application object that widgets need. The moc include after it is required because
// a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUserControl1)
#include "test_usercontrol1.moc"
