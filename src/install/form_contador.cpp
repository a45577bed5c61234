/*
 * Edits the list of pool timers: serial, description, table number, and the display and lighting
 * devices that go with each. The edit mode steers the screen: 0 is browsing, 1 adding a row, 2
 * changing the row chosen in the combo, and Command_ok_Click picks insert or update by it.
 * Form_Load resets the screen to mode 0 and fills the combo and rowIds_ together, because the
 * combo index is the only way back to a row's id. Saving, removing and Command4 end in reload,
 * which resumes the reading and then loads the screen afresh. The polling hold is taken on show
 * and given back on close.
 */
#include "form_contador.h"

#include "common/screenframe.h"
#include "common/db.h"
#include "common/vbcolor.h"
#include "link/polling.h"
#include "app/context.h"
#include "app/services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zozi {

using install::Notice;
using screenframe::named;
using screenframe::place;
using screenframe::twips;

namespace {
constexpr quint32 kCinzento = 0xE0E0E0;
constexpr quint32 kVermelhoClaro = 0x8080FF;

const Captions kPrefixo{"Mesa ", "Billiard ", "Billar ", "Billard "};
const Captions kInactivo{"Inactivo", "Disabled", "Desactivado", "Inactif"};
const Captions kActivo{"Activo", "Active", "Activo", "Actife"};
const Captions kSerie{"Número de Série", "Serial Number", "Numero de Serie", "Nombre de série"};
const Captions kConsultaMenu{"Consultas", "Queries", "Histórico de Caja", "Recherche"};

const Captions kErro{"Erro", "Error", "Error", "Erreur"};
const Captions kErroSerieTitulo{"Erro!", "Error!", "Error!", "Erreur!"};
const Captions kErroSerie{"Numero de série do contador inválido!", "Invalid pool timer serial number!",
                          "Numero de serie del contador no valido!", "Numéro de série du compteur invalide!"};
const Captions kErroDisp{"Número de série do display inválido!", "Invalid display serial number!",
                         "Numero de serie del display no valido!", "Numéro de série de la affichage invalide!"};
const Captions kErroLuzAdicionar{"Número de série da interface de iluminação inválido!",
                                 "Invalid lighting interface serial number!",
                                 "Numero de serie del interface de lámparas no valido!",
                                 "numéro de série de l'éclairage invalide"};
// Differs from kErroLuzAdicionar only in the capital letter of the French text; refusal picks one
// of the two by whether a row is being added.
const Captions kErroLuzEditar{"Número de série da interface de iluminação inválido!",
                              "Invalid lighting interface serial number!",
                              "Numero de serie del interface de lámparas no valido!",
                              "Numéro de série de l'éclairage invalide"};
const Captions kMesaVazia{"P.f insira o número da mesa! ", "Please insert billiard number!",
                          "Por favor  introduzca el numero del billar!", "S'il vous plaît insérez le numéro du billard!"};
const Captions kMesaAcima{"O número da mesa tem de ser igual ou inferior a ", "The billiard number must be equal or under ",
                          "El número de billar debe ser igual o inferior ",
                          "Le numéro du billard doit être égal ou inférieur à "};
// The limits are written out in these four texts, unlike kMesaAcima, which gets kMaxTables
// appended, so a new limit has to be carried in here by hand.
const Captions kMesaInteira{"O número da mesa tem de ser um número inteiro de 1 a 48 ! ",
                            "The billiard number must be a whole number from 1 to 48 ! ",
                            "El número de billar debe ser un número entero de 1 a 48 ! ",
                            "Le numéro du billard doit être un nombre entier de 1 à 48 ! "};
// The %1 is replaced with the table number in refusal; each translation has to keep it.
const Captions kMesaRepetida{"A mesa %1 já existe!", "Billiard %1 already exists!", "El billar %1 ya existe!",
                             "Le billard %1 existe déjà!"};
const Captions kSerieRepetida{"O número de série %1 já está configurado!", "Serial number %1 is already configured!",
                              "El numero de serie %1 ya está configurado!", "Le numéro de série %1 est déjà configuré!"};
const Captions kContadorInvalido{"Contador inválido!", "Invalid pool timer!", "Contador no valido!", "Compteur invalide!"};
const Captions kEscolhaRemover{"Escolha o contador que pretende remover!",
                               "Please choose the pool timer you want to remove!",
                               "Por Favor, seleccione del Contador que quiere quitar!",
                               "S'il vous plaît sélectionnez le compteur vous voulez éliminer!"};
const Captions kConfirmeTitulo{"Por favor confirme", "Please confirm", "Por favor confirme", "S'il vous plaît confirmer"};
const Captions kConfirme{"Tem a certeza que deseja remover o contador ", "Are you sure you want to remove pool timer ",
                         "Está seguro de que quiere quitar el contador? ",
                         "Etes-vous sûr que vous voulez éliminer le compteur? "};

// Serials are stored with a letter in front and shown without it: "A100041" gives "100041". Six
// characters or fewer come back unchanged.
QString lastSix(const QString& sn) { return sn.size() > 6 ? sn.right(6) : sn; }

QLabel* caixa(QWidget* parent, const char* name, const QRect& r, quint32 bgr)
{
    auto* l = named(new QLabel(parent), name);
    // A plain label does not paint its own background, so without this the colour set next would
    // not show.
    l->setAutoFillBackground(true);
    setBackground(l, bgr);
    place(l, r);
    return l;
}

QPushButton* botao(QWidget* parent, const char* name, const QRect& r, quint32 bgr)
{
    auto* b = named(new QPushButton(parent), name);
    setBackground(b, bgr);
    place(b, r);
    return b;
}
} // namespace

Form_contador::Form_contador(MainContext& ctx, const TablePreviewFactory& makePreview, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(ctx), hold_(QString::fromLatin1(kName), install::pollerOf(ctx))
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi - Configuração de contadores"));
    frame = std::make_unique<install::ConfigFrame>(this, twips(3600, 9360, 1965, 345));

    Label_nserie = caixa(this, "Label_nserie", twips(1500, 3000, 1995, 360), kBgrLightYellow);
    Combo_nserie = named(new QComboBox(this), "Combo_nserie");
    place(Combo_nserie, twips(3600, 3000, 2145, 405));
    // Shares its place with Combo_nserie. Only one of them is visible at a time: the combo for
    // choosing an existing timer, this field for typing the serial of a new one.
    Text_nserie = named(new QLineEdit(this), "Text_nserie");
    Text_nserie->setMaxLength(7);
    place(Text_nserie, twips(3600, 3000, 2145, 450));
    Label_descricao = caixa(this, "Label_descricao", twips(1500, 3840, 1995, 360), kBgrLightYellow);
    Text_descricao = named(new QLineEdit(this), "Text_descricao");
    place(Text_descricao, twips(3600, 3840, 2145, 450));
    Label_nmesa = caixa(this, "Label_nmesa", twips(1500, 4680, 1995, 360), kBgrLightYellow);
    Text_nmesa = named(new QLineEdit(this), "Text_nmesa");
    place(Text_nmesa, twips(3600, 4680, 585, 450));
    Check_activo = named(new QCheckBox(this), "Check_activo");
    Check_activo->setAutoFillBackground(true);
    setBackground(Check_activo, kBgrLightYellow);
    place(Check_activo, twips(1500, 5400, 1755, 525));

    Label_display = named(new QLabel(this), "Label_display");
    place(Label_display, twips(6840, 3000, 1785, 330));
    Label_sn_disp = caixa(this, "Label_sn_disp", twips(6930, 3600, 510, 360), kBgrLightYellow);
    Text_sn_disp = named(new QLineEdit(this), "Text_sn_disp");
    Text_sn_disp->setMaxLength(7);
    place(Text_sn_disp, twips(7800, 3600, 2145, 315));
    Check_activo_disp = named(new QCheckBox(this), "Check_activo_disp");
    Check_activo_disp->setAutoFillBackground(true);
    setBackground(Check_activo_disp, kCinzento);
    place(Check_activo_disp, twips(7800, 4080, 1515, 525));
    Label2 = named(new QLabel(this), "Label2");
    place(Label2, twips(6840, 5640, 1845, 330));
    Label1 = caixa(this, "Label1", twips(6930, 6240, 510, 360), kBgrLightYellow);
    Text_sn_luz = named(new QLineEdit(this), "Text_sn_luz");
    Text_sn_luz->setMaxLength(7);
    place(Text_sn_luz, twips(7800, 6240, 2145, 315));
    Check_activo_luz = named(new QCheckBox(this), "Check_activo_luz");
    Check_activo_luz->setAutoFillBackground(true);
    setBackground(Check_activo_luz, kCinzento);
    place(Check_activo_luz, twips(7800, 6720, 1635, 525));

    Command_adicionar = botao(this, "Command_adicionar", twips(1560, 6360, 4455, 1245), kBgrLightOrange);
    Command_ok = botao(this, "Command_ok", twips(1560, 6360, 1335, 1245), kBgrLightGreen);
    Command4 = botao(this, "Command4", twips(3120, 6360, 1215, 1245), 0xE0E0E0);
    Command_remover = botao(this, "Command_remover", twips(4680, 6360, 1335, 1245), kBgrLightOrange);
    // Kept at its design place, below the design area, whatever the screen.
    Command_cancelar = named(new QPushButton(this), "Command_cancelar");
    Command_cancelar->setGeometry(twips(8280, 13200, 1455, 285));
    setBackground(Command_cancelar, kVermelhoClaro);
    Command2 = botao(this, "Command2", twips(11400, 6720, 2895, 1215), kBgrLightGreen);

    // Without a factory a plain widget takes the place of the preview, so UserControl11 is never
    // null and its "Mesa" property can still be set and read.
    UserControl11 = makePreview ? makePreview(this) : new QWidget(this);
    UserControl11->setObjectName(QStringLiteral("UserControl11"));
    screenframe::placeAt(UserControl11, twips(11760, 2760, 2265, 3225).topLeft());
    // A preview only: its buttons must not take payments or switch prices.
    UserControl11->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The attribute above stops only the mouse; this keeps the keyboard from reaching the
    // preview's buttons through the focus.
    UserControl11->setFocusPolicy(Qt::NoFocus);

    // Entering one of these fields is what starts an edit. Text_nserie is left out because it is
    // shown only after Command_adicionar_Click, which sets the mode itself.
    for (QWidget* w : std::initializer_list<QWidget*>{Text_descricao, Text_nmesa, Text_sn_disp, Text_sn_luz, Check_activo,
                                                      Check_activo_disp, Check_activo_luz})
        w->installEventFilter(this);

    // activated is emitted for a choice made by the operator only, so filling the combo or setting
    // its index in code does not load a row.
    connect(Combo_nserie, &QComboBox::activated, this, &Form_contador::Combo_nserie_Click);
    connect(Command_adicionar, &QPushButton::clicked, this, &Form_contador::Command_adicionar_Click);
    connect(Command_ok, &QPushButton::clicked, this, &Form_contador::Command_ok_Click);
    connect(Command_remover, &QPushButton::clicked, this, &Form_contador::Command_remover_Click);
    connect(Command4, &QPushButton::clicked, this, &Form_contador::Command4_Click);
    connect(Command_cancelar, &QPushButton::clicked, this, &Form_contador::Command_cancelar_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_contador::Command2_Click);

    Form_Load();
}

Form_contador::~Form_contador()
{
    // Destroyed without being closed: the polling is still given back, when it still exists.
    if (Poller* p = hold_.poller(); p && !unloaded_) p->retoma_leitura();
}

// Runs for the first load and again for each reload on the same widgets, so it has to put back
// every text, visibility and enabled state that an edit may have changed, not just fill in the
// data.
void Form_contador::Form_Load()
{
    const int i = ctx_.idioma;
    // Hiding and disabling widgets can move the focus to a field; quiet_ keeps eventFilter from
    // taking that for the start of an edit.
    quiet_ = true;
    frame->setCaptions(i, kConsultaMenu);
    Label_nserie->setText(tr4({"Número de Série", "Serial Number:", "Numero de Serie:", "Nombre de série"}, i));
    Combo_nserie->setPlaceholderText(tr4(kSerie, i));
    Label_descricao->setText(tr4({"Descrição", "Description:", "Descripción:", "Description"}, i));
    Label_nmesa->setText(tr4({"Mesa N.", "Billiard N.:", "Billar N.:", "Billard N."}, i));
    Check_activo->setText(tr4(kActivo, i));
    Label_display->setText(tr4({"Display", "Display", "Display", "D'affichage"}, i));
    Label_sn_disp->setText(tr4({"S/N", "S/N:", "S/N:", "S/N"}, i));
    Check_activo_disp->setText(tr4(kActivo, i));
    Label2->setText(tr4({"Iluminação", "Lighting", "Lámpara", "L'éclairage"}, i));
    Label1->setText(tr4({"S/N", "S/N:", "S/N:", "S/N"}, i));
    Check_activo_luz->setText(tr4(kActivo, i));
    Command_ok->setText(QStringLiteral("OK"));
    Command4->setText(tr4({"Anular", "Cancel", "Cancelar", "Annuler"}, i));
    Command_remover->setText(tr4({"Remover", "Remove", "Quitar", "Retirer"}, i));
    Command_adicionar->setText(tr4({"Adicionar", "Add", "Añadir", "Additionner"}, i));
    Command2->setText(tr4({"Voltar", "Back", "Volver", "Retourner"}, i));
    Command_cancelar->setText(QStringLiteral("Cancelar"));
    UserControl11->setProperty("Mesa", tr4(kInactivo, i));

    screenframe::fitToScreen(this);
    // The combo keeps its fitted width, but its height is set back to the design value.
    Combo_nserie->resize(Combo_nserie->width(), screenframe::designRect(Combo_nserie).height());
    frame->follow(ctx_.main);

    // What a freshly loaded screen shows.
    Combo_nserie->clear();
    Combo_nserie->setVisible(true);
    Combo_nserie->setEnabled(true);
    Text_nserie->clear();
    Text_nserie->setVisible(false);
    for (QLineEdit* t : {Text_descricao, Text_nmesa, Text_sn_disp, Text_sn_luz}) t->clear();
    for (QCheckBox* c : {Check_activo, Check_activo_disp, Check_activo_luz}) c->setChecked(false);
    enableFields(false);
    Command_adicionar->setVisible(true);
    for (QPushButton* b : {Command_ok, Command4, Command_remover, Command_cancelar}) b->setVisible(false);
    Command_ok->setEnabled(true);
    Command_remover->setEnabled(true);
    Command_adicionar->setEnabled(true);

    ctx_.state.janela_config = janela_contador;
    // Emptied together with the combo and refilled in the same loop, so position k in one matches
    // position k in the other. With rows of id 4 and 9, combo index 1 leads to id 9. If the
    // reading fails, both stay empty.
    rowIds_.clear();
    try {
        for (const install::TimerRow& r : install::readTimerRows()) {
            Combo_nserie->addItem(lastSix(r.sn));
            rowIds_.push_back(r.id);
        }
    } catch (const db::DbError& e) {
        notices.tell(this, {tr4(kErro, i), e.message(), QMessageBox::Critical});
    }
    // Adding the first item to an empty combo selects it. Going back to -1 leaves no timer chosen
    // and lets the placeholder text show.
    Combo_nserie->setCurrentIndex(-1);
    // Cleared only here, once the unloadStep that reload calls first has run with the flag still
    // set.
    ctx_.state.contador_a_recarregar = false;
    setMode(0);
    quiet_ = false;
}

void Form_contador::setMode(int mode)
{
    // Each editor keeps its own mode; the shared one only mirrors the last change.
    modo_edicao_ = mode;
    ctx_.state.modo_edicao = mode;
}

// A disabled field cannot take the focus, so while these are off no edit can begin. They go on
// when a row has been loaded or a new one is started. Text_nserie is not covered, as its
// visibility alone decides whether it can be used.
void Form_contador::enableFields(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Text_descricao, Text_nmesa, Check_activo, Text_sn_disp,
                                                      Check_activo_disp, Text_sn_luz, Check_activo_luz})
        w->setEnabled(on);
}

QString Form_contador::previewCaption() const { return UserControl11->property("Mesa").toString(); }

// Only watches: the event is passed on to the base class, so the field still receives its focus as
// usual.
bool Form_contador::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && !quiet_) {
        if (watched == Text_descricao) Text_descricao_GotFocus();
        else if (watched == Text_nmesa) Text_nmesa_GotFocus();
        else if (watched == Text_sn_disp) Text_sn_disp_GotFocus();
        else if (watched == Text_sn_luz) Text_sn_luz_GotFocus();
        else if (watched == Check_activo) Check_activo_GotFocus();
        else if (watched == Check_activo_disp) Check_activo_disp_GotFocus();
        else if (watched == Check_activo_luz) Check_activo_luz_GotFocus();
    }
    return QWidget::eventFilter(watched, e);
}

void Form_contador::startEditing()
{
    // Leaves only mode 0. In mode 1 the operator enters these same fields, and switching to 2
    // there would make OK update an existing row instead of inserting the new one.
    if (modo_edicao_ == 0) setMode(2);
}

void Form_contador::Text_descricao_GotFocus() { startEditing(); }
void Form_contador::Text_nmesa_GotFocus() { startEditing(); }
void Form_contador::Text_sn_disp_GotFocus() { startEditing(); }
void Form_contador::Text_sn_luz_GotFocus() { startEditing(); }
void Form_contador::Check_activo_disp_GotFocus() { startEditing(); }

void Form_contador::Check_activo_GotFocus()
{
    if (modo_edicao_ != 0) return;
    // Locks the choice of timer, because Command_ok_Click takes the row to update from the combo's
    // index at the time OK is pressed.
    Combo_nserie->setEnabled(false);
    setMode(2);
}

// Besides starting the edit, this changes the caption of the OK button and blocks adding, removing
// and choosing another timer. Form_Load puts the caption and the enabled states back.
void Form_contador::Check_activo_luz_GotFocus()
{
    if (modo_edicao_ != 0) return;
    Command_ok->setText(QStringLiteral("Aplicar"));
    Command_ok->setEnabled(true);
    Command_adicionar->setEnabled(false);
    Command_remover->setEnabled(false);
    Combo_nserie->setEnabled(false);
    setMode(2);
}

// Loads the chosen timer into the fields. The row is read from the database again by its id, so
// the values are current; if the row has gone in the meantime, the screen stays as it was. The
// mode is still 0 afterwards and becomes 2 when the operator enters a field.
void Form_contador::Combo_nserie_Click()
{
    const int k = Combo_nserie->currentIndex();
    // Also guards the access to rowIds_ below, as the index is -1 when nothing is chosen.
    if (Combo_nserie->currentText().isEmpty() || k < 0 || k >= int(rowIds_.size())) return;
    std::optional<install::TimerRow> row;
    try {
        for (const install::TimerRow& r : install::readTimerRows())
            if (r.id == rowIds_[std::size_t(k)]) row = r;
    } catch (const db::DbError& e) {
        notices.tell(this, {tr4(kErro, ctx_.idioma), e.message(), QMessageBox::Critical});
        return;
    }
    if (!row) return;
    // Showing the row moves the focus about; that is not the operator entering a field.
    quiet_ = true;
    // Filled although the field is hidden here: Command_ok_Click builds the serial from it for an
    // update as well as for a new row.
    Text_nserie->setText(lastSix(row->sn));
    Text_nmesa->setText(row->nmesa);
    Text_descricao->setText(row->descricao);
    UserControl11->setProperty("Mesa", tr4(kPrefixo, ctx_.idioma) + row->nmesa);
    Check_activo->setChecked(row->activo);
    Text_sn_disp->setText(row->sn_disp.isEmpty() ? QString() : lastSix(row->sn_disp));
    Check_activo_disp->setChecked(row->activo_disp);
    Text_sn_luz->setText(row->sn_Luz.isEmpty() ? QString() : lastSix(row->sn_Luz));
    Check_activo_luz->setChecked(row->activo_Luz);
    for (QPushButton* b : {Command_ok, Command_cancelar, Command_remover, Command4}) b->setVisible(true);
    Command_adicionar->setVisible(false);
    enableFields(true);
    Combo_nserie->setEnabled(false);
    quiet_ = false;
}

// Switches from the combo to the serial field and starts with empty fields, with only the timer
// itself ticked as active. Nothing is written until OK, and Command4 goes back to browsing.
void Form_contador::Command_adicionar_Click()
{
    quiet_ = true;
    Combo_nserie->setVisible(false);
    Text_nserie->setVisible(true);
    for (QLineEdit* t : {Text_nmesa, Text_nserie, Text_sn_disp, Text_sn_luz, Text_descricao}) t->clear();
    Check_activo->setChecked(true);
    Check_activo_disp->setChecked(false);
    Check_activo_luz->setChecked(false);
    Command_adicionar->setVisible(false);
    Command_remover->setVisible(false);
    Command_ok->setVisible(true);
    Command4->setVisible(true);
    // Set before the fields become usable, so that entering one finds mode 1 and startEditing
    // leaves it alone.
    setMode(1);
    enableFields(true);
    quiet_ = false;
}

void Form_contador::error(const Captions& title, const Captions& text, const QString& tail)
{
    notices.tell(this, {tr4(title, ctx_.idioma), tr4(text, ctx_.idioma) + tail, QMessageBox::Critical});
}

// Returns the first reason why the row cannot be saved, or a notice with empty text, which
// Command_ok_Click reads as accepted. The checks on the fields come first and the comparison with
// the stored rows last. That reading may throw DbError, so the caller has to catch it.
install::Notice Form_contador::refusal(const install::TimerRow& row, bool adding) const
{
    const int i = ctx_.idioma;
    auto critical = [i](const Captions& title, const QString& text) {
        return Notice{tr4(title, i), text, QMessageBox::Critical};
    };
    if (adding && !install::sixDigits(Text_nserie->text())) return critical(kErroSerieTitulo, tr4(kErroSerie, i));
    // A serial typed is a device: it must be a whole serial, ticked or not.
    const QString disp = Text_sn_disp->text();
    // An empty serial passes only while its box is unticked; the lighting serial below follows the
    // same rule.
    if ((Check_activo_disp->isChecked() || !disp.isEmpty()) && !install::sixDigits(disp))
        return critical(kErro, tr4(kErroDisp, i));
    const QString luz = Text_sn_luz->text();
    if ((Check_activo_luz->isChecked() || !luz.isEmpty()) && !install::sixDigits(luz))
        return critical(kErro, tr4(adding ? kErroLuzAdicionar : kErroLuzEditar, i));
    // Filled in by checkNumber and used for the duplicate test further down, which is reached only
    // after Ok. The number is taken from the field because row.nmesa is still empty at this point.
    int n = 0;
    switch (install::checkNumber(Text_nmesa->text(), kMaxTables, &n)) {
    case install::NumberCheck::Empty: return critical(kErro, tr4(kMesaVazia, i));
    case install::NumberCheck::AboveMax:
        return critical(kErro, tr4(kMesaAcima, i) + QString::number(kMaxTables) + QStringLiteral(" ! "));
    case install::NumberCheck::NotWhole: return critical(kErro, tr4(kMesaInteira, i));
    case install::NumberCheck::Ok: break;
    }

    std::vector<install::TimerRow> rows;
    rows = install::readTimerRows();
    if (install::timerWithNumber(rows, n, row.id)) return critical(kErro, tr4(kMesaRepetida, i).arg(n));
    for (const install::TimerRow& other : rows) {
        // The row being edited is left out, otherwise keeping its own serials would count as a
        // duplicate.
        if (other.id == row.id) continue;
        // The timer's own serial is compared only when adding; for an edit an empty string takes
        // its place and is skipped. Each serial is held against all three serials of the other
        // rows. The letter in front is part of the comparison, so A100041 and D100041 do not
        // clash.
        for (const QString& sn : {adding ? row.sn : QString(), row.sn_disp, row.sn_Luz}) {
            if (sn.isEmpty()) continue;
            if (sn == other.sn || sn == other.sn_disp || sn == other.sn_Luz)
                return critical(kErro, tr4(kSerieRepetida, i).arg(sn));
        }
    }
    return {};
}

// Collects the fields into a row, has refusal check it, writes it and reloads the screen. When the
// row is refused or the database fails, it returns with the fields and the mode untouched, so the
// operator can correct the entry and press OK again.
void Form_contador::Command_ok_Click()
{
    const int i = ctx_.idioma;
    // A row that was only looked at is still in mode 0, so pressing OK then writes nothing.
    if (modo_edicao_ == 0) return;
    const bool adding = modo_edicao_ == 1;
    const int k = Combo_nserie->currentIndex();
    // An edit with no timer chosen has no row to update, so it is dropped and the screen loaded
    // afresh.
    if (!adding && (k < 0 || k >= int(rowIds_.size()))) {
        notices.tell(this, {tr4(kErro, i), tr4(kContadorInvalido, i), QMessageBox::NoIcon});
        setMode(0);
        ctx_.state.contador_a_recarregar = true;
        reload(true);
        return;
    }
    install::TimerRow row;
    row.id = adding ? 0 : rowIds_[std::size_t(k)];
    // The letter in front tells the kinds of device apart: A for the timer, D for the display, F
    // for the lighting. Typing 100041 gives "A100041" here.
    row.sn = QStringLiteral("A") + Text_nserie->text();
    row.descricao = Text_descricao->text();
    row.activo = Check_activo->isChecked();
    row.activo_disp = Check_activo_disp->isChecked();
    row.activo_Luz = Check_activo_luz->isChecked();
    // With an empty field the serial stays empty instead of becoming a bare "D"; refusal takes
    // empty as no device.
    if (!Text_sn_disp->text().isEmpty()) row.sn_disp = QStringLiteral("D") + Text_sn_disp->text();
    if (!Text_sn_luz->text().isEmpty()) row.sn_Luz = QStringLiteral("F") + Text_sn_luz->text();
    try {
        const Notice refused = refusal(row, adding);
        if (!refused.text.isEmpty()) {
            notices.tell(this, refused);
            return;
        }
        int n = 0;
        install::checkNumber(Text_nmesa->text(), kMaxTables, &n);
        // Stores the number as checkNumber read it, not the text as it was typed. The result is
        // not tested again because refusal has already accepted the same text.
        row.nmesa = QString::number(n);
        if (adding) install::insertTimerRow(row);
        else install::updateTimerRow(row);
    } catch (const db::DbError& e) {
        notices.tell(this, {tr4(kErro, i), e.message(), QMessageBox::Critical});
        return;
    }
    setMode(0);
    // Set before reload, since the resuming in unloadStep depends on it; Form_Load clears it
    // afterwards.
    ctx_.state.contador_a_recarregar = true;
    reload(true);
}

void Form_contador::Command_remover_Click()
{
    const int i = ctx_.idioma;
    const int k = Combo_nserie->currentIndex();
    if (k < 0 || k >= int(rowIds_.size())) {
        notices.tell(this, {tr4(kErro, i), tr4(kEscolhaRemover, i), QMessageBox::NoIcon});
        return;
    }
    const Notice question{tr4(kConfirmeTitulo, i), tr4(kConfirme, i) + Combo_nserie->itemText(k) + QStringLiteral("?"),
                          QMessageBox::NoIcon};
    // The id is copied into the callback, so the row deleted is the one named in the question,
    // whatever happens to the combo or rowIds_ before the answer. If the deletion fails, the
    // screen is left as it is. Unlike a save, this does not set contador_a_recarregar.
    notices.confirm(this, question, [this, i, id = rowIds_[std::size_t(k)]] {
        try {
            install::deleteTimerRow(id);
        } catch (const db::DbError& e) {
            notices.tell(this, {tr4(kErro, i), e.message(), QMessageBox::Critical});
            return;
        }
        reload(true);
    });
}

// Drops the changes not yet saved by loading everything from the database again.
void Form_contador::Command4_Click()
{
    reload(true);
    setMode(0);
}

void Form_contador::Command_cancelar_Click()
{
    // Gone until the end of the next polling tick, which brings it back with a fresh list.
    unloadStep();
    // The hold has to go, because the screen comes back only when the poller finishes a tick.
    hold_.give();
    Form_Load();
    setMode(0);
    hide();
    waitingToReturn_ = true;
    if (Poller* p = hold_.poller()) {
        QPointer<Form_contador> self(this);
        // Serves as the context of the connection and deletes itself after the first tick, so the
        // screen is brought back once and not on every tick. As a child of the screen it also
        // goes, with its connection, when the screen is destroyed.
        auto* once = new QObject(this);
        connect(p, &Poller::tickFinished, once, [self, once] {
            if (self && self->waitingToReturn_) self->show();
            once->deleteLater();
        });
    }
}

void Form_contador::Command2_Click() { close(); }

void Form_contador::unloadStep()
{
    // retoma_leitura: the polling on (still held while this screen is up), janela_config 0,
    // lamps to read, the installation re-read unless this is the reload after a save.
    if (ctx_.main) ctx_.main->retomaLeitura();
}

void Form_contador::reload(bool showIt)
{
    // Must come before Form_Load: resuming sets janela_config to 0 and looks at
    // contador_a_recarregar, while Form_Load sets the first back to janela_contador and clears the
    // second. The other way round, the screen would be up without being marked as open.
    unloadStep();
    Form_Load();
    if (showIt) show();
}

void Form_contador::showEvent(QShowEvent* e)
{
    // Once the screen is visible again, by whatever way, a tick still being waited for has nothing
    // left to do.
    waitingToReturn_ = false;
    hold_.take();
    QWidget::showEvent(e);
}

void Form_contador::closeEvent(QCloseEvent* e)
{
    // The steps run once even if a second close event arrives, and the destructor skips its own
    // resuming when the flag is set.
    if (!unloaded_) {
        unloaded_ = true;
        // Keeps a tick that finishes later from showing the closed screen again.
        waitingToReturn_ = false;
        unloadStep();
        hold_.give();
        if (ctx_.screens) ctx_.screens->unload(QString::fromLatin1(kName));
    }
    QWidget::closeEvent(e);
}

} // namespace zozi
