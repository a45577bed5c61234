// The cash-up confirmation screen: its answers, its sweep, its captions and its close button.
#include "cashup/form_fecho.h"
#include "support/program_fixture.h"

#include <QLabel>

using namespace zozi;
using namespace zozi::testing;

// Drives the confirmation screen inside a running program. Open starts the program, holds the
// poller and clicks Command1 on the main screen, so each test begins with the question showing and
// the header buttons off. A test then refuses, with Command3 or by closing the window, or confirms
// with Command2, or reads the captions. The answers are checked on the shared pedido_fecho flag,
// the main screen and the form itself.
class TestFormFecho : public QObject {
    Q_OBJECT

    struct Open {
        ProgramRun run{{1}, {}};
        Form_fecho* fecho = nullptr;
        bool start(int idioma = 0)
        {
            // A false result has to end the test, because fecho is still null then and the later
            // checks read through it.
            if (!run.start(1, 0)) return false;
            // The request must stay where "Sim" leaves it.
            run.main().poller().hold(QStringLiteral("test"));
            // The language has to be in place before the click that opens the screen with its
            // captions.
            run.program->context().idioma = idioma;
            run.main().Command1->click();
            fecho = qobject_cast<Form_fecho*>(run.program->screens().find(QStringLiteral("Form_fecho")));
            return fecho && fecho->isVisible();
        }
        // True needs all three buttons, so a negated call is already satisfied by one disabled
        // button.
        bool headerEnabled()
        {
            Form_contadores& m = run.main();
            return m.Command1->isEnabled() && m.Command_menu->isEnabled() && m.Command_consulta->isEnabled();
        }
        // Visibility is asked relative to the form, so the count does not depend on the window
        // itself being on screen.
        int dotsShown() const
        {
            int n = 0;
            for (QLabel* d : fecho->Shape7) n += d->isVisibleTo(fecho) ? 1 : 0;
            return n;
        }
    };

private slots:
    void noClosesAndGivesTheHeaderBack_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::addColumn<bool>("running");
        QTest::newRow("Não") << false << false;
        QTest::newRow("window close") << true << false;
        // Asked anew by a cash-up that restarts its reads.
        QTest::newRow("Não during a running cash-up") << false << true;
    }
    void noClosesAndGivesTheHeaderBack()
    {
        QFETCH(bool, closeButton);
        QFETCH(bool, running);
        Open o;
        QVERIFY(o.start());
        // Set while the answer is given and cleared again before the checks, so it is the answer
        // itself that meets a running cash-up.
        o.run.state().fecho_em_curso = running;
        QVERIFY(!o.headerEnabled());
        const bool light0 = o.run.main().Command_mesa(0)->isEnabled();
        if (closeButton) o.fecho->close();
        else o.fecho->Command3->click();
        o.run.state().fecho_em_curso = false;
        QVERIFY(o.headerEnabled());
        QVERIFY(!o.run.state().pedido_fecho);
        QCOMPARE(o.run.main().Command_mesa(0)->isEnabled(), light0);
        QTRY_VERIFY(!o.run.program->screens().isLoaded(QStringLiteral("Form_fecho")));
    }

    void simLeavesTheRequestAndSweeps()
    {
        Open o;
        QVERIFY(o.start());
        // Two tables are enabled beforehand, so the loop after the click can see them being
        // disabled.
        o.run.main().Command_mesa(0)->setEnabled(true);
        o.run.main().Command_mesa(47)->setEnabled(true);
        // Stopped so that finding it active after the click shows that Command2 started it.
        o.fecho->Timer1.stop();
        o.fecho->Command2->click();
        QVERIFY(o.run.state().pedido_fecho);
        for (int i = 0; i < kMaxTables; ++i) QVERIFY(!o.run.main().Command_mesa(i)->isEnabled());
        QVERIFY(!o.fecho->Label5->isVisible() && !o.fecho->Command2->isVisible() && !o.fecho->Command3->isVisible());
        QVERIFY(o.fecho->Label1->isVisible() && o.fecho->Label2->isVisible());
        QVERIFY(o.fecho->Timer1.isActive());
        QVERIFY(!o.headerEnabled());
        o.fecho->Timer1.stop();
        // From the row all lit: the first step darkens the leftmost dot, ten darken all, twenty light all.
        QCOMPARE(o.dotsShown(), 10);
        o.fecho->Timer1_Timer();
        QVERIFY(!o.fecho->Shape7[0]->isVisibleTo(o.fecho));
        QCOMPARE(o.dotsShown(), 9);
        // Nine more steps make ten. Step 11 lights dot 0 again, and the loop from 11 to 19
        // completes the twenty.
        for (int i = 1; i < 10; ++i) o.fecho->Timer1_Timer();
        QCOMPARE(o.dotsShown(), 0);
        o.fecho->Timer1_Timer();
        QVERIFY(o.fecho->Shape7[0]->isVisibleTo(o.fecho));
        for (int i = 11; i < 20; ++i) o.fecho->Timer1_Timer();
        QCOMPARE(o.dotsShown(), 10);
        // Once confirmed the screen waits for the cash-up: its close button does nothing.
        o.fecho->close();
        QVERIFY(o.fecho->isVisible());
        QVERIFY(!o.headerEnabled());
    }

    void captionsByLanguage_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("cashUpCopy");
        QTest::newRow("pt") << 0 << "Tem a certeza que pretende fazer o fecho?" << "Fecho em curso..." << "Fecho do Dia";
        QTest::newRow("en") << 1 << "Are you sure you want to cash-up?" << "Cashing up..." << "Cash-Up";
        QTest::newRow("es") << 2 << "Seguro que desea Cerrar Caja?" << "Cerrando Caja..." << "Cobrar/Cobrado";
        QTest::newRow("fr") << 3 << "Etes-vous sûr que vous voulez cash-up?" << "Cashing up..." << "Cash-Up";
    }
    void captionsByLanguage()
    {
        QFETCH(int, idioma);
        QFETCH(QString, question);
        QFETCH(QString, progress);
        QFETCH(QString, cashUpCopy);
        Open o;
        QVERIFY(o.start(idioma));
        QCOMPARE(o.fecho->Label5->text(), question);
        QCOMPARE(o.fecho->Label1->text(), progress);
        // The search stays among the form's direct children, so a button of this name nested
        // deeper would not be taken for it.
        auto* copy = o.fecho->findChild<QPushButton*>(QStringLiteral("Command1"), Qt::FindDirectChildrenOnly);
        QVERIFY(copy && !copy->isEnabled());
        QCOMPARE(copy->text(), cashUpCopy);
        // The clock shows the time of day only.
        QVERIFY(QTime::fromString(o.fecho->Label_horas->text(), QStringLiteral("HH:mm:ss")).isValid());
    }
};

QTEST_MAIN(TestFormFecho)
#include "test_form_fecho.moc"
