// The operator login opened from the main screen's header buttons, on two screens side by side.
#include "common/language.h"
#include "operator/form_login.h"
#include "operator/form_menu1.h"
#include "operator_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace zozi;
using namespace zozi::testing;

namespace {

// These three lists are indexed by `idioma`, where 0 is Portuguese, 1 English, 2 Spanish and 3
// French, so the order of the entries must follow those codes.
const QStringList kQueriesTitle{"Consulta", "Queries", "Consultar", "Recherche"};
const QStringList kWrong{"Palavra passe errada!", "Wrong Password!", "Contraseña erronea!", "Mot de passe incorrect!"};
const QStringList kErrorTitle{"Erro", "Error", "Error", "D'erreur"};

// Goes by the centre of the window's frame, so a window that reaches slightly over an edge still
// counts for the screen holding most of it. The result is empty when that centre lies on no
// screen. The names come from the screens.json that `main` writes.
QString screenOf(QWidget* w)
{
    const QScreen* s = QGuiApplication::screenAt(w->frameGeometry().center());
    return s ? s->name() : QString();
}

// `QVERIFY` returns from the function it stands in, so a failure here marks the test as failed but
// does not stop the caller. It also needs a function returning void, which is why this helper and
// the prepare lambdas return nothing.
void withPassword(const QString& p)
{
    QVERIFY(storeOperatorPassword(p));
}

} // namespace

// Each test builds its own `OperatorHall` and so starts on a fresh data folder. `openLogin` stands
// outside the private slots, because Qt Test would run a slot without arguments as a test.
class TestOperatorLogin : public QObject {
    Q_OBJECT

    form_login* openLogin(OperatorHall& hall, bool menu)
    {
        (menu ? hall.main().Command_menu : hall.main().Command_consulta)->click();
        // The login is looked up by name after the click, as the button returns nothing. Null
        // means it was not loaded, is another type or is hidden.
        auto* login = hall.screen<form_login>("form_login");
        return login && login->isVisible() ? login : nullptr;
    }

private slots:
    // The placement checks count on the two-screen layout from `main`. When this fails, Qt Test
    // skips the test functions, which would otherwise fail with misleading coordinates.
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    void rightAndWrong_data()
    {
        QTest::addColumn<int>("idioma");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("right");
        // Four languages, two header buttons and two outcomes make 16 rows, named like "EN Menu
        // wrong" after the language's code.
        for (int i = 0; i < 4; ++i)
            for (bool menu : {true, false})
                for (bool right : {true, false})
                    QTest::addRow("%s %s %s", qPrintable(codeFromIdioma(i)), menu ? "Menu" : "Queries",
                                  right ? "right" : "wrong")
                        << i << menu << right;
    }
    void rightAndWrong()
    {
        QFETCH(int, idioma);
        QFETCH(bool, menu);
        QFETCH(bool, right);
        OperatorHall hall;
        // The language and the password must be in the databases before the program starts,
        // because the start reads them. `start` calls the lambda before it returns, so capturing
        // the locals by reference is sound.
        QVERIFY(hall.start([&] {
            writeIdioma(idioma);
            withPassword(QStringLiteral("segredo"));
        }));
        QCOMPARE(hall.ctx().idioma, idioma);
        form_login* login = openLogin(hall, menu);
        QVERIFY(login);
        QCOMPARE(login->windowTitle(), menu ? QStringLiteral("Menu") : kQueriesTitle[idioma]);
        // The header buttons are off as long as the login is open, so a second login cannot be
        // started over the first.
        QCOMPARE(hall.header(), 0);
        QVERIFY(login->txtPassword->text().isEmpty());

        // Capitals are accepted: the Queries rows type the lower-case password in capitals.
        login->txtPassword->setText(right ? (menu ? "segredo" : "SEGREDO") : "errada");
        // Return in the password box must do the work of the OK button; the tests below use the
        // button itself.
        QTest::keyClick(login->txtPassword, Qt::Key_Return);
        const char* target = menu ? "Form_menu1" : "Form_consultas";
        if (right) {
            QVERIFY(hall.visible(target));
            QVERIFY(!hall.screens().isLoaded(QStringLiteral("form_login")));
            // The menu keeps the header disabled until the operator leaves it, while the queries
            // screen gives it back as soon as it opens. That is why the expected value differs by
            // target.
            QCOMPARE(hall.header(), menu ? 0 : 1);
            return;
        }
        // On a wrong password the login is hidden first, but the header stays disabled until the
        // message is acknowledged. Clicking OK then has to enable the header and unload the login
        // within the click itself, as no event loop runs before the checks.
        QVERIFY(!login->isVisible());
        QMessageBox* box = operatorMessage();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), kErrorTitle[idioma]);
        QCOMPARE(box->text(), kWrong[idioma]);
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(hall.header(), 0);
        box->button(QMessageBox::Ok)->click();
        QCOMPARE(hall.header(), 1);
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("form_login")));
        QVERIFY(!hall.screens().isLoaded(QLatin1String(target)));
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc key") << true;
    }
    // Both ways out must leave the same state: header enabled, login unloaded and no menu opened.
    // The password is set beforehand so that the login opens in its ordinary mode and not in the
    // one that chooses a password.
    void cancel()
    {
        QFETCH(bool, escape);
        OperatorHall hall;
        QVERIFY(hall.start([] { withPassword(QStringLiteral("segredo")); }));
        form_login* login = openLogin(hall, true);
        QVERIFY(login);
        if (escape) QTest::keyClick(login->txtPassword, Qt::Key_Escape);
        else login->cmdCancel->click();
        QCOMPARE(hall.header(), 1);
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("form_login")));
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_menu1")));
        QVERIFY(hall.ctx().destino_menu); // the login clears no flag
    }

    // Cancelling leaves the target flag of the earlier button set, so each header button has to
    // settle the target anew. Queries is cancelled first and Menu must still lead to the menu;
    // then the other way round.
    void lastHeaderButtonDecides()
    {
        OperatorHall hall;
        QVERIFY(hall.start([] { withPassword(QStringLiteral("segredo")); }));
        openLogin(hall, false)->cmdCancel->click();
        form_login* login = openLogin(hall, true);
        login->txtPassword->setText(QStringLiteral("segredo"));
        login->cmdOK->click();
        QVERIFY(hall.visible("Form_menu1"));
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_consultas")));
        // Leaving the menu enables the header again. Without it the next `openLogin` would click a
        // disabled button, which does nothing.
        hall.screen<Form_menu1>("Form_menu1")->Command13->click();

        login = openLogin(hall, false);
        login->txtPassword->setText(QStringLiteral("segredo"));
        login->cmdOK->click();
        QVERIFY(hall.visible("Form_consultas"));
    }

    void firstLoginChoosesPassword()
    {
        OperatorHall hall;
        QVERIFY(hall.start()); // the shipped databases: no password yet
        form_login* login = openLogin(hall, true);
        QVERIFY(login);
        // With no password stored, the same login window asks for a new one and shows a second box
        // for repeating it.
        QVERIFY(login->choosing());
        QVERIFY(login->txtPassword2 && login->txtPassword2->isVisible());

        login->txtPassword->setText(QStringLiteral("Dono1"));
        login->txtPassword2->setText(QStringLiteral("Dono2"));
        login->cmdOK->click();
        QMessageBox* box = operatorMessage();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("As duas passwords são diferentes!"));
        box->button(QMessageBox::Ok)->click();
        // Two different entries leave the login open and the stored state at `ToChoose`, so the
        // operator can try again in the same window.
        QVERIFY(login->isVisible());
        QVERIFY(!hall.screens().isLoaded(QStringLiteral("Form_menu1")));
        QCOMPARE(operatorPasswordState(), PasswordState::ToChoose);

        login->txtPassword->setText(QStringLiteral("Dono1"));
        login->txtPassword2->setText(QStringLiteral("Dono1"));
        login->cmdOK->click();
        QVERIFY(hall.visible("Form_menu1"));
        QCOMPARE(hall.header(), 0);
        QCOMPARE(operatorPasswordState(), PasswordState::Set);
        // The prefix shows that an Argon2id hash was stored and not the typed text.
        QVERIFY(storedPwd().toString().startsWith(QLatin1String("$argon2id$")));

        hall.screen<Form_menu1>("Form_menu1")->Command13->click();
        login = openLogin(hall, false);
        QVERIFY(!login->choosing());
        // "DONO1" opens what was chosen as "Dono1", so letter case is ignored for a chosen
        // password too.
        login->txtPassword->setText(QStringLiteral("DONO1"));
        login->cmdOK->click();
        QVERIFY(hall.visible("Form_consultas"));
    }

    void olderFormConvertedAtStart()
    {
        OperatorHall hall;
        // `setStoredPwd` writes the plain word and clears `pwd_por_definir`, so it counts as a
        // password already set. The conversion must turn it into a hash that still accepts the
        // same word, here typed as "Segredo".
        QVERIFY(hall.start([] {
            setStoredPwd(QStringLiteral("segredo"));
            QVERIFY(convertOlderPassword()); // what the start-up does before the main screen
        }));
        QVERIFY(storedPwd().toString().startsWith(QLatin1String("$argon2id$")));
        form_login* login = openLogin(hall, false);
        login->txtPassword->setText(QStringLiteral("Segredo"));
        login->cmdOK->click();
        QVERIFY(hall.visible("Form_consultas"));
    }

    void secondMonitor_data()
    {
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("monitor2");
        QTest::newRow("Menu, second monitor") << true << true;
        QTest::newRow("Queries, second monitor") << false << true;
        QTest::newRow("Menu, one monitor") << true << false;
    }
    void secondMonitor()
    {
        QFETCH(bool, menu);
        QFETCH(bool, monitor2);
        OperatorHall hall;
        QVERIFY(hall.start([] { withPassword(QStringLiteral("segredo")); }));
        // Set on the running program after the start, so the login has to look at the flag when it
        // opens.
        hall.ctx().state.usa_monitor2 = monitor2;
        form_login* login = openLogin(hall, menu);
        QVERIFY(login);
        QCOMPARE(login->width(), 1024); // fitted to the screen
        // The second-monitor rule puts a window at an x equal to its own width. With the width at
        // 1024 that is the left edge of the right screen; without the rule x is 0.
        QCOMPARE(login->x(), monitor2 ? login->width() : 0);
        QCOMPARE(screenOf(login), monitor2 ? QStringLiteral("right") : QStringLiteral("left"));

        login->txtPassword->setText(QStringLiteral("segredo"));
        login->cmdOK->click();
        QWidget* target = hall.screens().find(QLatin1String(menu ? "Form_menu1" : "Form_consultas"));
        QVERIFY(target && target->isVisible());
        if (monitor2) QCOMPARE(target->x(), target->width());
        // The Queries row ends here, since the remaining steps start from buttons of the
        // configuration menu.
        if (!menu) return;
        QCOMPARE(screenOf(target), monitor2 ? QStringLiteral("right") : QStringLiteral("left"));

        // From the menu: the tariff screen follows the rule, the settings page opens where it opens.
        auto* menu1 = hall.screen<Form_menu1>("Form_menu1");
        menu1->Command8->click();
        QWidget* tariffs = hall.screens().find(QStringLiteral("Form_prog_contadores"));
        QVERIFY(tariffs && tariffs->isVisible());
        if (monitor2) QCOMPARE(tariffs->x(), tariffs->width());
        menu1->Command17->click();
        QWidget* serial = hall.screens().find(QStringLiteral("Form_comunicacao"));
        QVERIFY(serial && serial->isVisible());
        // Opening the serial settings also records which configuration window is open. The cast
        // gives both sides of `QCOMPARE` the same type.
        QCOMPARE(hall.ctx().state.janela_config, qint16(janela_comunicacao));
        if (monitor2) QCOMPARE(serial->x(), serial->width());
        menu1->Command7->click();
        QWidget* settings = hall.screens().find(QStringLiteral("Form_palavra_passe"));
        QVERIFY(settings && settings->isVisible());
        // Holds in both Menu rows: the settings page does not take the position "x equals width"
        // that the other screens take with a second monitor.
        QVERIFY(settings->x() != settings->width());
    }
};

// A main of its own is needed because the screen layout must be fixed before `QApplication`
// exists.
int main(int argc, char** argv)
{
    // Two 1024 x 768 screens side by side, the primary on the left.
    QTemporaryDir dir;
    // The folder and file are declared before the application, so they outlast it. Exit code 2
    // tells a failed setup apart from a run with one failed test.
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly)) return 2;
    config.write(R"({"screens":[
        {"name":"left","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
        {"name":"right","x":1024,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    config.close();
    // `QApplication` loads the platform plugin in its constructor, so the variable has to be set
    // before that line, and the file closed by then so that its content is complete on disk.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TestOperatorLogin t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_operator_login.moc"
