/*
 * Asks for the operator password and, once it is accepted, opens the screen whose destination flag
 * is set in the context. The constructor decides between checking a stored password and choosing
 * the first one, and cmdOK_Click follows that same decision. Success goes to dispatch; a wrong
 * password or a database failure goes to refuse, which tells the operator and closes the login.
 * All of these end in leave, which hides the window, sets the header buttons and unloads it by
 * name.
 */
#include "form_login.h"

#include "common/language.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "app/context.h"
#include "app/services.h"
#include "message.h"
#include "settings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace zozi {

using screenframe::place;

namespace {

// Same language order as the tr4 lists below: Portuguese, English, Spanish, French.
const Captions kErro{"Erro", "Error", "Error", "D'erreur"};

QFont arial12Bold()
{
    QFont f(QStringLiteral("Arial"), 12);
    f.setBold(true);
    return f;
}

// The left edge is fixed at 320 so that the labels line up beside the boxes at 473; only the row
// and width vary.
QLabel* fieldLabel(QWidget* parent, const char* name, int y, int w)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(arial12Bold());
    l->setAutoFillBackground(true);
    setBackground(l, kBgrLightYellow);
    place(l, 320, y, w, 25);
    return l;
}

QLineEdit* passwordBox(QWidget* parent, const char* name, int y)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setFont(arial12Bold());
    place(e, 473, y, 156, 27);
    return e;
}

// Pairs a destination flag, kept as a pointer to member so it can be read from the context at run
// time, with the name Screens knows the screen by.
struct Target {
    bool MainContext::*flag;
    const char* screen;
};
// The order in which the destination flags are served.
constexpr Target kTargets[] = {{&MainContext::destino_consultas, "Form_consultas"},
                               {&MainContext::destino_prog_contadores, "Form_prog_contadores"},
                               {&MainContext::destino_prog_maquinas, "Form_prog_maquinas"},
                               {&MainContext::destino_palavra_passe, "Form_palavra_passe"},
                               {&MainContext::destino_menu, "Form_menu1"}};

} // namespace

form_login::form_login(MainContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("form_login"));
    setModal(false);
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    const int i = ctx_.idioma;

    // The mirror call runs in every language; only the caption change depends on language 2 and on
    // a copy having been returned.
    if (const auto copy = screenframe::MainFrameCopy::mirror(this, ctx_.main); copy && i == 2)
        copy->Command1->setText(QStringLiteral("Cobrar/Cobrado"));
    Label_horas = screenframe::clockLabel(this, QStringLiteral("Label_horas"), screenframe::mainPlace::Label_horas,
                                          screenframe::Lettering::Plain);
    Label_horas->setText(screenframe::timeText());

    // Read once: the answer fixes both the widgets built below and the path OK takes, so the two
    // agree for the life of the window.
    try {
        choosing_ = operatorPasswordState() == PasswordState::ToChoose;
    } catch (const db::DbError&) {
        choosing_ = false; // told at OK, where the check reads the same row
    }

    lblLabels0 = fieldLabel(this, "lblLabels0", 248, 144);
    lblLabels0->setText(tr4({"Utilizador:", "Username:", "Usuario:", "Nom d'utilisateur:"}, i));
    txtUserName = new QLineEdit(tr4({"Administrador", "Administrator", "Administrador", "Administrator"}, i), this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    // Display only: the check takes the password alone.
    txtUserName->setEnabled(false);
    txtUserName->setFont(arial12Bold());
    place(txtUserName, 473, 247, 156, 27);
    lblLabels1 = fieldLabel(this, "lblLabels1", 312, 145);
    txtPassword = passwordBox(this, "txtPassword", 312);
    // txtPassword2 and lblLabels2 exist only in this branch and stay null otherwise.
    // choosePassword uses txtPassword2 without a test, so it must run only while choosing_ is
    // true.
    if (choosing_) {
        screenframe::fitLabel(lblLabels1, tr4({"Nova password:", "New password:", "Nueva contraseña:", "Nouveau mot de passe:"}, i));
        lblLabels2 = fieldLabel(this, "lblLabels2", 346, 145);
        lblLabels2->setText(tr4({"Repetir:", "Repeat:", "Repetir:", "Répéter:"}, i));
        txtPassword2 = passwordBox(this, "txtPassword2", 346);
    } else {
        lblLabels1->setText(tr4({"Password:", "Password:", "Contraseña:", "Mot de passe:"}, i));
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    setBackground(cmdOK, kBgrLightGreen);
    place(cmdOK, 344, 384, 116, 65);
    cmdCancel = new QPushButton(tr4({"Cancelar", "Cancel", "Cancel", "Annuler"}, i), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Buttons in a QDialog are auto-default, so a focused Cancel would take the Enter key; with
    // this off, Enter stays with OK.
    cmdCancel->setAutoDefault(false);
    setBackground(cmdCancel, kBgrLightOrange);
    place(cmdCancel, 480, 384, 116, 65);

    screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().topLeft());
    // Without a second box, Tab goes from the password straight to OK. The cast gives both
    // branches of the conditional a common type.
    setTabOrder(txtPassword, txtPassword2 ? static_cast<QWidget*>(txtPassword2) : cmdOK);
    txtPassword->setFocus();

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &form_login::Timer1_Timer);
    Timer1.start();
    connect(cmdOK, &QPushButton::clicked, this, &form_login::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &form_login::cmdCancel_Click);
}

// Messages from refuse appear after the login is hidden, so they hang on the main window; null
// when there is no main screen.
QWidget* form_login::messageParent() const { return ctx_.main ? ctx_.main->mainWindow() : nullptr; }

void form_login::cmdOK_Click()
{
    // An outcome has already been reached; a late click must not check or dispatch again.
    if (done_) return;
    if (choosing_) {
        choosePassword();
        return;
    }
    bool accepted = false;
    try {
        accepted = checkOperatorPassword(txtPassword->text());
    } catch (const db::DbError& e) {
        // A database failure shows its own text, so it is not mistaken for a wrong password.
        refuse(tr4(kErro, ctx_.idioma), e.message());
        return;
    }
    if (accepted) dispatch();
    else
        refuse(tr4(kErro, ctx_.idioma),
               tr4({"Palavra passe errada!", "Wrong Password!", "Contraseña erronea!", "Mot de passe incorrect!"},
                   ctx_.idioma));
}

// Opens the first screen in kTargets whose flag is set, then closes the login. With
// destino_prog_maquinas and destino_menu both true, Form_prog_maquinas opens, as its row comes
// first. The flags are read here, not cleared.
void form_login::dispatch()
{
    for (const Target& t : kTargets) {
        if (!(ctx_.*t.flag)) continue;
        const QString name = QLatin1String(t.screen);
        if (ctx_.screens) ctx_.screens->show(name, ctx_.state.usa_monitor2);
        // The configuration menu's own close gives the header buttons back.
        leave(t.flag != &MainContext::destino_menu);
        return;
    }
    // No destination was set: the login just closes and the header buttons come back.
    leave(true);
}

// Ends the login after a failure; there is no second try in the same window. leave waits until the
// message is answered, and done_ keeps OK and Cancel from acting in the meantime.
void form_login::refuse(const QString& title, const QString& text)
{
    done_ = true;
    hide();
    // The login may be deleted while the message is still open; the pointer then turns null and
    // the callback does nothing.
    QPointer<form_login> self(this);
    tellOperator(messageParent(), title, text, [self] {
        if (self) self->leave(true);
    });
}

void form_login::choosePassword()
{
    const int i = ctx_.idioma;
    const QString first = txtPassword->text();
    // An empty first box is reported before a mismatch: "" with "abc" asks for a password, while
    // "abc" with "" says the two differ. Either way done_ stays false, so the operator can type
    // again.
    if (first.isEmpty() || first != txtPassword2->text()) {
        tellOperator(this, tr4(kErro, i),
                     first.isEmpty()
                         ? tr4({"Escolha uma password.", "Choose a password.", "Elija una contraseña.",
                                "Choisissez un mot de passe."},
                               i)
                         : tr4({"As duas passwords são diferentes!", "The two passwords differ!",
                                "Las dos contraseñas son distintas!", "Les deux mots de passe sont différents!"},
                               i));
        txtPassword->clear();
        txtPassword2->clear();
        txtPassword->setFocus();
        return;
    }
    // Shared by both ways of failing: a false result shows it alone, an exception adds the
    // database's message on a second line.
    const QString notStored = tr4({"A password não foi guardada.", "The password was not stored.",
                                   "La contraseña no se guardó.", "Le mot de passe n'a pas été enregistré."},
                                  i);
    try {
        if (!chooseOperatorPassword(first)) {
            refuse(tr4(kErro, i), notStored);
            return;
        }
    } catch (const db::DbError& e) {
        refuse(tr4(kErro, i), notStored + QLatin1Char('\n') + e.message());
        return;
    }
    // The password just stored counts as the login, so it is not asked for again.
    dispatch();
}

void form_login::cmdCancel_Click()
{
    if (!done_) leave(true);
}

// QDialog::reject is not called; leave does the hiding, and the header and unload steps with it.
void form_login::reject() { cmdCancel_Click(); }

// Common end of the login. enableHeader is false only when Form_menu1 was opened. The unload comes
// last because it gives up this object, so nothing here may use members after it.
void form_login::leave(bool enableHeader)
{
    done_ = true;
    hide();
    if (ctx_.main) ctx_.main->setHeaderButtonsEnabled(enableHeader);
    if (ctx_.screens) ctx_.screens->unload(QStringLiteral("form_login"));
}

void form_login::Timer1_Timer() { Label_horas->setText(screenframe::timeText()); }

} // namespace zozi
