/*
 * Shows and changes the ten hourly prices of the table timers, five time bands for the week and
 * five for the weekend. For the normal set a button starts a run in TariffRuns and the screen is
 * held still; readDone or programDone then frees it and stores the prices that were read or
 * programmed in lista_contadores. The special set is read from and written to that database table
 * alone, without a run. The combo's text ties the operator's choice to a record of the shared
 * state. The screen cannot be left while a run is going.
 */
#include "form_prog_contadores.h"

#include "common/db.h"
#include "common/language.h"
#include "common/vbcolor.h"
#include "link/frame.h"
#include "link/polling.h"
#include "app/context.h"
#include "app/services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include "common/messagebox.h"
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace zozi {

using screenframe::place;
using screenframe::twips;

namespace {

// The trailing blank is part of the key: a combo entry is this prefix plus the table's number,
// such as "Mesa 7", and chosenTable and chosenNumber find the table again by comparing that whole
// text.
const Captions kPrefix{"Mesa ", "Billiard ", "Billar ", "Billard "};
const Captions kErro{"Erro", "Error", "Error", "Erreur"};
const Captions kSemTabela{"Selecione um contador", "Select one pool timer", "Seleccione un Contador",
                          "Sélectionne une comptoir"};
// Name under which the screen shown during a run is opened, found and unloaded in ctx_.screens.
const QString kAguarde = QStringLiteral("Form_Aguarde");

// One message per box, in price order.
const Captions kBoxMessages[prices::kPrices] = {
    {"Tarifa de Semana 00-08h inválida!", "Cost per hour from 0h utill 8h during week is invalid!",
     "Coste por hora de 0h a 8h durante la semana no es posible!",
     "Le coût par heure de 0h à 8h durant la semaine est invalide!"},
    {"Tarifa de Semana 8-12h inválida!", "Cost per hour from 8h utill 12h during week is invalid!",
     "Coste por hora de 8h a 12h durante la semana no es posible!",
     "Le coût par heure de 8h à 12h durant la semaine est invalide!"},
    {"Tarifa de Semana 12h-15h inválida!", "Cost per hour from 12h utill 15h during week is invalid!",
     "Coste por hora de 12h a 15h durante la semana no es posible!",
     "Le coût par heure de 12h à 15h durant la semaine est invalide!"},
    {"Tarifa de Semana 15h-20h inválida!", "Cost per hour from 15h utill 20h during week is invalid!",
     "Coste por hora de 15h a 20h durante la semana no es posible!",
     "Le coût par heure de 15h à 20h durant la semaine est invalide!"},
    {"Tarifa de Semana 20-24h inválida!", "Cost per hour from 20h utill 24h during week is invalid!",
     "Coste por hora de 20h a 24h durante la semana no es posible!",
     "Le coût par heure de 20h à 24h durant la semaine est invalide!"},
    {"Tarifa de fim de semana 00-08h inválida!", "Cost per hour from 00 utill 08h during weekend is invalid!",
     "Coste por hora de 0h a 8h durante el fin de semana no es posible!",
     "Le coût par heure de 0h à 8h durant le fin de la semaine est invalide!"},
    {"Tarifa de fim de semana 08-12h inválida!", "Cost per hour from 8h utill 12h during weekend is invalid!",
     "Coste por hora de 8h a 12h durante el fin de semana no es posible!",
     "Le coût par heure de 8h à 12h durant le fin de la semaine est invalide!"},
    {"Tarifa de fim de semana 12-15h inválida!", "Cost per hour from 12h utill 15h during weekend is invalid!",
     "Coste por hora de 12h a 15h durante el fin de semana no es posible!",
     "Le coût par heure de 12h à 15h durant le fin de la semaine est invalide!"},
    {"Tarifa de fim de semana 15-20h inválida!", "Cost per hour from 15h utill 20h during weekend is invalid!",
     "Coste por hora de 15h a 20h durante el fin de semana no es posible!",
     "Le coût par heure de 15h à 20h durant le fin de la semaine est invalide!"},
    {"Tarifa de fim de semana 20-24h inválida!", "Cost per hour from 20h utill 24h during weekend is invalid!",
     "Coste por hora de 20h a 24h durante el fin de semana no es posible!",
     "Le coût par heure de 20h à 24h durant le fin de la semaine est invalide!"},
};

// In price order, like kBoxMessages, boxes and prices::Set: 0 to 4 are the week, 5 to 9 the
// weekend. The constructor cuts off the first six characters to name the label, so an entry needs
// exactly six before its hour.
const char* kBoxNames[prices::kPrices] = {"Text_S00", "Text_S08", "Text_S12", "Text_S15", "Text_S20",
                                          "Text_F00", "Text_F08", "Text_F12", "Text_F15", "Text_F20"};
// Indexed by n % 5, so week and weekend share these captions and the places in kBandPlace.
const char* kBands[5] = {" 00-08h", "08-12h", "12-15h", "15-20h", "20-24h"};
// Label top, box top, left of each band inside its frame, in twips.
constexpr int kBandPlace[5][3] = {{480, 840, 375}, {480, 840, 2280}, {480, 840, 4080}, {1560, 1920, 375}, {1560, 1920, 2280}};

QFont arialBold(double points)
{
    QFont f(QStringLiteral("Arial"));
    // The fractional setter is needed for the 14.25 point controls; setPointSize takes whole
    // numbers only.
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

// The new control belongs to parent, which deletes it. For a control inside a frame the design
// rectangle is counted from the frame's corner, not the screen's.
template <typename W>
W* control(QWidget* parent, const char* name, const QRect& design, double points)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setFont(arialBold(points));
    place(w, design);
    return w;
}

QPushButton* button(QWidget* parent, const char* name, quint32 bgr, const QRect& design)
{
    auto* b = control<QPushButton>(parent, name, design, 12);
    setBackground(b, bgr);
    return b;
}

} // namespace

// The context may come without a main screen; TariffRuns then gets a null polling pointer. Widgets
// are built first and connected next, and Form_Load runs last because it labels and fills them.
Form_prog_contadores::Form_prog_contadores(MainContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), runs_(ctx.state, ctx.link, ctx.main ? &ctx.main->polling() : nullptr, this)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Programação de Contadores"));
    setAutoFillBackground(true);
    setBackground(this, kBgrLightBlue);
    resize(screenframe::kDesignSize);

    header = screenframe::MainFrameCopy(this);
    Label_horas = screenframe::clockLabel(this, QStringLiteral("Label_horas"), screenframe::mainPlace::Label_horas,
                                          screenframe::Lettering::Plain);
    Label4 = screenframe::totalLabel(this, QStringLiteral("Label4"), screenframe::mainPlace::Label6,
                                     screenframe::Lettering::Plain);

    Label1 = control<QLabel>(this, "Label1", twips(4560, 2640, 2265, 330), 14.25); // as wide as the list below
    Combo_contadores = control<QComboBox>(this, "Combo_contadores", twips(4560, 3120, 2265, 450), 14.25);
    // The operator may type a table's name as well as pick it. NoInsert keeps typed text out of
    // the list, so the entries stay the ones Form_Load put there.
    Combo_contadores->setEditable(true);
    Combo_contadores->setInsertPolicy(QComboBox::NoInsert);
    Combo_contadores->setStyleSheet(QStringLiteral("color: blue"));
    Check_todos = control<QCheckBox>(this, "Check_todos", twips(8040, 3000, 1695, 315), 14.25);
    Check_preco_especial = control<QCheckBox>(this, "Check_preco_especial", twips(10800, 3000, 3600, 315), 14.25);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Check_todos),
                       static_cast<QWidget*>(Check_preco_especial)}) {
        w->setAutoFillBackground(true);
        setBackground(w, kBgrLightYellow);
    }

    Frame_semana = control<QGroupBox>(this, "Frame_semana", twips(1320, 3960, 5715, 2775), 12);
    Frame_Fimdesemana = control<QGroupBox>(this, "Frame_Fimdesemana", twips(7320, 3960, 6555, 2775), 12);
    // For n = 7 the frame is the weekend's and b is 2: the caption is "12-15h", the left edge
    // 4080, the label's top 480 and the box's top 840. The box is named Text_F12 and becomes
    // boxes[7].
    for (int n = 0; n < prices::kPrices; ++n) {
        QGroupBox* frame = n < 5 ? Frame_semana : Frame_Fimdesemana;
        frame->setAutoFillBackground(true);
        setBackground(frame, kBgrLightYellow);
        const int b = n % 5;
        // Adding 6 skips "Text_S" or "Text_F" and keeps the hour: n = 3 turns "Text_S15" into
        // "Label_S15".
        const QByteArray labelName = QByteArray(n < 5 ? "Label_S" : "Label_F") + QByteArray(kBoxNames[n] + 6);
        auto* label = control<QLabel>(frame, labelName.constData(), twips(kBandPlace[b][2], kBandPlace[b][0], 1200, 330), 14.25);
        label->setText(QLatin1String(kBands[b]));
        label->setAlignment(Qt::AlignCenter);
        auto* box = control<QLineEdit>(frame, kBoxNames[n], twips(kBandPlace[b][2], kBandPlace[b][1], 1200, 450), 14.25);
        box->setAlignment(Qt::AlignCenter);
        // Six characters hold a price up to 999,99.
        box->setMaxLength(6);
        box->setText(QStringLiteral("0,00"));
        boxes[std::size_t(n)] = box;
    }

    Command_ler_Especial = button(this, "Command_ler_Especial", kBgrLightOrange, twips(1320, 6960, 1545, 645));
    Command_programar_especial = button(this, "Command_programar_especial", kBgrLightOrange, twips(3360, 6960, 1545, 645));
    Command_ler = button(this, "Command_ler", kBgrLightOrange, twips(9720, 6960, 1545, 645));
    Command_programar = button(this, "Command_programar", kBgrLightOrange, twips(11760, 6960, 1545, 645));
    Command2 = button(this, "Command2", kBgrLightGreen, twips(9720, 8040, 3615, 615));
    // Nothing is chosen yet. A pick in the combo enables the normal pair, Check_todos only the
    // programming, and Check_preco_especial the special pair.
    for (QPushButton* b : {Command_ler_Especial, Command_programar_especial, Command_ler, Command_programar})
        b->setEnabled(false);

    // activated is sent for the operator's choice and not for setCurrentIndex, so emptying the
    // combo from code does not enable the buttons.
    connect(Combo_contadores, &QComboBox::activated, this, &Form_prog_contadores::Combo_contadores_Click);
    // toggled, unlike clicked, is also sent when code changes the box; programDone depends on this
    // when it unticks Check_todos.
    connect(Check_todos, &QCheckBox::toggled, this, &Form_prog_contadores::Check_todos_Click);
    connect(Check_preco_especial, &QCheckBox::toggled, this, &Form_prog_contadores::Check_preco_especial_Click);
    connect(Command_ler, &QPushButton::clicked, this, &Form_prog_contadores::Command_ler_Click);
    connect(Command_programar, &QPushButton::clicked, this, &Form_prog_contadores::Command_programar_Click);
    connect(Command_ler_Especial, &QPushButton::clicked, this, &Form_prog_contadores::Command_ler_Especial_Click);
    connect(Command_programar_especial, &QPushButton::clicked, this,
            &Form_prog_contadores::Command_programar_especial_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_prog_contadores::Command2_Click);
    // A run's result arrives only through these two signals; the button handlers take no return
    // value from it.
    connect(&runs_, &TariffRuns::readDone, this, &Form_prog_contadores::readDone);
    connect(&runs_, &TariffRuns::programDone, this, &Form_prog_contadores::programDone);

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, [this] { Label_horas->setText(screenframe::timeText()); });

    Form_Load();
}

Form_prog_contadores::~Form_prog_contadores()
{
    // A screen destroyed in the middle of a run would not reach setRunning(false), so the waiting
    // screen it opened is taken down here.
    if (runs_.running()) closeAguarde();
    // The widget's own end moves the focus, and the combo's line edit then reports a choice to
    // a screen that is already gone.
    disconnect(Combo_contadores, nullptr, this, nullptr);
}

// Names are compared by text, so the combo's entries must have been built with the same
// ctx_.idioma that is in force when the choice is looked up.
QString Form_prog_contadores::prefix() const { return tr4(kPrefix, ctx_.idioma); }

void Form_prog_contadores::setCaptions()
{
    const int i = ctx_.idioma;
    Label1->setText(tr4({"Contadores", "Pool Timers", "Contadores", "Comptoirs"}, i));
    Check_todos->setText(tr4({"Todos", "All", "Todos", "Tous"}, i));
    Check_preco_especial->setText(tr4({"Preço Especial", "Special Price", "Coste Especial", "Coût Par Heure Spécial"}, i));
    Frame_semana->setTitle(tr4({"Semana", "Week", "Semana", "Semaine"}, i));
    Frame_Fimdesemana->setTitle(tr4({"Fim de Semana", "Weekend", "Fin de Semana", "Fin de la semaine"}, i));
    Command_ler->setText(tr4({"Lêr", "Read", "Leer", "Lire"}, i));
    Command_programar->setText(tr4({"Programar", "Program", "Programa", "Programmer"}, i));
    Command_ler_Especial->setText(tr4({"Lêr Especial", "Read Special", "Ler Especial", "Lire Spécial"}, i));
    Command_programar_especial->setText(
        tr4({"Programar Especial", "Program Special", "Programar Especial", "Programmer Spécial"}, i));
    Command2->setText(tr4({"Voltar", "Back", "Volver", "Retourner"}, i));
    header.copyLook(ctx_.main);
    header.Command1->setText(tr4({"Fecho do Dia", "Cash-Up", "Cobrar/Efectivo", "Cash-Up"}, i));
    // Timer1 replaces this word with the time at each tick.
    Label_horas->setText(tr4({"Horas", "Time", "Fecha", "Heure"}, i));
    // Done after the captions are set, because their length changes with the language.
    for (QPushButton* b : {Command_ler, Command_programar, Command_ler_Especial, Command_programar_especial, Command2})
        screenframe::fitCaption(b);
}

// Lists the records marked activo, in record order; the others appear neither in the combo nor in
// a run over all tables. The index r goes into the Target so that Command_ler_Click can look up
// the same record's state later.
QList<TariffRuns::Target> Form_prog_contadores::activeTables() const
{
    // A counter of its own: the polling's mesa_actual is left alone.
    QList<TariffRuns::Target> out;
    for (int r = 0; r < kMaxTables; ++r) {
        const registo_mesa& m = ctx_.state.mesas[r];
        if (m.activo) out << TariffRuns::Target{r, m.numero, m.endereco, m.endereco_disp, m.activo_disp};
    }
    return out;
}

void Form_prog_contadores::Form_Load()
{
    header.follow(ctx_.main);
    Label_horas->setText(screenframe::timeText());
    setCaptions();
    screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().topLeft());
    // Takes down a waiting screen that may still be loaded from before.
    closeAguarde();
    Combo_contadores->clear();
    for (const TariffRuns::Target& t : activeTables()) Combo_contadores->addItem(prefix() + t.numero);
    // Adding the first item to an empty combo makes it the current one. Index and text are cleared
    // so that the operator has to choose a table.
    Combo_contadores->setCurrentIndex(-1);
    Combo_contadores->setEditText(QString());
    Timer1.start();
}

std::optional<int> Form_prog_contadores::chosenNumber() const
{
    // The special set lives in the database only: any table with a row, its timer on or not.
    const QString text = Combo_contadores->currentText();
    for (int r = 0; r < kMaxTables; ++r) {
        const registo_mesa& m = ctx_.state.mesas[r];
        bool isNumber = false;
        const int numero = m.numero.toInt(&isNumber);
        // The whole text must match exactly: with the prefix "Mesa " and numero "7", "Mesa 7"
        // gives 7, while "mesa 7" or "7" gives nothing. Records with an empty or non-numeric
        // numero are passed over, and the first match wins.
        if (isNumber && prefix() + m.numero == text) return numero;
    }
    return std::nullopt;
}

// Looks among active tables only, unlike chosenNumber, so the typed name of a table whose record
// is not active gives nothing. An empty text gives nothing either, since an entry has at least its
// prefix. Should two active records share a number, the later one is returned.
std::optional<TariffRuns::Target> Form_prog_contadores::chosenTable() const
{
    const QString text = Combo_contadores->currentText();
    std::optional<TariffRuns::Target> found;
    for (const TariffRuns::Target& t : activeTables())
        if (prefix() + t.numero == text) found = t;
    return found;
}

// Returns the texts as they stand, unchecked; prices::firstBad turns them into cents for checked()
// and programDone.
std::array<QString, prices::kPrices> Form_prog_contadores::texts() const
{
    std::array<QString, prices::kPrices> out;
    for (int n = 0; n < prices::kPrices; ++n) out[std::size_t(n)] = boxes[std::size_t(n)]->text();
    return out;
}

// prices::firstBad gives the index of the first text it rejects, and a negative answer means that
// all were accepted and *cents can be used. Only that first box is reported, with the message of
// the same index; on false the caller must stop.
bool Form_prog_contadores::checked(prices::Set* cents)
{
    const int bad = prices::firstBad(texts(), cents);
    if (bad < 0) return true;
    tell(tr4(kErro, ctx_.idioma), tr4(kBoxMessages[bad], ctx_.idioma), true);
    return false;
}

// Returns while the box is still open: it is shown non-modal and not run with exec, so the event
// loop goes on and the callers have to return by themselves.
QMessageBox* Form_prog_contadores::tell(const QString& title, const QString& text, bool critical)
{
    auto* box = messagebox::make(this, critical ? QMessageBox::Critical : QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("operatorMessage"));
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

// Without a screen registry nothing is shown and the run goes on all the same.
void Form_prog_contadores::showAguarde()
{
    if (ctx_.screens) ctx_.screens->show(kAguarde);
}

void Form_prog_contadores::closeAguarde()
{
    if (!ctx_.screens) return;
    // Nothing loaded under that name is a normal case, so this can be called at any time, as
    // Form_Load does.
    if (QWidget* w = ctx_.screens->find(kAguarde)) {
        w->hide();
        ctx_.screens->unload(kAguarde);
    }
}

void Form_prog_contadores::Combo_contadores_Click(int index)
{
    // During a run, enabling the buttons would undo setRunning; a negative index stands for no
    // table.
    if (runGoing() || index < 0) return;
    Command_ler->setEnabled(true);
    Command_programar->setEnabled(true);
}

void Form_prog_contadores::Check_todos_Click()
{
    // The ten boxes can show one table's prices at a time, so with all tables chosen only
    // programming stays open. The combo is emptied so that no single name is left for chosenTable
    // or chosenNumber to find.
    if (Check_todos->isChecked()) {
        Combo_contadores->setEnabled(false);
        Command_ler->setEnabled(false);
        Combo_contadores->setCurrentIndex(-1);
        Combo_contadores->setEditText(QString());
        Command_programar->setEnabled(true);
    } else {
        Combo_contadores->setEnabled(true);
        // Off again because the combo was emptied; the next pick turns both buttons on.
        Command_ler->setEnabled(false);
        Command_programar->setEnabled(false);
    }
}

// Swaps the two pairs of buttons. Unticking enables the normal pair without looking at the combo,
// because the handlers look up the table themselves and tell the operator when none is named.
void Form_prog_contadores::Check_preco_especial_Click()
{
    const bool on = Check_preco_especial->isChecked();
    Command_ler_Especial->setEnabled(on);
    Command_programar_especial->setEnabled(on);
    Command_ler->setEnabled(!on);
    Command_programar->setEnabled(!on);
}

void Form_prog_contadores::setRunning(bool on)
{
    // The screen is held still: the texts were taken at the start and the boxes are stored
    // from the values the run used.
    for (QLineEdit* b : boxes) b->setEnabled(!on);
    // All are switched alike first; at the end of a run the three that depend on a check box are
    // then set again from it.
    for (QWidget* w : std::initializer_list<QWidget*>{Combo_contadores, Check_todos, Check_preco_especial, Command2,
                                                      Command_ler_Especial, Command_programar_especial})
        w->setEnabled(!on);
    if (on) {
        Command_programar->setEnabled(false);
        Command_ler->setEnabled(false);
        showAguarde();
    } else {
        // Command_ler and Command_programar are not enabled here: that depends on how the run
        // ended, so readDone and programDone decide it after this call.
        closeAguarde();
        Combo_contadores->setEnabled(!Check_todos->isChecked());
        Command_ler_Especial->setEnabled(Check_preco_especial->isChecked());
        Command_programar_especial->setEnabled(Check_preco_especial->isChecked());
    }
}

void Form_prog_contadores::Command_ler_Click()
{
    if (runGoing()) return;
    const int i = ctx_.idioma;
    const std::optional<TariffRuns::Target> t = chosenTable();
    if (!t) {
        Command_programar->setEnabled(false);
        tell(tr4(kErro, i), tr4({"Selecione um contador", "Select one pool timer", "Seleccione un Contador",
                                 "Sélectionne une comptoir"}, i));
        return;
    }
    // Judged by the state held in the shared record, so a table known to be in play is refused
    // without starting a run.
    if (ctx_.state.mesas[t->record].estado_jogo == prices::estado_em_jogo) {
        Command_programar->setEnabled(false);
        tell(tr4({"Erro", "Error", "Error", "Error"}, i),
             tr4({"Este contador está em jogo. Não pode ser programado!",
                  "This pool timer is not closed. It cannot be programmed!",
                  "El Contador de esta mesa no está cerrado. No puede ser Programado",
                  "Cette comptoir n'est pas fermé. Il ne peut pas être programmé"}, i));
        return;
    }
    // Set before the run starts: readDone receives prices but no table, and needs this one to know
    // which row to store.
    reading_ = t;
    setRunning(true);
    runs_.read(*t);
}

void Form_prog_contadores::readDone(bool ok, const prices::Set& cents, const QList<TariffRuns::Failure>& failures)
{
    // Taken and cleared in one step, so that a later result cannot be stored under an old table.
    const std::optional<TariffRuns::Target> t = std::exchange(reading_, std::nullopt);
    setRunning(false);
    const int i = ctx_.idioma;
    // After a failed read the boxes keep their texts and no row is written. Reading stays open for
    // another try; programming is turned off.
    if (!ok || !t) {
        Command_ler->setEnabled(true);
        Command_programar->setEnabled(false);
        QStringList names;
        for (const TariffRuns::Failure& f : failures) names << describe(f);
        tell(tr4(kErro, i), tr4({"Os preços não foram lidos; nada foi guardado.", "The prices were not read; nothing was stored.",
                                 "Los precios no se leyeron; no se guardó nada.", "Les prix n'ont pas été lus; rien n'a été enregistré."}, i)
                                + QLatin1Char('\n') + names.join(QLatin1Char('\n')));
        return;
    }
    for (int n = 0; n < prices::kPrices; ++n) boxes[std::size_t(n)]->setText(prices::textFromCents(cents[std::size_t(n)]));
    // The row gets the same cents that the boxes now show. storeNormal reports a database error
    // itself, and the buttons come on even then.
    storeNormal({*t}, cents);
    Command_ler->setEnabled(true);
    Command_programar->setEnabled(true);
}

// Writes one set into the rows of the given tables in a single transaction, so an error leaves
// none of them changed. A DbError becomes a message; another exception is rolled back and passed
// on. A number without a row in lista_contadores changes nothing and is not reported.
void Form_prog_contadores::storeNormal(const QList<TariffRuns::Target>& tables, const prices::Set& cents)
{
    QString set;
    QVariantList values;
    for (int n = 1; n <= prices::kPrices; ++n) {
        // Builds "a=?, b=?" from the names prices::field gives. Fields count from 1 and the set
        // from 0, so field 3 takes cents[2]. Names and values must keep the same order, because
        // the placeholders are filled by position.
        set += (n > 1 ? QStringLiteral(", ") : QString()) + prices::field(n, false) + QStringLiteral("=?");
        values << cents[std::size_t(n - 1)];
    }
    try {
        db::Db d(QString::fromLatin1(db::kTarifas));
        d.begin();
        try {
            for (const TariffRuns::Target& t : tables) {
                bool isNumber = false;
                const int numero = t.numero.toInt(&isNumber);
                // Without a numeric number there is no CONTADOR to look for; the table is skipped
                // and the others are still stored.
                if (!isNumber) continue;
                // A fresh copy for each table, so that the list ends with one number for the WHERE
                // placeholder. Appending to values itself would leave the earlier tables' numbers
                // in it.
                QVariantList v = values;
                v << numero;
                d.exec(QStringLiteral("UPDATE lista_contadores SET %1 WHERE CONTADOR=?").arg(set), v);
            }
            d.commit();
        } catch (...) {
            d.rollback();
            throw;
        }
    } catch (const db::DbError& e) {
        tell(tr4(kErro, ctx_.idioma), e.message());
    }
}

void Form_prog_contadores::Command_programar_Click()
{
    if (runGoing()) return;
    const int i = ctx_.idioma;
    prices::Set cents{};
    // The prices are checked before a table is looked up, so one bad box stops the command with no
    // run started.
    if (!checked(&cents)) return;
    // Kept for programDone, which words the in-play message for one table or for many.
    allRun_ = Check_todos->isChecked();
    QList<TariffRuns::Target> targets;
    if (allRun_) {
        targets = activeTables();
    } else {
        const std::optional<TariffRuns::Target> t = chosenTable();
        if (!t) {
            Command_ler->setEnabled(false);
            tell(tr4({"Erro", "Error!", "Error!", "Erreur!"}, i), tr4(kSemTabela, i));
            return;
        }
        targets = {*t};
    }
    setRunning(true);
    // No game state is checked here as it is before a read; tables in play come back through
    // programDone as End::InPlay.
    runs_.program(targets, cents, allRun_);
}

void Form_prog_contadores::programDone(TariffRuns::End end, const QList<TariffRuns::Target>& programmed,
                                        const QList<TariffRuns::Failure>& failures)
{
    setRunning(false);
    const int i = ctx_.idioma;
    // Each programmed table keeps the set it now runs on, in cents, as the automatic programming reads it.
    prices::Set cents{};
    // The boxes were locked during the run, so their texts still give the set that checked()
    // accepted at the start and the return value needs no test.
    prices::firstBad(texts(), &cents);
    // Comes before the look at how the run ended: when it broke off, the tables already programmed
    // are stored too.
    if (!programmed.isEmpty()) storeNormal(programmed, cents);

    if (end == TariffRuns::End::Done) {
        Command_programar->setEnabled(true);
        Command_ler->setEnabled(true);
        // Must follow the two lines above. After a run over all tables, unticking calls
        // Check_todos_Click, which turns both buttons off again; after a run for one table the box
        // is already clear, no signal is sent and both stay on.
        Check_todos->setChecked(false);
        for (QLineEdit* b : boxes) b->setText(QStringLiteral("0,00"));
        Combo_contadores->setCurrentIndex(-1);
        Combo_contadores->setEditText(QString());
        return;
    }
    // The boxes and the choice are left as they were, so the operator can try the same programming
    // again.
    Command_programar->setEnabled(true);
    Command_ler->setEnabled(false);
    QStringList names;
    for (const TariffRuns::Failure& f : failures)
        names << (end == TariffRuns::End::InPlay ? tableName(f.target) : describe(f));
    if (end == TariffRuns::End::InPlay) {
        const QString text = allRun_
            ? tr4({"Existem contadores em jogo. Não é possível efectuar a programação.",
                   "There are pool timers that are not closed. It is not possible to program.",
                   "Hay contadores no cerrados. No es posible programarlos.",
                   "Il existe des comptoirs qui ne sont pas fermées. Il est pas possible de programmer."}, i)
            : tr4({"Este contador está em jogo. Não pode ser programado!",
                   "This pool timer is not closed. It cannot be programmed!",
                   "Este Contador no está cerrado. No es posible Programarlo.",
                   "Cette comptoir n'est pas fermé. Il ne peut pas être programmé."}, i);
        // The sentence for a single table already points at the chosen one, so names are added
        // only for a run over all tables.
        tell(tr4(kErro, i), allRun_ ? text + QLatin1Char('\n') + names.join(QLatin1Char('\n')) : text);
        return;
    }
    tell(tr4({"Erro", "Error", "Error", "Error"}, i),
         tr4({"Erro na programação", "Error while programming", "Error de Programación", "Erreur lors de la programmation"}, i)
             + QLatin1Char('\n') + names.join(QLatin1Char('\n')));
}

// Gives one line with the table, the address and the failed step: with f.step TimerPrice and
// f.price 3, the Portuguese line ends in ": tarifa 3 não aceite".
QString Form_prog_contadores::describe(const TariffRuns::Failure& f) const
{
    const int i = ctx_.idioma;
    using S = TariffRuns::Step;
    QString step;
    // There is no default case: a new Step without a text here would leave nothing after the
    // colon.
    switch (f.step) {
    case S::StateRead: step = tr4({"estado do jogo não lido", "game state not read", "estado del juego no leído", "état du jeu non lu"}, i); break;
    case S::InPlay: step = tr4({"jogo começado durante a programação", "game started during programming", "juego empezado durante la programación", "partie commencée pendant la programmation"}, i); break;
    case S::ModeOn: step = tr4({"modo de programação não aceite", "programming mode not accepted", "modo de programación no aceptado", "mode de programmation non accepté"}, i); break;
    case S::TimerPrice: step = tr4({"tarifa %1 não aceite", "price %1 not accepted", "tarifa %1 no aceptada", "tarif %1 non accepté"}, i).arg(f.price); break;
    case S::DisplayOpen: step = tr4({"mostrador não abriu a programação", "display did not open programming", "el visor no abrió la programación", "l'afficheur n'a pas ouvert la programmation"}, i); break;
    case S::DisplayPrice: step = tr4({"mostrador: tarifa %1 não aceite", "display: price %1 not accepted", "visor: tarifa %1 no aceptada", "afficheur: tarif %1 non accepté"}, i).arg(f.price); break;
    case S::DisplayClose: step = tr4({"mostrador não fechou a programação", "display did not close programming", "el visor no cerró la programación", "l'afficheur n'a pas fermé la programmation"}, i); break;
    case S::ModeOff: step = tr4({"modo de programação não desligado", "programming mode not turned off", "modo de programación no apagado", "mode de programmation non désactivé"}, i); break;
    case S::PriceRead: step = tr4({"tarifa %1 não lida", "price %1 not read", "tarifa %1 no leída", "tarif %1 non lu"}, i).arg(f.price); break;
    case S::Unexpected: step = tr4({"erro inesperado (ver o registo)", "unexpected error (see the log)", "error inesperado (ver el registro)", "erreur inattendue (voir le journal)"}, i); break;
    }
    // Steps of the display are reported with the display's address and the others with the table's
    // endereco, so the operator knows which device to look at.
    const bool display = f.step == S::DisplayOpen || f.step == S::DisplayPrice || f.step == S::DisplayClose;
    return tableName(f.target, display) + QStringLiteral(": ") + step;
}

QString Form_prog_contadores::tableName(const TariffRuns::Target& t, bool display) const
{
    const QString address = display ? t.endereco_disp : t.endereco;
    return prefix() + t.numero + QStringLiteral(" (") + QString::fromStdString(frame::endereco_para_sn(address.toStdString()))
        + QLatin1Char(')');
}

void Form_prog_contadores::Command_ler_Especial_Click()
{
    if (runGoing()) return;
    const std::optional<int> chosen = chosenNumber();
    // With Check_todos ticked the combo is empty, so this read asks for a single table.
    if (!chosen) {
        tell(tr4(kErro, ctx_.idioma), tr4(kSemTabela, ctx_.idioma));
        return;
    }
    const int numero = *chosen;
    try {
        db::Db d(QString::fromLatin1(db::kTarifas));
        // Without a matching row the loop does not run and the boxes keep their texts.
        QSqlQuery q = d.exec(QStringLiteral("SELECT %1 FROM lista_contadores WHERE CONTADOR=? ORDER BY id")
                                 .arg(prices::fieldList(true)),
                             {numero});
        // The last matching row, as a walk over every row would leave it.
        while (q.next())
            for (int n = 0; n < prices::kPrices; ++n) {
                const QVariant v = q.value(n);
                const std::optional<int> c = prices::centsFromStored(v);
                // A stored value that cannot be taken as cents is shown as it stands, cut to the
                // six characters the box accepts. checked() tests it before it can be saved again.
                boxes[std::size_t(n)]->setText(c ? prices::textFromCents(*c) : v.toString().left(6));
            }
    } catch (const db::DbError& e) {
        tell(tr4(kErro, ctx_.idioma), e.message());
    }
}

void Form_prog_contadores::Command_programar_especial_Click()
{
    if (runGoing()) return;
    // A set the automatic programming could not send is never kept.
    prices::Set cents{};
    if (!checked(&cents)) return;
    const bool all = Check_todos->isChecked();
    int numero = 0;
    if (!all) {
        const std::optional<int> chosen = chosenNumber();
        if (!chosen) {
            tell(tr4(kErro, ctx_.idioma), tr4(kSemTabela, ctx_.idioma));
            return;
        }
        numero = *chosen;
    }
    QString set;
    QVariantList values;
    for (int n = 1; n <= prices::kPrices; ++n) {
        set += (n > 1 ? QStringLiteral(", ") : QString()) + prices::field(n, true) + QStringLiteral("=?");
        values << cents[std::size_t(n - 1)];
    }
    try {
        db::Db d(QString::fromLatin1(db::kTarifas));
        if (all) {
            // Without a WHERE every row gets the set, also those of tables that are not active,
            // whereas normal programming takes active tables only.
            d.exec(QStringLiteral("UPDATE lista_contadores SET %1").arg(set), values);
        } else {
            // The number goes last because its placeholder follows those of the prices.
            values << numero;
            d.exec(QStringLiteral("UPDATE lista_contadores SET %1 WHERE CONTADOR=?").arg(set), values);
        }
    } catch (const db::DbError& e) {
        tell(tr4(kErro, ctx_.idioma), e.message());
    }
}

void Form_prog_contadores::Command2_Click()
{
    // A run writes into this screen until it ends: the screen waits for it.
    if (runGoing() || unloaded_) return;
    // Called before close() so that closeEvent finds unloaded_ set and does not hand back a second
    // time.
    voltar();
    close();
}

// Gives the counter back to the main screen. The special prices are reread because this screen may
// have changed them in the database, which the main screen is not told in any other way here.
// unloaded_ marks the handover as done.
void Form_prog_contadores::voltar()
{
    if (ctx_.main) {
        ctx_.main->rereadSpecialPrices();
        ctx_.main->setHeaderButtonsEnabled(true);
    }
    ctx_.destino_prog_contadores = false;
    unloaded_ = true;
}

void Form_prog_contadores::closeEvent(QCloseEvent* e)
{
    // readDone and programDone still have to write into this screen, so closing is refused until
    // the run has ended.
    if (runGoing()) {
        e->ignore();
        return;
    }
    // Closed by the window: what Voltar does.
    if (!unloaded_) voltar();
    Timer1.stop();
    // Outside voltar, so it happens at each accepted close, by Command2 or by the window.
    if (ctx_.main) ctx_.main->polling().setEnabled(true);
    e->accept();
    // Kept last: nothing of this screen is touched once the registry has been asked to unload it.
    if (ctx_.screens) ctx_.screens->unload(QString::fromLatin1(kName));
}

// Hands the registry a function that builds the screen, not a finished screen. The function holds
// ctx by reference, so the context must outlive this entry.
void registerTariffScreens(MainContext& ctx, Screens& screens)
{
    screens.add(QString::fromLatin1(Form_prog_contadores::kName), [&ctx] { return new Form_prog_contadores(ctx); });
}

} // namespace zozi
