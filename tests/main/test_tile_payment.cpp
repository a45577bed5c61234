/*
 * Follows a payment from the click on the tile's pay button to what it leaves behind: flags and
 * amounts in the shared state, handover rows, the numbered receipt in the history and the printed
 * PDF. A test brings a tile to the stopped, unpaid state with paradoPorPagar, clicks, and checks
 * at once what the click itself must have stored. Printing, its warnings and the pause after a
 * payment end later, so those checks poll with the QTRY macros, which run the event loop. Receipts
 * are on from init; tests that want none clear epson_tm220 or numtalValid.
 */
#include "main/sound.h"
#include "tile_fixture.h"

#include <QTimer>

using namespace zozi;
using namespace zozi::testing;

class TestTilePayment : public QObject, TileWorld {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> pdfs;

    int receipts() { return scalar(db::kTaloes, "SELECT count(*) FROM historico").toInt(); }
    int storedLast() { return scalar(db::kConfig, "SELECT num_talao FROM user1").toInt(); }
    std::vector<NumberedReceipt> waiting()
    {
        // Opened anew on each call, so the rows are read from the database and not from anything
        // the tile holds in memory.
        db::Db d(QString::fromLatin1(db::kComunicacao));
        return waitingReceipts(d);
    }
    std::vector<PendingHandover> pending()
    {
        db::Db d(QString::fromLatin1(db::kComunicacao));
        return pendingHandovers(d);
    }

private slots:
    // The receipt test builds its expected date line with the default QLocale, so the locale is
    // fixed here, once, before any test runs; otherwise the text would follow the machine's
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }
    void init()
    {
        resetWorld();
        // A new folder for each data row: every row of the receipt test produces talao-42.pdf, and
        // a file left by the row before could be taken for the new one.
        pdfs = std::make_unique<QTemporaryDir>();
        // All 48 entries start as sent, so a false found after a click was put there by that
        // payment.
        for (int i = 0; i < 48; ++i) state.pagamento_enviado[i] = true;
        services->printer.usePdfFolder(pdfs->path());
        ctx.epson_tm220 = 1;
        // This is the last number given, not the next: starting from 0, the first receipt is
        // number 1.
        ctx.numtal = 0;
        ctx.numtalValid = true;
        ctx.usa_dupla_tarifa = false;
    }
    void cleanup()
    {
        pdfs.reset();
        clearWorld();
    }

    void paymentIsHandedOverAndTheTileIdles()
    {
        ctx.epson_tm220 = 0;
        ctx.usa_dupla_tarifa = true;
        Tile tile(ctx, 7);
        tile.paradoPorPagar(1234);
        sounds->clear();
        tile.Command_pagar_Click();

        // Table 7 at position 6, whatever its row.
        QCOMPARE(int(state.estado_pagamento[6]), 1);
        QVERIFY(!state.pagamento_enviado[6]);
        QCOMPARE(int(state.modo_display[6]), 0);
        QVERIFY(!state.modo_display_enviado[6]);
        QVERIFY(state.mesas[6].jogo_pago);
        QCOMPARE(state.valor_pago[6], 1234);
        const auto rows = pending();
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0].mesa, 7);
        QCOMPARE(rows[0].estado, 1);
        QCOMPARE(rows[0].valor, 1234);

        QCOMPARE(sounds->played(), QStringList{"responder_empregado"});
        QVERIFY(tile.pagar()->isHidden());
        QVERIFY(!tile.timer("Timer_euro")->isActive());
        QVERIFY(!tile.child("z")->isHidden());
        // The pause after a payment runs on its own; the click has returned already.
        QVERIFY(!tile.child("z")->isEnabled());
        // The caption is enabled again only once the event loop has run, so this polls where the
        // line before checks at once.
        QTRY_VERIFY(tile.child("z")->isEnabled());
        QVERIFY(!tile.child("Label_mesa")->isHidden());
        QVERIFY(!tile.precoEsp()->isHidden());
        QCOMPARE(tile.vez_do_som, std::uint8_t(0));
        // No receipt printer: nothing numbered.
        QCOMPARE(receipts(), 0);
        QCOMPARE(storedLast(), 0);
        // The next stopped tick finds the game paid.
        tile.modo_de_jogo(0);
        QVERIFY(!tile.timer("Timer_euro")->isActive());
    }

    void receipt_data()
    {
        QTest::addColumn<qint32>("cents");
        QTest::addColumn<QString>("total");
        QTest::newRow("0") << 0 << "0,00";
        // Amounts under one euro need the zero padding: 7 cents must read 0,07 and not 0,7.
        QTest::newRow("7") << 7 << "0,07";
        QTest::newRow("99") << 99 << "0,99";
        QTest::newRow("100") << 100 << "1,00";
        QTest::newRow("1234") << 1234 << "12,34";
        QTest::newRow("99999") << 99999 << "999,99";
    }
    void receipt()
    {
        QFETCH(qint32, cents);
        QFETCH(QString, total);
        ctx.numtal = 41;
        Tile tile(ctx, 7);
        tile.paradoPorPagar(cents);
        tile.Command_pagar_Click();
        // The amount is put aside with its receipt number before anything is printed; the click
        // returns while the job is still held open.
        QCOMPARE(pending().size(), std::size_t(1));
        // This has to be read before anything runs the event loop: once the job ends, the receipt
        // leaves the waiting list and the size would be 0.
        QCOMPARE(waiting().size(), std::size_t(1));
        QCOMPARE(waiting().at(0).numero, 42);
        QTRY_VERIFY(waiting().empty()); // marked printed when its job ended

        QCOMPARE(ctx.numtal, 42);
        QCOMPARE(storedLast(), 42);
        QCOMPARE(receipts(), 1);
        QCOMPARE(scalar(db::kTaloes, "SELECT total FROM historico WHERE numero=42").toString(), total);
        const QDateTime data = QDateTime::fromString(scalar(db::kTaloes, "SELECT Data FROM historico").toString(),
                                                     "yyyy-MM-dd HH:mm:ss");
        // The stored time need only be within ten minutes of now. The same value then builds the
        // expected printed line, so history and paper must agree to the second.
        QVERIFY(qAbs(data.secsTo(QDateTime::currentDateTime())) < 600);

        // Polls until the PDF yields text, since the file may not be complete when the receipt is
        // already marked printed.
        QTRY_VERIFY(!pdfLines(pdfs->filePath("talao-42.pdf")).isEmpty());
        const QStringList lines = pdfLines(pdfs->filePath("talao-42.pdf"));
        const QString when = QLocale().toString(data.date(), QLocale::ShortFormat) + " " + data.toString("HH:mm:ss");
        const QStringList expected{
            "Nome da Empresa",
            "Sala de Bilhares e Jogos",
            "Morada",
            QString::fromUtf8("Código Postal Localidade"),
            QString::fromUtf8("Contribuinte Nº"),
            "Bilhar" + QString(29, '.') + " " + total + QString::fromUtf8(" €"),
            when + QString::fromUtf8(" Talão Nº 42"),
            QString::fromUtf8("Este talão não serve de factura"),
            QString::fromUtf8("Iva incluido à taxa de 20%"),
            QString(50, '-'),
            "Quorvila Zozi",
            "www.quorvilazozi.pt",
        };
        QCOMPARE(lines, expected);
        QVERIFY(services->mensagens.isEmpty());
    }

    void consecutiveReceipts()
    {
        Tile a(ctx, 2);
        Tile b(ctx, 9);
        a.paradoPorPagar(500);
        b.paradoPorPagar(700);
        a.Command_pagar_Click();
        b.Command_pagar_Click();
        // Both clicks are made with no event loop in between, so the second receipt gets its
        // number without waiting for the first one's job to end.
        QCOMPARE(scalar(db::kTaloes, "SELECT group_concat(numero || ':' || total, ' ') FROM historico").toString(),
                 QStringLiteral("1:5,00 2:7,00"));
        QCOMPARE(storedLast(), 2);
    }

    // historico keeps the count: a number is never given twice, whichever file lagged behind.
    void numberingFollowsTheHighestKnown_data()
    {
        QTest::addColumn<int>("lastInHistory");
        QTest::addColumn<int>("lastInConfig");
        QTest::addColumn<int>("next");
        // The next number is the higher of the two plus one: 8 and 7 give 9, 0 and 10 give 11. The
        // last row goes past the largest signed 16-bit value, 32767, to 32768.
        QTest::newRow("config.db lost the last one") << 8 << 7 << 9;
        QTest::newRow("history emptied") << 0 << 10 << 11;
        QTest::newRow("past 32767") << 32767 << 32767 << 32768;
    }
    void numberingFollowsTheHighestKnown()
    {
        QFETCH(int, lastInHistory);
        QFETCH(int, lastInConfig);
        QFETCH(int, next);
        // Zero stands for an empty history, so no row is inserted for it.
        if (lastInHistory > 0)
            execSql(db::kTaloes, "INSERT INTO historico (numero, Data, total) VALUES (?, '2026-01-01 10:00:00', '1,00')",
                    {lastInHistory});
        ctx.numtal = lastInConfig;
        Tile tile(ctx, 1);
        tile.paradoPorPagar(300);
        tile.Command_pagar_Click();
        QCOMPARE(ctx.numtal, next);
        QCOMPARE(storedLast(), next);
        QCOMPARE(scalar(db::kTaloes, "SELECT max(numero) FROM historico").toInt(), next);
    }

    void secondClickDuringThePaymentPaysNothing()
    {
        Tile tile(ctx, 7);
        tile.setPaymentWaits(50, 50);
        tile.paradoPorPagar(1234);
        QTimer::singleShot(0, this, [&] { tile.Command_pagar_Click(); });
        QTimer::singleShot(10, this, [&] { tile.Command_pagar_Click(); });
        tile.Command_pagar_Click();
        // Payments of one table add up until the timer takes them, so 1234 rather than 2468 means
        // the amount was counted once.
        QCOMPARE(state.valor_pago[6], 1234);
        QCOMPARE(pending().at(0).valor, 1234);
        QCOMPARE(receipts(), 1);
    }

    void gameStartDuringThePaymentCountsNothing()
    {
        Tile tile(ctx, 7);
        tile.setPaymentWaits(50, 50);
        tile.paradoPorPagar(1234);
        QTimer::singleShot(0, this, [&] { tile.modo_de_jogo(1); });
        tile.Command_pagar_Click();
        QVERIFY(services->avisos.isEmpty());
        QCOMPARE(scalar(db::kComunicacao, "SELECT valor FROM Tbrecebido").toInt(), 0);
        QCOMPARE(state.valor_pago[6], 1234);
    }

    void printerTrouble_data()
    {
        QTest::addColumn<bool>("absent");
        QTest::addColumn<int>("warnings");   // after two payments
        QTest::newRow("no printer: told once") << true << 1;
        QTest::newRow("failing printer: told each time") << false << 2;
    }
    void printerTrouble()
    {
        QFETCH(bool, absent);
        QFETCH(int, warnings);
        if (absent)
            services->printer.useSystemPrinter("zozi-no-such-printer");
        else
            services->printer.usePdfFolder(pdfs->filePath("missing/folder"));
        Tile a(ctx, 3);
        Tile b(ctx, 4);
        a.paradoPorPagar(200);
        b.paradoPorPagar(300);
        a.Command_pagar_Click();
        b.Command_pagar_Click();
        // The warnings come after the clicks have returned, so the count is polled.
        QTRY_COMPARE(services->mensagens.size(), warnings);
        // The payments went through all the same, their receipts still listed as not printed.
        QCOMPARE(waiting().size(), std::size_t(2));
        QCOMPARE(receipts(), 2);
        QCOMPARE(pending().size(), std::size_t(2));
        QVERIFY(a.pagar()->isHidden() && b.pagar()->isHidden());
    }

    void unreadableReceiptNumberNumbersNothing()
    {
        // Without a known last number no receipt can be numbered. Both payments still count, at
        // positions 2 and 3 for tables 3 and 4, and the two together give a single message.
        ctx.numtalValid = false;
        Tile a(ctx, 3);
        Tile b(ctx, 4);
        a.paradoPorPagar(200);
        b.paradoPorPagar(300);
        a.Command_pagar_Click();
        b.Command_pagar_Click();
        QCOMPARE(receipts(), 0);
        QCOMPARE(storedLast(), 0);
        QCOMPARE(services->mensagens.size(), 1);
        QCOMPARE(state.valor_pago[2], 200);
        QCOMPARE(state.valor_pago[3], 300);
    }

    // A second payment before the first reached the timer adds up instead of replacing it.
    void paymentsWaitingForTheTimerAddUp()
    {
        ctx.epson_tm220 = 0;
        Tile tile(ctx, 5);
        tile.paradoPorPagar(400);
        tile.Command_pagar_Click();
        tile.paradoPorPagar(600);
        tile.Command_pagar_Click();
        // 400 + 600 = 1000, for table 5 at position 4. The stored handover must carry the same sum
        // as the shared state.
        QCOMPARE(state.valor_pago[4], 1000);
        QCOMPARE(pending().at(0).valor, 1000);
    }
};

QTEST_MAIN(TestTilePayment)
#include "test_tile_payment.moc"
