#include "main/form_aviso.h"
#include "main/form_contadores.h"
#include "main/receipt.h"
#include "tariffs/form_programa_tarifas.h"
#include "tile_fixture.h"

using namespace zozi;
using namespace zozi::testing;

// The main screen's side of what the tiles ask of it.
class TestTileServices : public QObject {
    Q_OBJECT
    std::unique_ptr<DataFolder> folder;
    SharedState state;
    MainContext ctx{state};
    std::unique_ptr<Link> link;
    std::unique_ptr<Form_contadores> screen;

    Form_aviso* aviso() { return screen->findChild<Form_aviso*>(); }

private slots:
    void init()
    {
        folder = std::make_unique<DataFolder>();
        state = SharedState{};
        link = std::make_unique<Link>(state);
        screen = std::make_unique<Form_contadores>(ctx, *link);
    }
    void cleanup()
    {
        screen.reset();
        link.reset();
        folder.reset();
    }

    // The button a tile is given is the one that switches its own table's light.
    void lightButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("first") << 0;
        QTest::newRow("second page") << 10;
        QTest::newRow("last") << 47;
    }
    void lightButtons()
    {
        QFETCH(int, index);
        ctx.luzes = true;
        QPushButton* b = screen->lightButton(index);
        QVERIFY(b);
        QCOMPARE(b->text(), QString::number(index + 1));
        b->setEnabled(true);
        b->click();
        QCOMPARE(int(state.pedido_luz), index + 1);
        QCOMPARE(int(state.comandos_luz[index + 1].mesa), index + 1);
        ctx.luzes = false;
        state.pedido_luz = 0;
    }

    void oneNoticeWindow()
    {
        screen->showAviso("A Mesa 2 tem 1,00€ por pagar!");
        screen->showAviso("A Mesa 5 tem 3,00€ por pagar!");
        QCOMPARE(screen->findChildren<Form_aviso*>().size(), 1);
        QVERIFY(aviso()->isVisible());
        QCOMPARE(aviso()->windowTitle(), QStringLiteral("Quorvila Zozi"));
        // Every table counted while it is up, in turn.
        const QString both = QString::fromUtf8("A Mesa 2 tem 1,00€ por pagar!\nA Mesa 5 tem 3,00€ por pagar!");
        QCOMPARE(aviso()->Label_aviso->text(), both);
        QCOMPARE(aviso()->Label1->text(), QString::fromUtf8("O mesmo será contabilizado como recebido!"));
        screen->showAviso(QString());
        QCOMPARE(aviso()->Label_aviso->text(), both);

        // OK unloads it: the next notice without a text shows the design text.
        aviso()->Command_ok->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!aviso());
        screen->showAviso(QString());
        QCOMPARE(aviso()->Label_aviso->text(), QStringLiteral("Aviso"));
    }

    // The printer's choice and what the operator was told last for the whole run: a receipt
    // printed later goes where the printer was pointed earlier.
    void oneReceiptPrinter()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        screen->receiptPrinter().usePdfFolder(out.path());
        screen->receiptPrinter().avisouSemImpressora = true;
        QString error;
        bool done = false;
        ReceiptPrinter::Result result = ReceiptPrinter::Result::Failed;
        screen->receiptPrinter().start({{10, QStringLiteral("Mesa 1")}}, QStringLiteral("talao1"), 1, screen.get(),
                                       [&](ReceiptPrinter::Result r, const QString& e) {
                                           result = r;
                                           error = e;
                                           done = true;
                                       });
        QTRY_VERIFY(done);
        QCOMPARE(result, ReceiptPrinter::Result::Printed);
        QVERIFY2(QFileInfo::exists(QDir(out.path()).filePath("talao1.pdf")), qPrintable(error));
        QVERIFY(screen->receiptPrinter().avisouSemImpressora);
    }

    // The real line: the polling is held only while the screen writes, and a timer that does
    // not answer (here: the port is closed) leaves its request pending.
    void tariffScreenOnTheLink()
    {
        state.mesas[3].numero = "4";
        state.mesas[3].endereco = "A8322C0";
        state.programar_tarifa_especial[4] = true;
        screen->openProgramaTarifas();
        auto* tarifas = screen->findChild<Form_programa_tarifas*>();
        QVERIFY(tarifas);
        tarifas->Timer_tarifa_especial_Timer();
        QTRY_VERIFY(!tarifas->passando());
        QVERIFY(!screen->poller().held());
        QVERIFY(state.programar_tarifa_especial[4]);
        QCOMPARE(screen->shownMessages.count("Error while programming"), 1);

        // A second request reuses the open screen.
        screen->openProgramaTarifas();
        QCOMPARE(screen->findChildren<Form_programa_tarifas*>().size(), 1);
    }
};

QTEST_MAIN(TestTileServices)
#include "test_tile_services.moc"
