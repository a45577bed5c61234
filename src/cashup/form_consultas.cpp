/*
 * Day values over a range of cash-ups are read, shown and kept for printing here. Form_Load lists
 * the cash-ups and at once runs Command_ok_Click, which queries the range, fills the grids and
 * writes the same rows to the report tables. Command1_Click prints from those tables, not from the
 * grids, and two hidden check boxes tell it which kinds to take. stamps_ is newest first, so a
 * smaller position means a later cash-up, and the range check relies on that order.
 */
#include "form_consultas.h"

#include "common/db.h"
#include "common/language.h"
#include "common/screenframe.h"
#include "app/context.h"
#include "app/services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace zozi {

using namespace cashup;
using screenframe::named;
using screenframe::place;

namespace {

const Captions kDataInicial{"Data Inicial", "Initial Date", "Fecha de Inicio", "Date Initiale"};
const Captions kDataFinal{"Data Final", "Final Date", "Fecha Final", "Date Finale"};
const Captions kConsultas{"Consultas", "Queries", "Consultas", "Recherche"};

// Column widths in twips; the grid keeps them at any screen size.
constexpr int kColumnWidths[10] = {2200, 1025, 1300, 1300, 1300, 1300, 1300, 1300, 1300, 1300};

// Design places (pixels of the 1024 x 768 design).
constexpr QRect kGrid1{48, 152, 918, 385};
// The first grid gives up its lower part: it ends at 152 + 200 = 352 instead of 537, which leaves
// room for the second from 432 to 632, above the buttons at 672.
constexpr QRect kGrid1WithMachines{48, 152, 918, 200};
constexpr QRect kGrid2{48, 432, 918, 200};

// The entry the list shows, or -1 when its text is none of them.
int position(const QComboBox* c)
{
    // The lists can be typed in, so the text decides and not currentIndex(), which can still name
    // an earlier choice. A typed stamp counts when it equals an entry exactly.
    return c->findText(c->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

} // namespace

Form_consultas::Form_consultas(MainContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Quorvila Zozi"));
    resize(screenframe::kDesignSize);

    Shape1 = named(new QFrame(this), "Shape1", {24, 24, 976, 710});
    Shape1->setFrameShape(QFrame::Box);
    Label_data_inicial = named(new QLabel(this), "Label_data_inicial", {80, 48, 250, 22});
    Combo_di = named(new QComboBox(this), "Combo_di", {80, 72, 250, 26});
    Label_data_final = named(new QLabel(this), "Label_data_final", {360, 48, 250, 22});
    Combo_df = named(new QComboBox(this), "Combo_df", {360, 72, 250, 26});
    for (QComboBox* c : {Combo_di, Combo_df}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // The focus may go to the list or to the line edit inside it, so the filter watches both.
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }
    // The kind of report, kept where the print finds it; never shown.
    Check_contadores = named(new QCheckBox(QStringLiteral("Bilhares"), this), "Check_contadores", {640, 72, 100, 22});
    Check_contadores->setChecked(true);
    Check_contadores->setVisible(false);
    Check_maquinas = named(new QCheckBox(QStringLiteral("Máquinas"), this), "Check_maquinas", {760, 72, 100, 22});
    Check_maquinas->setVisible(false);

    MSFlexGrid1 = named(new ReportGrid(this), "MSFlexGrid1", kGrid1);
    MSFlexGrid2 = named(new ReportGrid(this), "MSFlexGrid2", kGrid2);
    for (ReportGrid* g : {MSFlexGrid1, MSFlexGrid2}) {
        g->setCols(11);
        g->setRows(2);
        g->setFixed(1, 2);
    }
    MSFlexGrid2->setVisible(false);

    Command2 = named(new QPushButton(this), "Command2", {626, 672, 110, 40});
    Command1 = named(new QPushButton(this), "Command1", {741, 672, 110, 40});
    Command_ok = named(new QPushButton(this), "Command_ok", {856, 672, 110, 40});
    Command_ok->setEnabled(false);

    connect(Command_ok, &QPushButton::clicked, this, &Form_consultas::Command_ok_Click);
    connect(Command1, &QPushButton::clicked, this, &Form_consultas::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_consultas::Command2_Click);

    Form_Load();
}

void Form_consultas::Form_Load()
{
    const int i = ctx_.idioma;
    Command2->setText(tr4({"Voltar", "Voltar", "Volver", "Retourner"}, i));
    Command1->setText(tr4({"Imprimir", "Imprimir", "Imprimir", "Imprimer"}, i));
    Command_ok->setText(tr4({"Actualizar", "Actualizar", "Actualizar", "Actualiser"}, i));
    Label_data_inicial->setText(tr4(kDataInicial, i));
    Label_data_final->setText(tr4(kDataFinal, i));

    CashUpList list;
    try {
        // On an error list keeps its defaults: no stamps, tables on, machines off. Loading goes on
        // with them, and the lists show their captions instead of a stamp.
        list = readCashUps();
    } catch (const db::DbError& e) {
        messages.tell(this, tr4(kConsultas, i), e.message());
    }
    stamps_ = list.stamps;
    for (QComboBox* c : {Combo_di, Combo_df}) {
        const QSignalBlocker quiet(c);
        c->clear();
        c->addItems(stamps_);
    }
    if (stamps_.isEmpty()) {
        Combo_di->setEditText(tr4(kDataInicial, i));
        Combo_df->setEditText(tr4(kDataFinal, i));
    } else {
        // Position 0 is the newest cash-up, so the first report asks for that one alone.
        Combo_di->setCurrentIndex(0);
        Combo_df->setCurrentIndex(0);
    }
    Check_contadores->setChecked(list.contador);
    Check_maquinas->setChecked(list.maquina);

    const QSize px = screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    // Both factors must be set before Command_ok_Click, whose shapeGrids scales by them. A size of
    // 1920 x 1080 over a design of 1024 x 768 gives 1.875 and 1.40625.
    fx_ = px.width() / double(screenframe::kDesignSize.width());
    fy_ = px.height() / double(screenframe::kDesignSize.height());
    for (QPushButton* b : {Command2, Command1, Command_ok}) screenframe::fitCaption(b);

    Command_ok_Click();
}

// The grids change shape again after the window was fitted, so their places are scaled here. With
// factors 1.875 and 1.40625, kGrid1 at 48, 152 goes to 90, 214 (213.75 rounded), with a width of
// 1721 and a height of 541.
void Form_consultas::placeScaled(QWidget* w, const QRect& d)
{
    place(w, d);
    w->setGeometry(int(std::lround(d.x() * fx_)), int(std::lround(d.y() * fy_)), int(std::lround(d.width() * fx_)),
                   int(std::lround(d.height() * fy_)));
}

bool Form_consultas::eventFilter(QObject* watched, QEvent* e)
{
    // A list that gets the focus means a new range is coming.
    if (e->type() == QEvent::FocusIn) Command_ok->setEnabled(true);
    return QWidget::eventFilter(watched, e);
}

void Form_consultas::shapeGrids(bool machines)
{
    placeScaled(MSFlexGrid1, machines ? kGrid1WithMachines : kGrid1);
    MSFlexGrid2->setVisible(machines);
}

// The grid is cut back to two rows and cleared first, so a longer earlier report leaves nothing
// behind. Three day rows give six lines: headings, the three, an empty one and the totals, which
// is the rows.size() + 3 reserved below.
void Form_consultas::fillGrid(ReportGrid* g, const QStringList& headings, const QList<DayRow>& rows, bool machines)
{
    g->setCols(10);
    g->setRows(2);
    g->clearTexts();
    for (int c = 0; c < 10; ++c) {
        g->setColAlignment(c, Qt::AlignHCenter);
        g->setColWidthTwips(c, kColumnWidths[c]);
    }
    if (rows.isEmpty()) {
        // No headings over nothing: the grid shows two empty rows.
        return;
    }
    QList<QStringList> lines;
    lines.reserve(rows.size() + 3);
    lines << headings;
    for (const DayRow& r : rows) lines << (machines ? machineGridRow(r) : tableGridRow(r));
    // One empty row between the rows and their totals.
    lines << QStringList();
    lines << (machines ? machineTotalsRow(rows, ctx_.idioma) : tableTotalsRow(rows, ctx_.idioma));
    g->setRowsFrom(0, lines);
}

void Form_consultas::Command_ok_Click()
{
    const int idioma = ctx_.idioma;
    const int i = position(Combo_di);
    const int f = position(Combo_df);
    // With the newest first, the initial date needs a larger or an equal position: 2 to 0 passes,
    // 0 to 2 is refused. A text that is no entry gives -1, skips this check and goes to the query
    // as -1.
    if (i >= 0 && f >= 0 && i < f) {
        messages.tell(this, tr4(kConsultas, idioma),
                      tr4({"A data Final tem de ser maior que a data Inicial", "Final date must be higher than initial date",
                           "La fecha final debe ser más alta que la fecha de inicio",
                           "Date finale devrait être supérieure à la date initiale"},
                          idioma));
        return;
    }

    DayReport r;
    try {
        // A failed query returns before anything is touched: grids, check boxes and report tables
        // stay as they were, and Command_ok is not switched off.
        r = queryDayReport(stamps_, i, f);
    } catch (const db::DbError& e) {
        messages.tell(this, tr4(kConsultas, idioma), e.message());
        return;
    }
    // The kind of report follows the range chosen now.
    Check_contadores->setChecked(r.mesasRan);
    Check_maquinas->setChecked(r.maquinasRan);
    shapeGrids(r.maquinasRan);
    fillGrid(MSFlexGrid1, tableHeadings(idioma), r.mesasRan ? r.mesas : QList<DayRow>(), false);
    fillGrid(MSFlexGrid2, machineHeadings(idioma), r.maquinasRan ? r.maquinas : QList<DayRow>(), true);

    try {
        // The texts of the lists are passed, not positions, so a caption or a typed text goes in
        // as it stands. If the write fails, the user is told and the new rows stay in the grids.
        storeDayReport(r, Combo_di->currentText(), Combo_df->currentText());
    } catch (const db::DbError& e) {
        messages.tell(this, tr4(kConsultas, idioma), e.message());
    }
    if (r.mesasRan && r.mesas.isEmpty())
        messages.tell(this, tr4({"Atenção", "Attention", "Atención", "Attention"}, idioma),
                      tr4({"Não existe nehum registo de bilhares entre estas datas! ",
                           "There are no records among these dates! ", "No existen  registros entre estas fechas!",
                           "N'existe pas registres entre les dates!"},
                          idioma));
    Command_ok->setEnabled(false);
}

void Form_consultas::Command1_Click()
{
    const int idioma = ctx_.idioma;
    QList<ReportDoc> docs;
    try {
        docs = storedDayReports(idioma, Check_maquinas->isChecked(), Check_contadores->isChecked());
    } catch (const db::DbError& e) {
        messages.tell(this, tr4(kConsultas, idioma), e.message());
        return;
    }
    if (docs.isEmpty()) return;
    QString error;
    if (output.produce(this, docs, QStringLiteral("relatorio-dias"), &error) == ReportOutput::Result::Failed)
        messages.tell(this, tr4({"Erro", "Error", "Error", "Erreur"}, idioma), error);
}

void Form_consultas::Command2_Click() { close(); }

void Form_consultas::closeEvent(QCloseEvent* e)
{
    if (!closing_) {
        // Set before the unload, so that a further close event during it does not hand back the
        // button or ask for the unload a second time.
        closing_ = true;
        // Only its own button: the cash-up or the menu may have the others off.
        if (ctx_.main) ctx_.main->setQueriesButtonEnabled(true);
        // Unloaded: the next opening lists the cash-ups afresh.
        if (ctx_.screens) ctx_.screens->unload(QString::fromLatin1(kName));
    }
    QWidget::closeEvent(e);
}

} // namespace zozi
