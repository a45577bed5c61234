/*
 * Receipts between two chosen days are counted, listed and stored for printing here. Both
 * calendars feed choose(), which enables Command3 once two days are set. Command3_Click counts on
 * the window's own thread, shows grid and sum, then hands the store to a one-thread pool, whose
 * answer comes back through reportWritten(). query_ tells a late answer from the current one, and
 * report_ decides whether Command4_Click prints, waits or refuses.
 */
#include "form_consl_tal.h"

#include "common/clickable.h"
#include "common/db.h"
#include "common/media.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "app/context.h"
#include "app/services.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <utility>

namespace zozi {

using namespace cashup;
using screenframe::named;
using screenframe::place;

namespace {

const QString kTitulo = QStringLiteral("Talões");
// The date the calendars first open on, as the screen was designed.
const QDate kDesignDate(2009, 7, 7);
// Column widths in twips at 1024 pixels across.
constexpr int kWidths[3] = {700, 2500, 785};

QFont bold(int points)
{
    QFont f(QStringLiteral("Arial"), points);
    f.setBold(true);
    return f;
}

} // namespace

// Form_Load is called last because it uses Image4, table1 and taloes, which are unset pointers
// until they are created here.
form_consl_tal::form_consl_tal(MainContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Form1"));
    resize(screenframe::kDesignSize);

    Image4 = named(new QLabel(this), "Image4", screenframe::mainPlace::Image4);
    Image4->setScaledContents(true);
    Image3 = named(new QLabel(this), "Image3", screenframe::mainPlace::Image3);
    Image3->setScaledContents(true);
    Image3->setPixmap(media::builtin(media::Builtin::Tournament));
    // A copy of the main screen's lamp that this screen never changes.
    Shape_led = new QLabel(this);
    Shape_led->setObjectName(QStringLiteral("Shape_led"));
    Shape_led->setAutoFillBackground(true);
    Shape_led->setGeometry(screenframe::mainPlace::Shape_led);
    screenframe::placeAt(Shape_led, screenframe::mainPlace::Shape_led.topLeft());
    setBackground(Shape_led, 0x008000);

    table1 = named(new ReportGrid(this), "table1", {24, 112, 300, 560});
    taloes = new ReceiptsModel(this);
    table1->useModel(taloes);
    // One writer: each query's report tables follow the one before.
    writer_.setMaxThreadCount(1);
    Label3 = named(new QLabel(QStringLiteral("Total:"), this), "Label3", {24, 684, 300, 28});
    Label3->setFont(bold(12));

    Frame1 = named(new QGroupBox(QStringLiteral("Pesquisar:"), this), "Frame1", {560, 112, 420, 300});
    Frame1->setFont(bold(10));
    Label1 = named(new QLabel(QStringLiteral("Desde:"), Frame1), "Label1", {24, 40, 90, 28});
    label_desde = named(new QLabel(Frame1), "label_desde", {124, 40, 200, 28});
    Label2 = named(new QLabel(QStringLiteral("Até:"), Frame1), "Label2", {24, 90, 90, 28});
    Label_ate = named(new QLabel(Frame1), "Label_ate", {124, 90, 200, 28});
    for (QLabel* l : {label_desde, Label_ate}) l->setFrameShape(QFrame::Panel), l->setFrameShadow(QFrame::Sunken);
    Command3 = named(new QPushButton(QStringLiteral("Criar Tabela"), Frame1), "Command3", {24, 170, 170, 56});
    Command4 = named(new QPushButton(QStringLiteral("Imprimir"), Frame1), "Command4", {226, 170, 170, 56});
    // Command3 waits for both days, see choose(); Command4 waits for a count that succeeded. A
    // later failed count does not switch Command4 off again, and a press then meets
    // Report::Failed.
    Command3->setEnabled(false);
    Command4->setEnabled(false);
    Command2 = named(new QPushButton(QStringLiteral("Voltar"), this), "Command2", {810, 430, 170, 56});

    // The calendars open over the panel.
    MonthView1 = named(new QCalendarWidget(this), "MonthView1", {580, 150, 300, 220});
    MonthView2 = named(new QCalendarWidget(this), "MonthView2", {660, 200, 300, 220});
    for (QCalendarWidget* m : {MonthView1, MonthView2}) {
        // Selecting a date from code does not emit clicked(), so the labels stay empty and no day
        // counts as chosen until someone clicks one.
        m->setSelectedDate(kDesignDate);
        m->setVisible(false);
        // Week numbers help no one choose a day, and their column is room the day names need.
        m->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // Some languages' short day names are whole words (Portuguese "segunda"): single
        // letters then, rather than names cut short.
        QFont bold = m->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        // A seventh of the calendar less a margin of 6: at 300 pixels wide, 300 / 7 gives 42, so a
        // name may take 36. One name that is wider turns the whole header to single letters.
        const int room = m->width() / 7 - 6;
        bool fits = true;
        for (int d = 1; d <= 7; ++d) fits = fits && fm.horizontalAdvance(m->locale().dayName(d, QLocale::ShortFormat)) <= room;
        m->setHorizontalHeaderFormat(fits ? QCalendarWidget::ShortDayNames : QCalendarWidget::SingleLetterDayNames);
    }

    onClick(Label1, [this] { Label1_Click(); });
    onClick(Label2, [this] { Label2_Click(); });
    connect(MonthView1, &QCalendarWidget::clicked, this, &form_consl_tal::MonthView1_DateClick);
    connect(MonthView2, &QCalendarWidget::clicked, this, &form_consl_tal::MonthView2_DateClick);
    connect(Command3, &QPushButton::clicked, this, &form_consl_tal::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &form_consl_tal::Command4_Click);
    connect(Command2, &QPushButton::clicked, this, &form_consl_tal::Command2_Click);

    Form_Load();
}

// A job still running holds a pointer to this window, so the pool must finish before the window is
// taken apart.
form_consl_tal::~form_consl_tal() { writer_.waitForDone(); }

void form_consl_tal::Form_Load()
{
    if (ctx_.main) {
        const QString logo = ctx_.main->textLogo();
        if (!logo.isEmpty()) Image4->setPixmap(QPixmap(logo));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    const QSize px = screenframe::fitToScreen(this, QGuiApplication::primaryScreen());
    // The logo keeps its size; only its place follows the screen.
    Image4->resize(screenframe::mainPlace::Image4.size());

    taloes->clear();
    // The product is taken before the division, so nothing is lost to whole numbers. On a screen
    // 1920 across, 700 becomes 1312.5 and rounds to 1313, 2500 becomes 4688 and 785 becomes 1472.
    for (int c = 0; c < 3; ++c) table1->setColWidthTwips(c, int(std::lround(kWidths[c] * px.width() / 1024.0)));
}

void form_consl_tal::showEvent(QShowEvent* e)
{
    // Opened from the settings page, with the hall's logo as it is now.
    if (ctx_.main) {
        const QString logo = ctx_.main->textLogo();
        if (!logo.isEmpty()) Image4->setPixmap(QPixmap(logo));
    }
    QWidget::showEvent(e);
}

// The two calendars overlap and may be open together, so raise() puts the one asked for last on
// top.
void form_consl_tal::Label1_Click() { MonthView1->setVisible(true), MonthView1->raise(); }
void form_consl_tal::Label2_Click() { MonthView2->setVisible(true), MonthView2->raise(); }
void form_consl_tal::MonthView1_DateClick(const QDate& d) { choose(true, d); }
void form_consl_tal::MonthView2_DateClick(const QDate& d) { choose(false, d); }

// A filled label, not the date itself, is the sign that a day was chosen. After the first pick the
// other label is still empty and Command3 stays off; the second pick switches it on, and choosing
// again leaves it on.
void form_consl_tal::choose(bool start, const QDate& d)
{
    QLabel* mine = start ? label_desde : Label_ate;
    const QLabel* other = start ? Label_ate : label_desde;
    (start ? data_desde : data_ate) = d;
    mine->setText(QLocale().toString(d, QLocale::ShortFormat));
    (start ? MonthView1 : MonthView2)->setVisible(false);
    if (!other->text().isEmpty()) Command3->setEnabled(true);
}

void form_consl_tal::Command3_Click()
{
    if (label_desde->text().isEmpty() || Label_ate->text().isEmpty()) return;
    Label3->clear();
    taloes->clear();
    soma_taloes = 0;
    linhas_taloes = 0;
    // From here on an answer that carries an older number is ignored. Say query 1 is being written
    // when this makes query_ 2: its answer finds 1 != 2 and changes nothing, and the write for 2
    // follows in the pool.
    ++query_;
    // Until this query's report is written, Imprimir prints nothing older under its dates.
    report_ = Report::Failed;
    reportError_.clear();
    printWhenWritten_ = false;
    // Kept apart from the labels, since the user may choose other days while the tables are
    // written or before they are printed.
    reportDesde_ = label_desde->text();
    reportAte_ = Label_ate->text();

    ReceiptsCount c;
    try {
        c = countReceipts(data_desde, data_ate);
    } catch (const db::DbError& e) {
        reportError_ = e.message();
        messages.tell(this, kTitulo, e.message());
        return;
    }
    linhas_taloes = c.rows;
    soma_taloes = c.cents;
    taloes->show(c);
    Label3->setText(QStringLiteral("Total: ") + plainAmount(soma_taloes) + QStringLiteral(" €"));
    Command4->setEnabled(true);
    writeReport(c.range);
}

void form_consl_tal::writeReport(const ReceiptsRange& range)
{
    report_ = Report::Writing;
    const quint64 query = query_;
    // range and query are captured by value because the caller's objects may be gone when the job
    // runs. The db::DbError is turned into text, as no exception may leave the pool's thread. The
    // queued call brings the answer to the window's thread, so report_ and the fields beside it
    // need no lock.
    writer_.start([this, range, query] {
        QString error;
        try {
            storeReceipts(queryReceipts(range));
        } catch (const db::DbError& e) {
            error = e.message();
        }
        // The pool is waited for before this screen goes, so it is still here to be told.
        QMetaObject::invokeMethod(this, [this, query, error] { reportWritten(query, error); }, Qt::QueuedConnection);
    });
}

void form_consl_tal::reportWritten(quint64 query, const QString& error)
{
    // An older query's tables: the newer query's write comes after them.
    if (query != query_) return;
    report_ = error.isEmpty() ? Report::Written : Report::Failed;
    reportError_ = error;
    if (!error.isEmpty()) messages.tell(this, kTitulo, error);
    // The request is taken and cleared before the signal goes out, so one press prints once.
    const bool print = std::exchange(printWhenWritten_, false);
    emit reportDone(error.isEmpty());
    // report_ is asked here as well as print: a slot on reportDone may have started a new query,
    // and then it is Writing and the tables are about to be replaced.
    if (print && report_ == Report::Written) this->print();
}

void form_consl_tal::Command4_Click()
{
    switch (report_) {
    case Report::Writing:
        // Only noted; reportWritten() prints when the write succeeds. Several presses give one
        // print, and a new query drops the request.
        printWhenWritten_ = true;
        return;
    case Report::Failed:
        messages.tell(this, kTitulo,
                      QStringLiteral("Os talões desta pesquisa não ficaram guardados para imprimir. Carregue de novo em "
                                     "\"Criar Tabela\".")
                          + (reportError_.isEmpty() ? QString() : QLatin1Char('\n') + reportError_));
        return;
    case Report::None:
    case Report::Written:
        print();
        return;
    }
}

void form_consl_tal::print()
{
    ReportDoc doc;
    try {
        // Under the dates of the query that filled the tables, whatever was chosen since.
        doc = report_ == Report::None ? storedReceiptsReport(label_desde->text(), Label_ate->text())
                                      : storedReceiptsReport(reportDesde_, reportAte_);
    } catch (const db::DbError& e) {
        messages.tell(this, kTitulo, e.message());
        return;
    }
    QString error;
    if (output.produce(this, {doc}, QStringLiteral("relatorio-taloes"), &error) == ReportOutput::Result::Failed)
        messages.tell(this, QStringLiteral("Erro"), error);
}

void form_consl_tal::Command2_Click() { hide(); }

} // namespace zozi
