// The configuration menu, the second menu, the lighting switch and the please-wait window.
#include "common/vbcolor.h"
#include "operator/form_aguarde.h"
#include "operator/form_login.h"
#include "operator/form_menu.h"
#include "operator/form_menu1.h"
#include "operator/standin.h"
#include "operator_fixture.h"
#include "program/program.h"
#include "support/hall_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace zozi;
using namespace zozi::testing;

namespace {

// Red is in the low byte, as 0x0000FF for red shows, the reverse of Qt's 0xRRGGBB. Compare these
// with what `background` returns, not with a `QRgb`.
constexpr quint32 kGreen = 0x80FF80;
constexpr quint32 kYellow = 0xC0FFFF;
constexpr quint32 kRed = 0x0000FF;

// Reads the switch from the database, so a test can tell a stored change from one made just in the
// context's `luzes`.
bool storedLuzes()
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    return db::yes(d.scalar(QStringLiteral("SELECT luzes FROM Parametros ORDER BY id LIMIT 1")));
}

// The configuration menu as the login leaves it: shown, header buttons disabled.
Form_menu1* openMenu1(OperatorHall& hall)
{
    // Tests that expect `header()` to be 1 after leaving the menu would prove nothing if the
    // buttons had been enabled all along.
    hall.main().setHeaderButtonsEnabled(false);
    return qobject_cast<Form_menu1*>(hall.screens().show(QStringLiteral("Form_menu1")));
}

// `get` loads the screen without showing it. Its buttons can be clicked while hidden, and it can
// mirror changes made elsewhere.
Form_menu* secondMenu(OperatorHall& hall) { return qobject_cast<Form_menu*>(hall.screens().get(QStringLiteral("Form_menu"))); }

} // namespace

// The two menus share their numbering where they share a function: `Command6` switches the
// lighting, `Command14` the subtotals, and `Command13` is Voltar.
class TestOperatorMenus : public QObject {
    Q_OBJECT
private slots:
    void aguarde_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("text");
        QTest::newRow("PT") << 0 << "Aguarde por favor...";
        QTest::newRow("EN") << 1 << "Please wait...";
        QTest::newRow("ES") << 2 << "Por favor espere...";
        QTest::newRow("FR") << 3 << "S'il vous plaît attendre...";
    }
    // Runs the window through its whole life: closing before it was ever shown, showing, and
    // closing for good. The context's `aguardeVisible` has to follow along at each step.
    void aguarde()
    {
        QFETCH(int, idioma);
        QFETCH(QString, text);
        OperatorHall hall;
        QVERIFY(hall.start([&] { writeIdioma(idioma); }));
        closeAguarde(hall.screens()); // never shown: nothing happens
        showAguarde(hall.screens());
        auto* w = hall.screen<Form_Aguarde>("Form_Aguarde");
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->Label1->text(), text);
        // The title stays Portuguese in all four languages; the label alone is translated.
        QCOMPARE(w->windowTitle(), QStringLiteral("Quorvila Zozi - Em comunicação"));
        QCOMPARE(w->size(), QSize(260, 54));
        // `QRect::center` rounds to whole pixels, so a difference of one pixel on each axis is
        // accepted.
        QVERIFY((w->geometry().center() - QGuiApplication::primaryScreen()->geometry().center()).manhattanLength() <= 2);
        QVERIFY(hall.ctx().aguardeVisible);
        closeAguarde(hall.screens());
        QVERIFY(!hall.ctx().aguardeVisible);
        // Closing unloads the window instead of hiding it, so the next `showAguarde` has to build
        // it again.
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_Aguarde")));
    }

    // The caption depends on where the switch was pressed. From the configuration menu it comes in
    // the program's language; from the second menu or its menu item it is "Luzes Activadas" or
    // "Luzes" in the English, French and Spanish rows too.
    void lighting_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("idioma");
        QTest::addColumn<bool>("wasOn");
        QTest::addColumn<QString>("caption"); // on every mirror button after the toggle
        QTest::newRow("config menu PT off") << "Form_menu1.Command6" << 0 << true << "Iluminação Desactivada";
        QTest::newRow("config menu EN on") << "Form_menu1.Command6" << 1 << false << "Lightning Enabled";
        QTest::newRow("config menu ES off") << "Form_menu1.Command6" << 2 << true << "Iluminación Deshabilitada";
        QTest::newRow("config menu FR on") << "Form_menu1.Command6" << 3 << false << "Eclairage Activé";
        QTest::newRow("second menu button EN on") << "Form_menu.Command6" << 1 << false << "Luzes Activadas";
        QTest::newRow("second menu button FR off") << "Form_menu.Command6" << 3 << true << "Luzes";
        QTest::newRow("menu item PT on") << "Form_menu.mnu_luzes" << 0 << false << "Luzes Activadas";
        QTest::newRow("menu item ES off") << "Form_menu.mnu_luzes" << 2 << true << "Luzes";
    }
    // One toggle must reach the database, the context, the second menu's item and button, the main
    // screen's button and, if open, the configuration menu. Each row starts from the opposite of
    // the state it expects.
    void lighting()
    {
        QFETCH(QString, place);
        QFETCH(int, idioma);
        QFETCH(bool, wasOn);
        QFETCH(QString, caption);
        OperatorHall hall;
        QVERIFY(hall.start([&] {
            writeIdioma(idioma);
            writeLuzes(wasOn);
        }));
        QCOMPARE(hall.ctx().luzes, wasOn);
        hall.main().poller().setEnabled(false); // the light buttons stay as the toggle leaves them
        // One table with its light active and one without, so the last two checks can tell the
        // tables apart.
        hall.ctx().state.mesas[0].activo_luz = true;
        hall.ctx().state.mesas[1].activo_luz = false;
        // Loaded before the toggle, so that there is a hidden second menu for the change to be
        // mirrored on.
        Form_menu* menu = secondMenu(hall);
        QVERIFY(menu && !menu->isVisible());

        // Stays null in the rows that press elsewhere, which skips the check of the configuration
        // menu's own button.
        Form_menu1* menu1 = nullptr;
        if (place == QLatin1String("Form_menu1.Command6")) {
            menu1 = openMenu1(hall);
            menu1->Command6->click();
        } else if (place == QLatin1String("Form_menu.Command6")) {
            menu->Command6->click();
        } else {
            menu->mnu_luzes->trigger();
        }
        const bool on = !wasOn;
        QCOMPARE(storedLuzes(), on);
        QCOMPARE(hall.ctx().luzes, on);
        QCOMPARE(menu->mnu_luzes->isChecked(), on);
        QCOMPARE(menu->Command6->text(), caption);
        QCOMPARE(background(menu->Command6), on ? kGreen : kRed);
        QCOMPARE(hall.main().Command2->text(), caption);
        // With the lighting on, the main screen's button is yellow where the menus' are green. Off
        // is red on all of them.
        QCOMPARE(background(hall.main().Command2), on ? kYellow : kRed);
        if (menu1) {
            QCOMPARE(menu1->Command6->text(), caption);
            QCOMPARE(background(menu1->Command6), on ? kGreen : kRed);
        }
        // A table's light button needs both the switch and the table's own `activo_luz`. Table 0
        // therefore follows the switch, while table 1 stays disabled whichever way it goes.
        QCOMPARE(hall.main().Command_mesa(0)->isEnabled(), on);
        QVERIFY(!hall.main().Command_mesa(1)->isEnabled());
    }

    // Renaming the table makes the write fail while the program runs. The operator must be told,
    // and the context, the captions and the colours must all stay as they were, so nothing on
    // screen claims a state that was not stored.
    void lightingNotStoredChangesNothing()
    {
        OperatorHall hall;
        QVERIFY(hall.start([] { writeLuzes(true); }));
        Form_menu1* menu1 = openMenu1(hall);
        // Remembered before the click, since the test cares that the main caption is unchanged and
        // not what it says.
        const QString mainCaption = hall.main().Command2->text();
        {
            db::Db d(QString::fromLatin1(db::kComunicacao));
            d.exec(QStringLiteral("ALTER TABLE Parametros RENAME TO Parametros_old"));
        }
        menu1->Command6->click();
        QMessageBox* box = operatorMessage();
        QVERIFY(box);
        // Just the opening sentence is compared, leaving the rest of the message free to vary.
        QVERIFY2(box->text().startsWith(QStringLiteral("A iluminação não foi alterada.")), qPrintable(box->text()));
        QVERIFY(hall.ctx().luzes);
        QVERIFY(secondMenu(hall)->mnu_luzes->isChecked());
        QCOMPARE(hall.main().Command2->text(), mainCaption);
        QCOMPARE(menu1->Command6->text(), QStringLiteral("Iluminação Activada"));
        QCOMPARE(background(menu1->Command6), kGreen);
        box->button(QMessageBox::Ok)->click();
    }

    void configMenuOnLoad_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<bool>("luzes");
        QTest::addColumn<QString>("lighting");
        QTest::addColumn<QString>("subtotals");
        QTest::addColumn<QString>("cashUp");
        QTest::addColumn<QString>("clock");
        QTest::newRow("PT on") << 0 << true << "Iluminação Activada" << "Ocultar Subtotais" << "Fecho do Dia" << "Horas";
        QTest::newRow("EN off") << 1 << false << "Lighting Disabled" << "Hiding Sub Totals" << "Cash-Up" << "Time";
        // The leading space belongs to the expected caption, and the comparison is exact. The row
        // for the lighting switched on has none.
        QTest::newRow("ES off") << 2 << false << " Lámparas Deshabilitadas" << "Ocultando Sub Totales" << "Cierre de Caja"
                                << "Fecha";
        QTest::newRow("ES on") << 2 << true << "Lámparas Habilitadas" << "Ocultando Sub Totales" << "Cierre de Caja"
                               << "Fecha";
        QTest::newRow("FR on") << 3 << true << "Eclairage Activé" << "Cacher les sous-totaux" << "Cash-Up" << "Heure";
    }
    // Checks the captions the menu gives itself on loading, before anything is pressed. They are
    // worded apart from those a press sets: in Spanish "Lámparas Habilitadas" here, but
    // "Iluminación Deshabilitada" after a toggle.
    void configMenuOnLoad()
    {
        QFETCH(int, idioma);
        QFETCH(bool, luzes);
        QFETCH(QString, lighting);
        QFETCH(QString, subtotals);
        QFETCH(QString, cashUp);
        QFETCH(QString, clock);
        OperatorHall hall;
        QVERIFY(hall.start([&] {
            writeIdioma(idioma);
            writeLuzes(luzes);
        }));
        Form_menu1* menu1 = openMenu1(hall);
        QCOMPARE(menu1->windowTitle(), QStringLiteral("Quorvila Zozi - Bilhares"));
        QCOMPARE(menu1->Command6->text(), lighting);
        QCOMPARE(background(menu1->Command6), luzes ? kGreen : kRed);
        QCOMPARE(menu1->Command14->text(), subtotals);
        // Subtotals are hidden after a fresh start, so the button is red in each row, whatever the
        // lighting is.
        QCOMPARE(background(menu1->Command14), kRed);
        // Looked up by object name among the direct children, so a `Command1` nested deeper in the
        // window would not be taken for it.
        auto* copy = menu1->findChild<QPushButton*>(QStringLiteral("Command1"), Qt::FindDirectChildrenOnly);
        QVERIFY(copy && !copy->isEnabled());
        QCOMPARE(copy->text(), cashUp);
        QCOMPARE(menu1->Label_horas_menu->text(), clock);
        QCOMPARE(menu1->width(), QGuiApplication::primaryScreen()->geometry().width());
        // Both menus name the version that --version gives.
        auto* menu = qobject_cast<Form_menu*>(hall.screens().get(QStringLiteral("Form_menu")));
        QVERIFY(menu);
        for (QWidget* w : {static_cast<QWidget*>(menu1), static_cast<QWidget*>(menu)}) {
            // Gathers the text of all the labels, because the test does not depend on which one
            // carries the version. On a failure the gathered texts are printed.
            QStringList texts;
            for (QLabel* l : w->findChildren<QLabel*>()) texts << l->text();
            QVERIFY2(texts.contains(QStringLiteral("Versão ") + programVersion()), qPrintable(texts.join('|')));
        }
    }

    // In Portuguese the button reads "A Mostrar Valores" after a press but "A Mostrar Subtotais"
    // when the menu loads with subtotals shown. The other three languages use one wording for
    // both, yet the columns are kept apart.
    void subTotals_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("shownPress");
        QTest::addColumn<QString>("hiddenPress");
        QTest::addColumn<QString>("shownLoad");
        QTest::newRow("PT") << 0 << "A Mostrar Valores" << "A Ocultar Valores" << "A Mostrar Subtotais";
        QTest::newRow("EN") << 1 << "Showing Sub Totals" << "Hiding Sub Totals" << "Showing Sub Totals";
        QTest::newRow("ES") << 2 << "Mostrando Sub Totales" << "Ocultando Sub Totales" << "Mostrando Sub Totales";
        QTest::newRow("FR") << 3 << "Montrent les sous-totaux" << "Cacher les sous-totaux" << "Montrent les sous-totaux";
    }
    void subTotals()
    {
        QFETCH(int, idioma);
        QFETCH(QString, shownPress);
        QFETCH(QString, hiddenPress);
        QFETCH(QString, shownLoad);
        OperatorHall hall;
        QVERIFY(hall.start([&] { writeIdioma(idioma); }));
        Form_menu1* menu1 = openMenu1(hall);
        menu1->Command14->click();
        QCOMPARE(hall.ctx().mostra_valores, 1);
        QCOMPARE(menu1->Command14->text(), shownPress);
        QCOMPARE(background(menu1->Command14), kGreen);
        // From this menu the switch also enables and disables the main screen's
        // `command_leiturax`, in step with `mostra_valores`.
        QVERIFY(hall.main().command_leiturax->isEnabled());
        menu1->Command14->click();
        QCOMPARE(hall.ctx().mostra_valores, 0);
        QCOMPARE(menu1->Command14->text(), hiddenPress);
        QCOMPARE(background(menu1->Command14), kRed);
        QVERIFY(!hall.main().command_leiturax->isEnabled());

        // Switched on and left that way: the setting lives in the context and so outlasts the
        // menu. Voltar unloads the window, so the old pointer must not be used again and
        // `openMenu1` fetches a new one.
        menu1->Command14->click();
        menu1->Command13->click();
        menu1 = openMenu1(hall);
        QCOMPARE(menu1->Command14->text(), shownLoad);
        QCOMPARE(background(menu1->Command14), kGreen);
    }

    void secondMenuSubTotals()
    {
        OperatorHall hall;
        QVERIFY(hall.start());
        Form_menu* menu = secondMenu(hall);
        // Taken before the press, as the test asks for no change and does not assume a state.
        const bool mainButton = hall.main().command_leiturax->isEnabled();
        menu->Command14->click();
        QCOMPARE(hall.ctx().mostra_valores, 1);
        QCOMPARE(menu->Command14->text(), QStringLiteral("A Mostrar Valores"));
        QCOMPARE(background(menu->Command14), kGreen);
        QCOMPARE(hall.main().command_leiturax->isEnabled(), mainButton); // this one leaves the main screen's button alone
        menu->Command14->click();
        QCOMPARE(hall.ctx().mostra_valores, 0);
        QCOMPARE(menu->Command14->text(), QStringLiteral("A Ocultar Valores"));
        QCOMPARE(background(menu->Command14), kRed);
    }

    // Voltar and the window's own close button end the menu alike.
    void backResumesPolling_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("Voltar") << false;
        QTest::newRow("window closed") << true;
    }
    void backResumesPolling()
    {
        QFETCH(bool, byClose);
        // Declared before the hall, so it is destroyed after it and the simulated line outlasts
        // the program using it.
        SimHall sim({1}, {});
        OperatorHall hall;
        QVERIFY(hall.start({}, {{1, sim.link}}, 1));
        Poller& poller = hall.main().poller();
        // Waits until a request has reached the simulator. Otherwise the stop below could be met
        // by a poller that had not yet begun.
        QVERIFY(QTest::qWaitFor([&] { return !sim.requests().isEmpty(); }, 10000));
        Form_menu1* menu1 = openMenu1(hall);

        // The serial settings' code stops the polling at the end of a tick.
        menu1->Command17->click();
        QCOMPARE(hall.ctx().state.janela_config, qint16(janela_comunicacao));
        QVERIFY(hall.visible("Form_comunicacao"));
        QVERIFY(QTest::qWaitFor([&] { return !poller.running() && !poller.inTick(); }, 10000));
        // Stopped for good: no tick is due that could start again.
        QVERIFY(!poller.scheduled() && poller.lineIdle());
        // Taken once the line is idle, so a higher count later can come just from polling that
        // started again.
        const qsizetype stopped = sim.requests().size();

        // `close` returns bool and `click` returns nothing; the cast to void gives both branches
        // of the conditional the same type.
        byClose ? void(menu1->close()) : menu1->Command13->click();
        QVERIFY(poller.running());
        QCOMPARE(hall.ctx().state.janela_config, qint16(janela_nenhuma));
        QCOMPARE(hall.header(), 1);
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_menu1")));
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_comunicacao"))); // closed unsaved
        // `running()` is merely a state. A new request at the simulator shows that the polling
        // really talks to the timers again.
        QVERIFY(QTest::qWaitFor([&] { return sim.requests().size() > stopped; }, 10000));
    }

    // Qt Test finds a test's rows by its name with `_data` added, so the two rows of the other
    // test are passed on here under this name.
    void secondMenuLightingRequest_data() { backResumesPolling_data(); }
    void secondMenuLightingRequest()
    {
        QFETCH(bool, byClose);
        OperatorHall hall;
        QVERIFY(hall.start());
        // The main screen has the please-wait window closed through this callback, so the test
        // connects it to the real `closeAguarde`.
        hall.main().onCloseAguarde = [&hall] { closeAguarde(hall.screens()); };
        Poller& poller = hall.main().poller();
        QVERIFY(poller.isEnabled());
        Form_menu* menu = secondMenu(hall);
        hall.main().setHeaderButtonsEnabled(false);
        menu->Command11->click();
        QVERIFY(hall.ctx().aguardeVisible);
        // Clearing the request takes the event loop, so the wait keeps events running for up to
        // ten seconds.
        QVERIFY(QTest::qWaitFor([&] { return !hall.ctx().state.pedido_iluminacao; }, 10000));
        // The lamps are read afresh and the polling goes on: it is never left stopped for good.
        QVERIFY(poller.running());
        QVERIFY(!hall.ctx().aguardeVisible);
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_Aguarde")));

        // Voltar or the window's close: hidden, header back
        menu->show();
        byClose ? void(menu->close()) : menu->Command13->click();
        // This menu is hidden when it is left, by either way out, and the header is given back
        // just as with the configuration menu.
        QVERIFY(!menu->isVisible());
        QCOMPARE(hall.header(), 1);
        QVERIFY(poller.running());
    }

    // A stand-in screen's close button does what its Voltar does.
    void standInCloseIsVoltar()
    {
        Screens screens;
        int backs = 0;
        screens.add(QStringLiteral("Form_x"), [&] {
            return makeStandIn(screens, QStringLiteral("Form_x"), QStringLiteral("X"), [&] { ++backs; });
        });
        QWidget* w = screens.show(QStringLiteral("Form_x"));
        QVERIFY(w);
        w->close();
        // Exactly one: closing must run the Voltar action, but not a second time while the window
        // is being unloaded.
        QCOMPARE(backs, 1);
        QVERIFY(!screens.isLoaded(QStringLiteral("Form_x")));
    }

    void secondMenuLoginEntries()
    {
        OperatorHall hall;
        QVERIFY(hall.start([] { QVERIFY(storeOperatorPassword(QStringLiteral("segredo"))); }));
        // Turned on so that a login placed by the second-monitor rule would show up at an x other
        // than 0.
        hall.ctx().state.usa_monitor2 = true;
        Form_menu* menu = secondMenu(hall);
        menu->Command8->click();
        auto* login = hall.screen<form_login>("form_login");
        QVERIFY(login && login->isVisible());
        QCOMPARE(login->windowTitle(), QStringLiteral("Programação"));
        QCOMPARE(login->x(), 0); // no second-monitor placement from this menu
        // The second menu opens the login without disabling the main screen's header, unlike the
        // header buttons themselves.
        QCOMPARE(hall.header(), 1);
        login->cmdCancel->click();
        QVERIFY(hall.ctx().destino_prog_contadores);

        // The tariff flag is still set, so "Modo" leads to the tariff screen.
        menu->Command7->click();
        // Fetched again, because cancelling unloaded the first login and its pointer no longer
        // holds.
        login = hall.screen<form_login>("form_login");
        QCOMPARE(login->windowTitle(), QStringLiteral("Modo"));
        login->txtPassword->setText(QStringLiteral("segredo"));
        login->cmdOK->click();
        // With both targets flagged, the tariff screen wins over the settings page, although the
        // title already says "Modo".
        QVERIFY(hall.visible("Form_prog_contadores"));
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_palavra_passe")));
        QCOMPARE(hall.header(), 1);
    }
};

// No screen layout is needed here, so Qt Test's ready-made main is enough.
QTEST_MAIN(TestOperatorMenus)
#include "test_operator_menus.moc"
