/*
 * Runs the settings page: operator password, ticker message, language, option boxes, totals time
 * and the free mode of the timers. The constructor builds and connects the widgets and ends with
 * Form_Load, which fills them from the stored settings. A setting is stored by its own handler,
 * which reports a database error through tell. Free mode works in steps: picking a timer starts a
 * read through runs_, readDone puts it in chosen_, and Command3_Click writes to chosen_ or to the
 * active timers, with setRunning locking the page meanwhile. The page goes away through
 * unloadQuietly, where unloaded_ allows one pass.
 */
#include "form_palavra_passe.h"

#include "common/db.h"
#include "common/language.h"
#include "common/vbcolor.h"
#include "form_aguarde.h"
#include "link/displaytext.h"
#include "link/frame.h"
#include "link/polling.h"
#include "app/context.h"
#include "app/services.h"
#include "message.h"
#include "settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

namespace zozi {

using screenframe::place;

namespace {

// Blue sits in the high byte and red in the low one, so the usual RGB value 0xFF8080 put here
// would come out light blue.
constexpr quint32 kBgrLightRed = 0x8080FF;   // red 255, green 128, blue 128
// The position in this list is the language index used by the page: entry 2 of the combo is
// Español and is stored as 2.
const Captions kLanguages{"Português", "English", "Español", "Française"};
const Captions kPrefix{"Mesa ", "Billiard ", "Billar ", "Billard "};
const Captions kErro{"Erro", "Error", "Error", "Erreur"};
const Captions kAtencao{"Atenção!", "Warning!", "Atención!", "Attention!"};

QGroupBox* group(QWidget* parent, const char* name, const QRect& design)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    g->setAutoFillBackground(true);
    setBackground(g, kBgrLightYellow);
    place(g, design);
    return g;
}

template <typename W>
W* control(QWidget* parent, const char* name, const QRect& design)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    place(w, design);
    return w;
}

QLineEdit* passwordBox(QWidget* parent, const char* name, const QRect& design)
{
    auto* e = control<QLineEdit>(parent, name, design);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, quint32 bgr, const QRect& design)
{
    auto* b = control<QPushButton>(parent, name, design);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    b->setFont(f);
    setBackground(b, bgr);
    return b;
}

} // namespace

// runs_ gets the main screen's polling, or null when there is no main screen at this moment. It is
// built before the body runs, so its signals can be connected below.
Form_palavra_passe::Form_palavra_passe(MainContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), runs_(ctx.state, ctx.link, ctx.main ? &ctx.main->polling() : nullptr, this)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    resize(screenframe::kDesignSize);

    header = screenframe::MainFrameCopy(this);
    // This page's own Command1 stores the message; its copy of the cash-up button is Command2.
    header.Command1->setObjectName(QStringLiteral("Command2"));
    Label_horas = screenframe::clockLabel(this, QStringLiteral("Label_horas"), screenframe::mainPlace::Label_horas,
                                          screenframe::Lettering::Plain);
    Label4 = screenframe::totalLabel(this, QStringLiteral("Label4"), screenframe::mainPlace::Label6,
                                     screenframe::Lettering::Plain);

    // Two columns: the left frames run from x 40 to 490, the right ones from 530 to 984, where
    // Command_cancelar ends too (804 + 180). Controls inside a frame use the frame's own
    // coordinates.
    Frame1 = group(this, "Frame1", {40, 120, 450, 230});
    Label1 = control<QLabel>(Frame1, "Label1", {16, 36, 220, 26});
    Label2 = control<QLabel>(Frame1, "Label2", {16, 76, 220, 26});
    Label3 = control<QLabel>(Frame1, "Label3", {16, 116, 220, 26});
    Text_old_pwd = passwordBox(Frame1, "Text_old_pwd", {244, 36, 190, 26});
    Text_new_pwd = passwordBox(Frame1, "Text_new_pwd", {244, 76, 190, 26});
    Text_new1_pwd = passwordBox(Frame1, "Text_new1_pwd", {244, 116, 190, 26});
    Command_ok = button(Frame1, "Command_ok", kBgrLightRed, {284, 162, 150, 50});

    Frame2 = group(this, "Frame2", {40, 370, 450, 150});
    Text_mensagem = control<QLineEdit>(Frame2, "Text_mensagem", {16, 36, 418, 28});
    Command1 = button(Frame2, "Command1", kBgrLightRed, {284, 82, 150, 50});

    Frame3 = group(this, "Frame3", {530, 120, 454, 230});
    Label6 = control<QLabel>(Frame3, "Label6", {16, 36, 150, 26});
    Combo_contadores = control<QComboBox>(Frame3, "Combo_contadores", {176, 36, 200, 28});
    // Editable, so that setEditText can leave the box blank; NoInsert keeps typed text from
    // becoming an entry.
    Combo_contadores->setEditable(true);
    Combo_contadores->setInsertPolicy(QComboBox::NoInsert);
    Check_todos = control<QCheckBox>(Frame3, "Check_todos", {176, 76, 200, 26});
    Check_modo = control<QCheckBox>(Frame3, "Check_modo", {176, 112, 260, 26});
    // Stays off until a timer's mode has been read or Check_todos is ticked, as there is no target
    // before that.
    Check_modo->setEnabled(false);
    Command3 = button(Frame3, "Command3", kBgrLightRed, {286, 162, 150, 50});

    Frame4 = group(this, "Frame4", {530, 370, 454, 230});
    Combo_idioma = control<QComboBox>(Frame4, "Combo_idioma", {16, 36, 200, 28});
    Combo_idioma->setEditable(true);
    Combo_idioma->setInsertPolicy(QComboBox::NoInsert);
    for (const char* name : kLanguages) Combo_idioma->addItem(QString::fromUtf8(name));
    Check1 = new QCheckBox(Frame4);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(16, 80, 300, 24);
    Check1->setEnabled(false);
    Check_dupla_tarifa = new QCheckBox(Frame4);
    Check_dupla_tarifa->setObjectName(QStringLiteral("Check_dupla_tarifa"));
    Check_dupla_tarifa->setGeometry(16, 112, 300, 24);
    Label5 = control<QLabel>(Frame4, "Label5", {16, 160, 260, 40});
    Label5->setWordWrap(true);
    Text2 = control<QLineEdit>(Frame4, "Text2", {284, 164, 60, 28});
    Label7 = control<QLabel>(Frame4, "Label7", {352, 164, 60, 28});

    Command_cancelar = button(this, "Command_cancelar", kBgrLightGreen, {804, 616, 180, 50});
    // The receipt history: the only way into the receipts query.
    Command5 = button(this, "Command5", kBgrLightRed, {40, 616, 180, 50});

    connect(Command_ok, &QPushButton::clicked, this, &Form_palavra_passe::Command_ok_Click);
    connect(Command1, &QPushButton::clicked, this, &Form_palavra_passe::Command1_Click);
    // activated comes from the user's choice and not from setCurrentIndex or setEditText, so
    // filling the lists in code neither stores a language nor starts a read.
    connect(Combo_idioma, &QComboBox::activated, this, &Form_palavra_passe::Combo_idioma_Click);
    connect(Check1, &QCheckBox::toggled, this, &Form_palavra_passe::Check1_Click);
    connect(Check_dupla_tarifa, &QCheckBox::toggled, this, &Form_palavra_passe::Check_dupla_tarifa_Click);
    // The time is taken on Enter; leaving the field does not store it.
    connect(Text2, &QLineEdit::returnPressed, this, &Form_palavra_passe::Text2_Enter);
    connect(Command_cancelar, &QPushButton::clicked, this, &Form_palavra_passe::Command_cancelar_Click);
    connect(Command5, &QPushButton::clicked, this, &Form_palavra_passe::Command5_Click);
    connect(Check_todos, &QCheckBox::clicked, this, &Form_palavra_passe::Check_todos_Click);
    connect(Combo_contadores, &QComboBox::activated, this, &Form_palavra_passe::Combo_contadores_Click);
    connect(Command3, &QPushButton::clicked, this, &Form_palavra_passe::Command3_Click);
    connect(&runs_, &FreeModeRuns::readDone, this, &Form_palavra_passe::readDone);
    connect(&runs_, &FreeModeRuns::writeDone, this, &Form_palavra_passe::writeDone);

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Label_horas->setText(screenframe::timeText()); });

    Form_Load();
}

Form_palavra_passe::~Form_palavra_passe() = default;

void Form_palavra_passe::setCaptions()
{
    const int i = ctx_.idioma;
    Frame1->setTitle(tr4({"Alterar Password:", "Change Password:", "Modificar Contraseña:", "Modificar Contraseña:"}, i));
    Label1->setText(tr4({"Password Antiga", "Old Password", "Contraseña antigua", "Ancien mot de passe"}, i));
    Label2->setText(tr4({"Nova Password", "New Password", "Contraseña Nueva", "Nouveaux mot de passe"}, i));
    Label3->setText(tr4({"Confirmar Nova Password", "Confirm New Password", "Confirme Nueva Contraseña",
                         "Confirme nouveaux mot de passe"}, i));
    Command_ok->setText(tr4({"Alterar", "Change", "Modificado", "Changement"}, i));
    Frame2->setTitle(tr4({"Mensagem Publicitária:", "Publicity Message:", "Mensaje Publicitario:",
                          "Message Publicitaire:"}, i));
    Command1->setText(tr4({"Alterar", "Change", "Cambiar", "Changement"}, i));
    Frame4->setTitle(tr4({"Outras Configurações:", "Other Configurations:", "Otras Configuraciones:",
                          "D'autres Configurations:"}, i));
    Combo_idioma->setEditText(tr4(kLanguages, i));
    Check1->setText(tr4({"Segundo Monitor", "Second Screen", "Pantalla secundaria", "Deuxième Écran"}, i));
    Label5->setText(tr4({"Tempo Amostragem Totais", "Sub Totals Sample Time", "Tiempo de Visualización de Sub Totales",
                         "Temps d'échantillonnage sous-totaux"}, i));
    Label7->setText(tr4({"seg", "sec", "seg.", "seg."}, i));
    Check_dupla_tarifa->setText(tr4({"Dupla Tarifa", "Double price per hour", "Doble precio por hora",
                                     "Double prix par heure"}, i));
    Command5->setText(tr4({"Histórico", "History", "Historia", "Historiques"}, i));
    Command_cancelar->setText(tr4({"Voltar", "Back", "Volver", "Retourner"}, i));
    header.command_leiturax->setText(tr4({"Total Facturado", "Sub Total", "Sub Total", "Sous-Total"}, i));
    header.Command1->setText(tr4({"Fecho do Dia", "Cash-Up", "Cierre de Caja", "Cash-Up"}, i));
    header.Command_consulta->setText(tr4({"Consultas", "Queries", "Consultas", "Recherche"}, i));
    header.Command_menu->setText(tr4({"Menu", "Menu", "Menu", "Menu"}, i));
    header.Command_sair->setText(tr4({"Desligar Computador", "Turn Off Computer", "Apagar Ordenador",
                                      "Déconnecter l'ordinateur"}, i));
    Label_horas->setText(tr4({"Horas", "Time", "Fecha", "Heure"}, i));
    Frame3->setTitle(tr4({"Modo Grátis:", "Free Mode:", "Modo Gratis:", "Mode Libre:"}, i));
    Label6->setText(tr4({"Contador", "Pool Timer", "Contador", "Comptoir"}, i));
    Check_todos->setText(tr4({"Todos", "All", "Todos", "Tous"}, i));
    Check_modo->setText(tr4({"Modo Grátis Activo", "Free Mode Enabled", "Modo Gratis Activado", "Mode Libre Activé"}, i));
    Command3->setText(tr4({"Confirmar", "Confirm", "Confirmar", "Confirment"}, i));
    for (QPushButton* b : {Command_ok, Command1, Command3, Command_cancelar, Command5}) screenframe::fitCaption(b);
}

// Has to give the same text as the entries Form_Load adds, because Combo_contadores_Click finds
// the timer by comparing the two.
QString Form_palavra_passe::entryText(const registo_mesa& m) const { return tr4(kPrefix, ctx_.idioma) + m.numero; }

// Lists the records active at the moment of the call. A target keeps its own record index: with
// records 0 and 2 active the list has two items and the second carries record 2, so a list
// position is not a record number.
QList<FreeModeRuns::Target> Form_palavra_passe::activeTimers() const
{
    // A counter of its own: the polling's mesa_actual is left alone.
    QList<FreeModeRuns::Target> out;
    for (int r = 0; r < kMaxTables; ++r) {
        const registo_mesa& m = ctx_.state.mesas[r];
        if (m.activo) out << FreeModeRuns::Target{r, m.numero, m.endereco};
    }
    return out;
}

void Form_palavra_passe::Form_Load()
{
    loading_ = true;
    header.follow(ctx_.main);
    Label_horas->setText(screenframe::timeText());
    setCaptions();
    if (ctx_.screens) closeAguarde(*ctx_.screens);

    Combo_contadores->clear();
    for (const FreeModeRuns::Target& t : activeTimers()) Combo_contadores->addItem(tr4(kPrefix, ctx_.idioma) + t.numero);
    // Adding entries to an empty combo selects the first one; this clears it, so that no timer
    // looks picked before its mode has been read.
    Combo_contadores->setCurrentIndex(-1);
    Combo_contadores->setEditText(QString());

    QStringList problems;
    try {
        const OperatorSettings s = readOperatorSettings(&problems);
        Text_mensagem->setText(s.mensagem);
        // The stored code, not the language in use: an unknown code keeps the name set above.
        db::Db d(QString::fromLatin1(db::kConfig));
        const int stored = idiomaFromCode(d.scalar(QStringLiteral("SELECT idioma FROM user1 ORDER BY id LIMIT 1")).toString());
        // The stored language can differ from ctx_.idioma, as a new choice takes effect at the
        // next start.
        if (stored >= 0) Combo_idioma->setEditText(tr4(kLanguages, stored));
        Check1->setChecked(s.monitor2);
        Check_dupla_tarifa->setChecked(s.dupla_tarifa);
        storedSeconds_ = QString::number(s.tmp_totais);
    } catch (const db::DbError& e) {
        // The fields after the failing step stay as they were and the page still opens. The
        // seconds come from the running value by whole division, so 5500 ms shows as 5.
        storedSeconds_ = QString::number(ctx_.tempo_totais_ms / 1000);
        tell(tr4(kErro, ctx_.idioma), e.message());
    }
    // storedSeconds_ is the text to fall back on; Text2_Enter puts it back after a bad entry or a
    // failed write.
    Text2->setText(storedSeconds_);
    loading_ = false;

    screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().topLeft());
    Timer1.start();
}

void Form_palavra_passe::tell(const QString& title, const QString& text, std::function<void()> then)
{
    tellOperator(this, title, text, std::move(then));
}

// Takes the page away once; later calls return at the flag. unloaded_ is set before the hide and
// the unload, so a close event they cause is accepted in closeEvent and not turned into another
// Voltar. It gives back neither the header buttons nor the reading: Command_cancelar_Click does
// that before calling it.
void Form_palavra_passe::unloadQuietly()
{
    if (unloaded_) return;
    unloaded_ = true;
    Timer1.stop();
    hide();
    if (ctx_.screens) ctx_.screens->unload(QString::fromLatin1(kName));
}

// Tries the checks in order and keeps the first message that applies, so a wrong old password is
// told before any mismatch in the new one. Whatever the outcome, the boxes are emptied and the
// message's follow-up step unloads the page.
void Form_palavra_passe::Command_ok_Click()
{
    if (runGoing()) return;
    const int i = ctx_.idioma;
    QString title, text;
    try {
        if (!checkOperatorPassword(Text_old_pwd->text())) {
            title = tr4(kErro, i);
            text = tr4({"Password errada!", "Wrong password!", "Contraseña Erronea!", "Mot de passe incorrect!"}, i);
        } else if (Text_new_pwd->text().toLower() != Text_new1_pwd->text().toLower()) {
            // Case is ignored in this comparison: "Abc" and "aBC" agree, and the first box's
            // spelling is what goes to storeOperatorPassword.
            title = tr4({"Erro", "Error", "Error", "Attention"}, i);
            text = tr4({"Erro na confirmação da password!", "Error in password confirmation!",
                        "Error en confirmación de Contraseña!", "Erreur dans la confirmation de mot de passe!"}, i);
        } else if (Text_new_pwd->text().isEmpty()) {
            // An empty password would let anyone at the counter into every screen.
            title = tr4(kErro, i);
            // Reached when both boxes are empty, as they then agree; a single empty box already
            // fails the comparison above.
            text = tr4({"A nova password não pode ficar vazia!", "The new password cannot be empty!",
                        "¡La contraseña nueva no puede estar vacía!", "Le nouveau mot de passe ne peut pas être vide!"}, i);
        } else if (!storeOperatorPassword(Text_new_pwd->text())) {
            title = tr4(kErro, i);
            text = tr4({"A password não foi guardada!", "The password was not stored!", "¡La contraseña no se guardó!",
                        "Le mot de passe n'a pas été enregistré!"}, i);
        } else {
            title = tr4({"Aviso", "Warning", "Atención", "Attention"}, i);
            text = tr4({"Password correctamente alterada!", "Password successfully changed!",
                        "Contraseña modificada satisfactoriamente!", "Mot de passe changé avec succè!"}, i);
        }
    } catch (const db::DbError& e) {
        title = tr4(kErro, i);
        text = e.message();
    }
    Text_old_pwd->clear();
    Text_new_pwd->clear();
    Text_new1_pwd->clear();
    // Keeps a second press from starting another change while the message is up.
    Command_ok->setEnabled(false);
    // The page may be gone when the follow-up step runs; vivo then reads as null, where a plain
    // this would dangle.
    QPointer<Form_palavra_passe> vivo(this);
    tell(title, text, [vivo] {
        if (vivo) vivo->unloadQuietly();
    });
}

void Form_palavra_passe::Command1_Click()
{
    if (runGoing()) return;
    // Stored as the displays will show it, so that the ticker and the tables agree.
    const QString text = fitDisplayText(Text_mensagem->text());
    try {
        // The database comes first: when it fails, the method returns with the running message,
        // the ticker and the typed text unchanged.
        writeMensagem(text);
    } catch (const db::DbError& e) {
        tell(tr4(kErro, ctx_.idioma), e.message());
        return;
    }
    Text_mensagem->setText(text);
    ctx_.state.mensagem_publicitaria = text;
    if (ctx_.main) ctx_.main->restartTicker();
}

void Form_palavra_passe::Combo_idioma_Click(int index)
{
    if (index < 0 || index > 3) return;
    try {
        writeIdioma(index);
    } catch (const db::DbError& e) {
        tell(tr4(kErro, ctx_.idioma), e.message());
        return;
    }
    // Told once a visit: each arrow key on the list stores a language.
    if (index == ctx_.idioma || languageTold_) return;
    // With language 0 in use, picking 1 stores it and tells, picking 2 next stores it without a
    // message, and going back to 0 stores that silently too. ctx_.idioma itself is not changed.
    languageTold_ = true;
    // The screens keep their language until the program starts again; say so in both languages.
    const Captions nextStart{"O idioma escolhido aplica-se quando o programa voltar a arrancar.",
                             "The chosen language applies when the program starts again.",
                             "El idioma elegido se aplica cuando el programa vuelva a arrancar.",
                             "La langue choisie s'applique au prochain démarrage du programme."};
    tell(tr4(kAtencao, ctx_.idioma), tr4(nextStart, ctx_.idioma) + QStringLiteral("\n\n") + tr4(nextStart, index));
}

void Form_palavra_passe::Check1_Click()
{
    const bool on = Check1->isChecked();
    // The running flag changes before the store, so after a failed write the choice still holds in
    // memory while the operator is told of the error.
    ctx_.state.usa_monitor2 = on;
    try {
        writeMonitor2(on);
    } catch (const db::DbError& e) {
        tell(tr4(kErro, ctx_.idioma), e.message());
    }
}

void Form_palavra_passe::Check_dupla_tarifa_Click()
{
    const bool on = Check_dupla_tarifa->isChecked();
    ctx_.usa_dupla_tarifa = on;
    try {
        writeDuplaTarifa(on);
    } catch (const db::DbError& e) {
        tell(tr4(kErro, ctx_.idioma), e.message());
    }
}

void Form_palavra_passe::Text2_Enter()
{
    const int i = ctx_.idioma;
    // Takes one or two digits and nothing else: an empty box, "-3", "5.5" and "100" all give 0 and
    // are refused, while "05" passes and is stored as 5. A kTmpTotaisMax above 99 would need a
    // wider pattern, and the limit is also written out in the four messages below.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,2}$"));
    const QString typed = Text2->text().trimmed();
    const int seconds = whole.match(typed).hasMatch() ? typed.toInt() : 0;
    if (seconds < 1 || seconds > kTmpTotaisMax) {
        // A bad value is never stored: the main screen reads it at every start.
        Text2->setText(storedSeconds_);
        tell(tr4(kErro, i), tr4({"O tempo tem de ser um número inteiro de 1 a 65 segundos!",
                                 "The time must be a whole number from 1 to 65 seconds!",
                                 "¡El tiempo debe ser un número entero de 1 a 65 segundos!",
                                 "Le temps doit être un nombre entier de 1 à 65 secondes!"}, i));
        return;
    }
    try {
        writeTmpTotais(seconds);
        // Moves on after the write has succeeded, so the catch below puts back the last value that
        // was stored.
        storedSeconds_ = QString::number(seconds);
        Text2->setText(storedSeconds_);
    } catch (const db::DbError& e) {
        Text2->setText(storedSeconds_);
        tell(tr4(kErro, i), e.message());
    }
}

void Form_palavra_passe::Command_cancelar_Click()
{
    // A free-mode run must end with its bracket closed and the polling given back.
    if (runGoing() || unloaded_) return;
    ctx_.destino_palavra_passe = false;
    if (ctx_.main) {
        ctx_.main->setHeaderButtonsEnabled(true);
        ctx_.main->retomaLeitura();
    }
    // Comes last: the shared state is given back while the page is still there, and nothing of the
    // page is used after the unload.
    unloadQuietly();
}

void Form_palavra_passe::Command5_Click()
{
    QWidget* query = ctx_.screens ? ctx_.screens->get(QStringLiteral("form_consl_tal")) : nullptr;
    if (!query) return;
    if (auto* logo = query->findChild<QLabel*>(QStringLiteral("Image4")); logo && ctx_.main)
        logo->setPixmap(QPixmap(ctx_.main->textLogo()));
    ctx_.screens->show(QStringLiteral("form_consl_tal"));
    // Hidden, not unloaded: unloaded_ stays false and the page keeps its fields and its clock
    // timer. It goes once the query is up.
    hide();
}

void Form_palavra_passe::closeEvent(QCloseEvent* e)
{
    // Set when unloadQuietly is already taking the page away, and then the close must go through.
    if (unloaded_) {
        e->accept();
        return;
    }
    // The window's close button does what Voltar does, and waits like it for a run to end.
    e->ignore();
    Command_cancelar_Click();
}

void Form_palavra_passe::Check_todos_Click()
{
    if (runGoing()) return;
    if (Check_todos->isChecked()) {
        // Writing to all needs no earlier read, so the mode box opens right away with the tick it
        // has. chosen_ is kept here; writeDone drops it after a write to all.
        Check_modo->setEnabled(true);
        Combo_contadores->setEnabled(false);
    } else {
        Check_modo->setEnabled(false);
        Combo_contadores->setEnabled(true);
        Combo_contadores->setCurrentIndex(-1);
        Combo_contadores->setEditText(QString());
        // A single confirm now needs a fresh pick.
        chosen_.reset();
    }
}

void Form_palavra_passe::Combo_contadores_Click(int index)
{
    if (runGoing() || index < 0) return;
    const QString text = Combo_contadores->itemText(index);
    std::optional<FreeModeRuns::Target> match;
    // Of two records with the same entry the later one wins.
    for (const FreeModeRuns::Target& t : activeTimers())
        if (entryText(ctx_.state.mesas[t.record]) == text) match = t;
    // The active timers are listed afresh, so one switched off since the combo was filled finds no
    // match and the pick is dropped.
    if (!match) return;
    // Dropped before the read, so a read that fails leaves no target for Command3_Click. reading_
    // remembers the timer until readDone.
    chosen_.reset();
    reading_ = match;
    Check_modo->setEnabled(false);
    // Locked before the run starts. Were the answer to come from inside the read, locking
    // afterwards would leave the page locked.
    setRunning(true);
    runs_.read(*match);
}

void Form_palavra_passe::readDone(bool ok, bool on)
{
    // Frees the page while chosen_ is still empty, so Check_modo stays off here; the success path
    // below enables it itself.
    setRunning(false);
    const std::optional<FreeModeRuns::Target> t = std::exchange(reading_, std::nullopt);
    if (!ok) {
        // A leftover tick would look like the mode of the timer that did not answer.
        Check_modo->setChecked(false);
        Check_modo->setEnabled(false);
        const int i = ctx_.idioma;
        tell(tr4(kAtencao, i), tr4({"Sem resposta do contador: o modo grátis não foi lido.\n%1",
                                    "No reply from the pool timer: the free mode was not read.\n%1",
                                    "Sin respuesta del contador: el modo gratis no se leyó.\n%1",
                                    "Pas de réponse du comptoir : le mode libre n'a pas été lu.\n%1"}, i)
                                   .arg(t ? describe(*t) : QString()));
        return;
    }
    // Set after a good read, so that a single write starts from a tick showing what the timer
    // reported.
    chosen_ = t;
    Check_modo->setChecked(on);
    Check_modo->setEnabled(true);
}

void Form_palavra_passe::Command3_Click()
{
    if (runGoing()) return;
    const bool on = Check_modo->isChecked();
    if (Check_todos->isChecked()) {
        // The targets are those active at this press, not those listed in the combo when the page
        // opened.
        setRunning(true);
        runs_.write(activeTimers(), on, true);
        return;
    }
    // Empty before the first pick, after a failed read, after unticking Check_todos and after a
    // write to all.
    if (!chosen_) {
        if (ctx_.screens) closeAguarde(*ctx_.screens);
        const int i = ctx_.idioma;
        tell(tr4(kAtencao, i), tr4({"Selecione um contador", "Select one pool timer", "Seleccione un contador de Billar",
                                    "Sélectionne une comptoir"}, i));
        return;
    }
    setRunning(true);
    // A list of one. chosen_ survives this write, so the mode can be switched again without a new
    // read.
    runs_.write({*chosen_}, on, false);
}

void Form_palavra_passe::writeDone(const QList<FreeModeRuns::Target>& notDone)
{
    // Check_todos is disabled during a run, so its tick still tells which kind of write this was.
    const bool wasAll = Check_todos->isChecked();
    setRunning(false);
    // After a write to all, the mode read earlier for one timer no longer counts; a single write
    // needs a new pick.
    if (wasAll) chosen_.reset();
    if (notDone.isEmpty()) return;
    QStringList names;
    for (const FreeModeRuns::Target& t : notDone) names << describe(t);
    const int i = ctx_.idioma;
    tell(tr4(kAtencao, i), tr4({"Modo grátis não programado em:\n%1", "Free mode not programmed on:\n%1",
                                "Modo gratis no programado en:\n%1", "Mode libre non programmé sur :\n%1"}, i)
                               .arg(names.join(QLatin1Char('\n'))));
}

// Names a timer in messages as its list entry, such as "Mesa 5", followed by a bracket made from
// endereco, which helps to tell apart two timers with the same numero.
QString Form_palavra_passe::describe(const FreeModeRuns::Target& t) const
{
    return tr4(kPrefix, ctx_.idioma) + t.numero + QStringLiteral(" (") + QString::fromStdString(frame::endereco_para_sn(t.endereco.toStdString())) + QLatin1Char(')');
}

// Locks or frees the page around a run. The time, language and double tariff controls are not in
// the list and stay usable. After a run Check_modo follows chosen_ as it is at the call: with
// Check_todos unticked and chosen_ empty it stays off, so a caller that sets chosen_ later has to
// enable the box, as readDone does.
void Form_palavra_passe::setRunning(bool on)
{
    // The history button too: the run's answer is told on this page, so it stays up meanwhile.
    for (QWidget* w : std::initializer_list<QWidget*>{Command_cancelar, Command1, Command_ok, Command3, Check_todos, Command5})
        w->setEnabled(!on);
    const bool all = Check_todos->isChecked();
    Combo_contadores->setEnabled(!on && !all);
    if (on) Check_modo->setEnabled(false);
    else if (all) Check_modo->setEnabled(true);
    else Check_modo->setEnabled(chosen_.has_value());
}

} // namespace zozi
