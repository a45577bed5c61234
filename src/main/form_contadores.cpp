/*
 * Runs the main screen: pages of table tiles with a light button under each, a header, a message
 * line and a status bar. The constructor builds the widgets and the Poller and enters the screen
 * into the context; Form_Load then loads the installation, reads the settings, opens the port and
 * shows the problems met on the way. A click on a light button leaves a request in the shared
 * state, and a subtotals click leaves one with the Poller; the tile, light and subtotal methods
 * paint what comes back. Receipts are numbered before they are printed and marked as printed only
 * after the printer reports success.
 */
#include "form_contadores.h"

#include "common/clickable.h"
#include "common/db.h"
#include "common/language.h"
#include "common/messagebox.h"
#include "common/media.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "install/linksettings.h"
#include "install/requests.h"
#include "link/frame.h"
#include "machines/form_maquinas.h"
#include "main/receipt.h"
#include "operator/form_menu.h"
#include "operator/settings.h"
#include "usercontrol1.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <cmath>
#include <utility>

namespace zozi {

using screenframe::place;
namespace mainPlace = screenframe::mainPlace;

namespace {
// The four texts stand in the order Portuguese, English, Spanish, French, picked by ctx_.idioma.
// The prefixes end in a space because the table number follows directly, and showSubtotals cuts
// off exactly this length again.
const Captions kPrefix{"Mesa ", "Billiard ", "Billar ", "Billard "};
const Captions kInactivo{"Inactivo", "Disabled", "Apagado", "Inactif"};
const Captions kDatabaseTitle{"Erro na base de dados", "Database Error", "Error de Base de Datos", "Erreur de Base de Données"};
const Captions kFalha{"falhou", "failed", "fallo", "échec"};

// Design places of the ten tiles of a page and of the light buttons under them.
QPoint tilePlace(int slot) { return {20 + (slot % 5) * 200, 104 + (slot / 5) * 282}; }

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A button without focus cannot be pressed by the space bar after a click, so a stray key does
    // not repeat the last action.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

Form_contadores::Form_contadores(MainContext& ctx, Link& link, QWidget* parent)
    : QWidget(parent), ctx_(ctx), link_(link)
{
    setObjectName(QStringLiteral("Form_contadores"));
    setWindowTitle(QStringLiteral("Quorvila Zozi"));
    buildControls();
    // The Poller is a child of this widget, so Qt deletes it together with the screen.
    poller_ = new Poller(ctx_.state, link_, *this, this);
    ctx_.main = this;
    ctx_.services = this;
    // Default handlers for work that is started through this screen. They are plain function
    // members and may be replaced or emptied; the methods that call them test for an empty one
    // first.
    onConfigScreen = [this](int code) { showConfigScreen(ctx_, code); };
    onMessageSend = [this]() -> QCoro::Task<> { co_await serveMessageRequest(ctx_, MessageRun::Send, this); };
    onMessageRead = [this]() -> QCoro::Task<> { co_await serveMessageRequest(ctx_, MessageRun::Read, this); };
    onCashUp = [this] { return cashUpRequested(); };
    connect(&workbook_, &cashup::WorkbookWriter::written, this, [this](const QString& problem) {
        // An empty text means that the workbook was written, so only a failure is told.
        if (!problem.isEmpty()) showMessage(tr4({"Fecho", "Cash-up", "Cierre de caja", "Clôture de caisse"}, ctx_.idioma), problem);
    });

    connect(&link_, &Link::ledChanged, this, [this](bool green) {
        // Noted at once for whoever reads it; painted with the next clock tick (100 ms), so the
        // two flips of every exchange cost no repaint of their own.
        if (lampGreen_ != int(green)) Shape_led->setProperty("bgr", green ? 0x008000u : kBgrRed);
        lampGreen_ = int(green);
    });
    // A line that is down is shown in the status bar, not in a box that would stop the polling.
    connect(&link_, &Link::lineStateChanged, this, [this] { showLineState(); });
    connect(&link_, &Link::silenceChanged, this, [this] { showLineState(); });
    connect(&link_, &Link::resumeRequested, this, [this] { poller_->retoma_leitura(); });
    connect(&link_, &Link::lightSwitchedOff, this, [this](int i) { Command_mesa(i)->setEnabled(false); });
    connect(&link_, &Link::machineSwitchedOff, this, [this](int i) {
        static const Captions title{"Atenção", "Attention", "Atención", "Atención"};
        static const Captions text{"Máquina %1 desactivada!", "Videogame %1 disabled!", "Videogame %1 apagado!",
                                   "Videogame %1 inactif!"};
        // The number is stored as text. Only when it is a whole number can it be turned into a
        // tile position, which counts from 0: machine 7 is tile 6.
        const QString n = ctx_.state.maquinas[i].numero;
        showMessage(tr4(title, ctx_.idioma), tr4(text, ctx_.idioma).arg(n));
        bool ok = false;
        const int m = n.toInt(&ok);
        if (ok) greyMachineTile(ctx_, m - 1);
    });

    Timer_estatistica.setInterval(100);
    connect(&Timer_estatistica, &QTimer::timeout, this, &Form_contadores::Timer_estatistica_Timer);
    Timer_estatistica.start();
    // Fires once, 100 ms after Form_Load starts it, so the special-tariff marks are read from the
    // event loop and not in the middle of the load.
    Timer_actualiza_tarifas.setInterval(100);
    Timer_actualiza_tarifas.setSingleShot(true);
    connect(&Timer_actualiza_tarifas, &QTimer::timeout, this, &Form_contadores::Timer_actualiza_tarifas_Timer);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &Form_contadores::Timer2_Timer);
    Timer3.setSingleShot(true);
    connect(&Timer3, &QTimer::timeout, this, &Form_contadores::Timer3_Timer);
    Timer_aux.setInterval(200);
    connect(&Timer_aux, &QTimer::timeout, this, &Form_contadores::Timer_aux_Timer);
    Timer_mensagem.setInterval(1);
    Timer_mensagem.setSingleShot(true);
    connect(&Timer_mensagem, &QTimer::timeout, this, &Form_contadores::Timer_mensagem_Timer);

    connect(Command_consulta, &QPushButton::clicked, this, &Form_contadores::Command_consulta_Click);
    connect(Command_menu, &QPushButton::clicked, this, &Form_contadores::Command_menu_Click);
    connect(Command1, &QPushButton::clicked, this, &Form_contadores::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form_contadores::Command2_Click);
    connect(Command_sair, &QPushButton::clicked, this, &Form_contadores::Command_sair_Click);
    // A QLabel has no click signal of its own, so the two small labels and the tournament picture
    // are wired through onClick instead of connect.
    onClick(Label4, [this] { Label4_Click(); });
    onClick(Label5, [this] { Label5_Click(); });
    onClick(Image3, [this] { Image3_Click(); });
}

Form_contadores::~Form_contadores() = default;

// Creates the children at their places in the design size; Form_Load scales them afterwards with
// fitToScreen. The captions given here hold only until setCaptions writes those of the chosen
// language.
void Form_contadores::buildControls()
{
    resize(screenframe::kDesignSize);
    setAutoFillBackground(true);
    setBackground(this, 0xFFF0E8);

    Image4 = new QLabel(this);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setScaledContents(true);
    place(Image4, mainPlace::Image4);
    Image3 = new QLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setPixmap(media::builtin(media::Builtin::Tournament));
    Image3->setScaledContents(true);
    Image3->setCursor(Qt::PointingHandCursor);
    place(Image3, mainPlace::Image3);
    Shape_led = new QLabel(this);
    Shape_led->setObjectName(QStringLiteral("Shape_led"));
    Shape_led->setAutoFillBackground(true);
    place(Shape_led, mainPlace::Shape_led);
    setLamp(kBgrRed);

    Command_consulta = button(this, "Command_consulta", QStringLiteral("Consultas"));
    place(Command_consulta, mainPlace::Command_consulta);
    Command_menu = button(this, "Command_menu", QStringLiteral("Menu"));
    place(Command_menu, mainPlace::Command_menu);
    Command1 = button(this, "Command1", QStringLiteral("Fecho de Caixa"));
    place(Command1, mainPlace::Command1);
    Label_horas = screenframe::clockLabel(this, QStringLiteral("Label_horas"), mainPlace::Label_horas,
                                          screenframe::Lettering::Large);
    Label_horas->setText(QStringLiteral("Horas"));
    command_leiturax = button(this, "command_leiturax", QStringLiteral("Total Facturado"));
    command_leiturax->setEnabled(false); // the configuration menu's sub-totals switch offers it
    place(command_leiturax, mainPlace::command_leiturax);
    Command2 = button(this, "Command2", QStringLiteral("Lighting"));
    place(Command2, 640, 54, 254, 38);
    // Created before Label6 on the same rectangle, because a later sibling lies on top: this one
    // gives the coloured ground and Label6 the text over it.
    Shape1 = new QLabel(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAutoFillBackground(true);
    place(Shape1, mainPlace::Label6);
    setBackground(Shape1, 0xFFC0C0);
    Label6 = screenframe::totalLabel(this, QStringLiteral("Label6"), mainPlace::Label6, screenframe::Lettering::Large);
    Label5 = new QLabel(QStringLiteral("_"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    place(Label5, 998, 0, 10, 12);
    Label4 = new QLabel(QStringLiteral("x"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    place(Label4, 1012, 0, 10, 12);

    // The tiles of all pages exist from the start and pages share the same places, so turning a
    // page only changes visibility and a hidden tile can still be updated.
    for (int i = 0; i < kMaxTables; ++i) {
        // Slot 7 is the third place of the second row: x is 20 + 2 * 200 = 420 and y is 104 + 282
        // = 386, with its light button 220 below, at 606.
        const QPoint p = tilePlace(i % kTablesPerPage);
        auto* t = new UserControl1(ctx_, this);
        t->setObjectName(QStringLiteral("Mesa%1").arg(i));
        screenframe::placeAt(t, p);
        t->setVisible(i < kTablesPerPage);
        tiles_[std::size_t(i)] = t;
        auto* b = button(this, "", QString::number(i + 1));
        b->setObjectName(QStringLiteral("Command_mesa%1").arg(i));
        place(b, p.x(), p.y() + 220, 151, 30);
        setBackground(b, kBgrWhite);
        b->setEnabled(false);
        b->setVisible(i < kTablesPerPage);
        connect(b, &QPushButton::clicked, this, [this, i] { Command_mesa_Click(i); });
        lightButtons_[std::size_t(i)] = b;
    }

    Command_anterior = button(this, "Command_anterior", QStringLiteral("<<"));
    place(Command_anterior, mainPlace::Command_anterior);
    Command_seguinte = button(this, "Command_seguinte", QStringLiteral(">>"));
    place(Command_seguinte, mainPlace::Command_seguinte);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    place(Text1, mainPlace::Text1);
    Command_sair = button(this, "Command_sair", QStringLiteral("Desligar Computador"));
    place(Command_sair, mainPlace::Command_sair);
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusBar1_panel%1").arg(i + 1));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // Each panel starts where the widths before it end: the third at 200 + 520 = 720. Together
        // the four fill 1024 pixels, so a changed width must be taken from another panel.
        const int widths[4] = {200, 520, 150, 154};
        int x = 0;
        for (int j = 0; j < i; ++j) x += widths[j];
        place(l, x, 744, widths[i], 24);
        l->hide(); // until the serial settings switch the statistics on
        StatusBar1[std::size_t(i)] = l;
    }

    connect(Command_seguinte, &QPushButton::clicked, this, &Form_contadores::Command_seguinte_Click);
    connect(Command_anterior, &QPushButton::clicked, this, &Form_contadores::Command_anterior_Click);
    connect(command_leiturax, &QPushButton::clicked, this, &Form_contadores::command_leiturax_Click);
}

// The "bgr" property holds the wanted colour and the palette the painted one. They are compared
// separately because the ledChanged handler writes only the property; a test of the property alone
// would find nothing to do and the noted colour would never reach the screen.
void Form_contadores::setLamp(quint32 bgr)
{
    // A palette, not a style sheet: a flip costs no restyle.
    if (background(Shape_led) != bgr) Shape_led->setProperty("bgr", bgr);
    const QColor c = fromBgr(bgr);
    if (Shape_led->palette().color(QPalette::Window) == c) return;
    QPalette p = Shape_led->palette();
    p.setColor(QPalette::Window, c);
    Shape_led->setPalette(p);
}

void Form_contadores::setCaptions()
{
    const int i = ctx_.idioma;
    command_leiturax->setText(tr4({"Total Facturado", "Sub Total", "Sub Total", "Sous-Total"}, i));
    Command1->setText(tr4({"Fecho de Caixa", "Cash-Up", "Efectivo", "Cash-Up"}, i));
    Command_consulta->setText(tr4({"Consultas", "Queries", "Consultas", "Recherche"}, i));
    Command_menu->setText(QStringLiteral("Menu"));
    Command_sair->setText(tr4({"Desligar Computador", "Turn Off Computer", "Apagar Ordenador",
                               "Déconnecter l'ordinateur"}, i));
    Label_horas->setText(tr4({"Horas", "Time", "Fecha", "Heure"}, i));
    // A neutral caption only: setLightingCaptions writes the same button according to ctx_.luzes,
    // so it has to run after this method, as it does in Form_Load and applyLanguage.
    Command2->setText(tr4({"Iluminação", "Lighting", "Iluminar", "Eclairage"}, i));
    for (QPushButton* b : {command_leiturax, Command1, Command_consulta, Command_menu, Command_sair})
        screenframe::fitCaption(b);
}

// The offscreen platform has nobody to answer a box, so there the messages are only recorded,
// unless boxesOffscreen asks for the boxes as well.
bool Form_contadores::putsUpBoxes() const
{
    return boxesOffscreen || QGuiApplication::platformName() != QLatin1String("offscreen");
}

void Form_contadores::showMessage(const QString& title, const QString& text)
{
    // A broken database file is named once per run, however many steps stumble on it.
    for (const char* f : {db::kConfig, db::kComunicacao, db::kTarifas, db::kTaloes})
        if (!tellAgain_ && text.startsWith(QString::fromLatin1(f) + QLatin1Char(':')) && shownMessages.contains(text)) return;
    // Recorded before the platform test, so that the lists are complete even where no box appears.
    // The repeat tests here and in databaseProblem look into shownMessages, and the two lists stay
    // in step, one title for each text.
    shownMessages << text;
    shownTitles << title;
    if (!putsUpBoxes()) return;
    // Never modal: the polling goes on while the operator reads it.
    auto* box = messagebox::make(this, QMessageBox::Warning, title, text, QMessageBox::Ok);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void Form_contadores::showNotice(const QString& title, const QString& text)
{
    // Unlike showMessage, a notice has no repeat test: the same text twice gives two boxes.
    shownMessages << text;
    shownTitles << title;
    if (!putsUpBoxes()) return;
    auto* box = messagebox::make(this, QMessageBox::Information, title, text, QMessageBox::Ok);
    messagebox::keepAbove(box);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void Form_contadores::offerWaitingReceipts()
{
    // Receipts numbered with their money whose printing was never seen to end (the program
    // stopped, the printer failed): the operator is told which, and may print them now.
    waitingReceipts.clear();
    std::vector<NumberedReceipt> found;
    try {
        // Without a sound last number nothing is passed, so the search gets no limit that could be
        // wrong.
        found = receiptsToPrint(ctx_.numtalValid ? std::optional<qint32>(ctx_.numtal) : std::nullopt);
    } catch (const db::DbError& e) {
        databaseProblem(e.message());
        return;
    }
    // Raises the last number to the highest one found, so that the next receipt cannot get a
    // number already given out: with 120 stored and receipts 118 and 123 found, counting goes on
    // from 123.
    for (const NumberedReceipt& r : found) ctx_.numtal = std::max(ctx_.numtal, r.numero);
    offerReceipts(found);
}

void Form_contadores::offerReceipts(const std::vector<NumberedReceipt>& receipts)
{
    if (receipts.empty()) return;
    // Appended and not replaced, so the text built below names the earlier receipts too.
    // offerWaitingReceipts empties the list first, because its search finds the same receipts
    // again.
    waitingReceipts.insert(waitingReceipts.end(), receipts.begin(), receipts.end());
    QStringList numeros;
    for (const NumberedReceipt& r : waitingReceipts) numeros << QString::number(r.numero);
    const int i = ctx_.idioma;
    const QString title = tr4({"Talões por imprimir", "Receipts not printed", "Tickets sin imprimir", "Tickets non imprimés"}, i);
    const QString text = tr4({"Estes talões foram numerados mas não chegaram a ser impressos: %1.",
                              "These receipts were numbered but never printed: %1.",
                              "Estos tickets se numeraron pero no llegaron a imprimirse: %1.",
                              "Ces tickets ont été numérotés mais jamais imprimés : %1."}, i).arg(numeros.join(QStringLiteral(", ")));
    shownMessages << text;
    // One question at a time: receipts found while it is open join it.
    if (receiptsQuestion_ && receiptsQuestion_->isVisible()) {
        // A new text is enough: the button handler prints waitingReceipts as it stands at the
        // moment of the click, so the added receipts are covered by the same answer.
        receiptsQuestion_->setText(text);
        return;
    }
    if (!putsUpBoxes()) return;
    auto* box = messagebox::make(this, QMessageBox::Warning, title, text, QMessageBox::NoButton);
    box->setObjectName(QStringLiteral("taloesPorImprimir"));
    QPushButton* now = box->addButton(tr4({"Imprimir agora", "Print now", "Imprimir ahora", "Imprimer"}, i),
                                      QMessageBox::AcceptRole);
    // This answer changes nothing in the database, so the receipts remain unprinted there and can
    // be found again.
    box->addButton(tr4({"Mais tarde", "Later", "Más tarde", "Plus tard"}, i), QMessageBox::RejectRole);
    box->setWindowModality(Qt::NonModal);
    receiptsQuestion_ = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, now](QAbstractButton* b) {
        if (b == now) printWaitingReceipts();
    });
    box->show();
}

// The list is emptied before the first job starts, so a second call, or receipts that join later,
// cannot print the same receipt twice.
void Form_contadores::printWaitingReceipts() { printReceipts(std::exchange(waitingReceipts, {})); }

// Numbers what is waiting in one step, then writes the history of each receipt and hands the whole
// list to the printer. As the number exists before the printing, a failed print leaves a numbered
// receipt that can be offered again. A history entry that fails does not hold back the printing.
void Form_contadores::receiptsStored()
{
    // Their money is stored: numbered and printed now, as they would have been when it was counted.
    // Without a sound last number they wait, and are offered at the next start.
    if (!ctx_.numtalValid) return;
    std::vector<NumberedReceipt> numbered;
    try {
        numbered = numberWaitingReceipts(ctx_.numtal);
    } catch (const db::DbError&) {
        return; // still waiting: numbered with the next payment, or at the next start
    }
    for (const NumberedReceipt& r : numbered) {
        ctx_.numtal = std::max(ctx_.numtal, r.numero);
        try {
            recordReceiptHistory(r, nullptr);
        } catch (const db::DbError&) {
            // Written when it is printed, or at the next start.
        }
    }
    printReceipts(numbered);
}

void Form_contadores::printReceipts(const std::vector<NumberedReceipt>& receipts)
{
    if (receipts.empty()) return;
    const ReceiptHeader header = readReceiptHeader();
    // Each job ends on its own; what did not print is told once, when the last has ended.
    struct Outcome {
        std::size_t left = 0;
        QList<std::pair<QString, QStringList>> failed; // the reason, the receipts it stopped
    };
    // The jobs end after this method has returned, so each callback shares ownership of the
    // outcome and the last one frees it.
    auto outcome = std::make_shared<Outcome>();
    // Set to the full count before the first start. Counted up inside the loop, it could reach 0
    // with a job that ends at once, and the summary would come while others had yet to start.
    outcome->left = receipts.size();
    for (const NumberedReceipt& r : receipts) {
        // Copied for the callback, which runs when the list may be gone: printWaitingReceipts
        // passes a temporary.
        const qint32 numero = r.numero;
        receiptPrinter().start(receiptLines(header, r.valor, numero, r.data), QStringLiteral("talao-%1").arg(numero), 1000,
                               this, [this, numero, outcome](ReceiptPrinter::Result result, const QString& erro) {
                                   if (result == ReceiptPrinter::Result::Printed) {
                                       try {
                                           // Marked only once the printer reports success. If the
                                           // program stops before this, the receipt still counts
                                           // as unprinted and may come out twice, but it is not
                                           // lost.
                                           markReceiptPrinted(numero);
                                       } catch (const db::DbError& e) {
                                           databaseProblem(e.message());
                                       }
                                   } else {
                                       // Failures are collected by reason, so one printer fault
                                       // that stops ten receipts is told once with ten numbers.
                                       auto same = std::find_if(outcome->failed.begin(), outcome->failed.end(),
                                                                [&](const auto& f) { return f.first == erro; });
                                       if (same == outcome->failed.end()) same = outcome->failed.insert(outcome->failed.end(), {erro, {}});
                                       same->second << QString::number(numero);
                                   }
                                   // Counted down on success and on failure alike; with three
                                   // receipts the third ending, in whatever order they come,
                                   // triggers the summary.
                                   if (--outcome->left == 0) tellReceiptsNotPrinted(outcome->failed);
                               });
    }
}

void Form_contadores::tellReceiptsNotPrinted(const QList<std::pair<QString, QStringList>>& failed)
{
    if (failed.isEmpty()) return;
    QStringList groups;
    // Each group reads as its numbers followed by the reason, such as "12, 15 (reason)", and
    // several groups are joined by semicolons into one message.
    for (const auto& [erro, numeros] : failed) groups << QStringLiteral("%1 (%2)").arg(numeros.join(QStringLiteral(", ")), erro);
    const int i = ctx_.idioma;
    showMessage(tr4({"Atenção", "Warning", "Atención", "Attention"}, i),
                tr4({"Não foram impressos os talões Nº %1. Voltam a ser oferecidos no próximo arranque.",
                     "These receipts were not printed: no. %1. They are offered again at the next start.",
                     "No se imprimieron los tickets Nº %1. Se ofrecerán de nuevo en el próximo arranque.",
                     "Ces tickets n'ont pas été imprimés : nº %1. Ils seront proposés de nouveau au prochain démarrage."},
                    i).arg(groups.join(QStringLiteral("; "))));
}

// Takes the start-up in a fixed order: captions and scaling, the installation, the settings, and
// then the port. A failure does not end the start; most are collected in the report and shown
// together after the port was tried, while Command_ler_Click tells its own at once. The caller
// gets the report to see whether the databases and the port are usable.
Form_contadores::LoadReport Form_contadores::Form_Load()
{
    LoadReport report;
    SharedState& s = ctx_.state;
    setCaptions();
    s.acertar_relogio_maquinas = true;
    s.ler_luzes = true;

    const QSize px = screenframe::fitToScreen(this);
    // The lamp keeps its size and its corner of the header picture, whatever the scale.
    const QRect picture = mainPlace::Image3;
    // The lamp's distance from the picture's lower right corner in the design, in pixels. It is
    // subtracted from the scaled corner below; the added (1, 1) is needed because
    // QRect::bottomRight() names the last pixel inside the rectangle.
    const QPoint fromCorner = QPoint(picture.width(), picture.height()) - mainPlace::Shape_ledOnImage3;
    Shape_led->resize(mainPlace::Shape_led.size());
    Shape_led->move(Image3->geometry().bottomRight() + QPoint(1, 1) - fromCorner);
    // One character for about ten pixels of the fitted window: a width of 1024 gives 102. The
    // message line takes at least 1 and at most 255 characters, and the scrolling text gets the
    // same length through largura_letreiro.
    Text1->setMaxLength(std::clamp(int(std::lround(px.width() / 10.0)), 1, 255));
    ctx_.largura_letreiro = Text1->maxLength();
    for (int i = 0; i < kMaxTables; ++i) {
        Command_mesa(i)->setText(tr4(kPrefix, ctx_.idioma) + QString::number(i + 1));
        Mesa(i)->setMesa(tr4(kInactivo, ctx_.idioma));
    }

    // Comes after the tiles were named inactive, because it renames only the tables it finds. When
    // its database fails it returns early and leaves the Poller untouched, and the start goes on
    // from here.
    Command_ler_Click();
    s.ciclo_maquinas = 10;

    const QString portError = tr4({"Porta não disponivel!", "COM not available!", "COM no disponible!",
                                   "COM n'est pas disponible!"}, ctx_.idioma);
    const QString portTitle = tr4({"Erro na comunicação", "Communication Error", "Error de Comunicación",
                                   "Erreur Communication"}, ctx_.idioma);
    const QString dbTitle = tr4(kDatabaseTitle, ctx_.idioma);
    const QString settingsTitle = tr4({"Configuração", "Settings", "Configuración", "Configuration"}, ctx_.idioma);
    auto tell = [&report](const QString& title, const QString& text) {
        report.titles << title;
        report.problems << text;
    };
    LinkSettings link;
    bool linkRead = false;
    try {
        QString problem;
        link = readLinkSettings(&problem);
        // Kept apart from databasesOk: once the link settings are in, a failure in the reads that
        // follow does not stop the port from being opened.
        linkRead = true;
        if (!problem.isEmpty())
            tell(settingsTitle, tr4({"Parametros: %1 fora do intervalo; usado o valor por omissão.",
                                        "Parametros: %1 out of range; the default value is used.",
                                        "Parametros: %1 fuera del intervalo; se usa el valor por omisión.",
                                        "Parametros : %1 hors limites ; la valeur par défaut est utilisée."},
                                       ctx_.idioma)
                                       .arg(problem));
        QStringList problems;
        const OperatorSettings os = readOperatorSettings(&problems);
        for (const QString& p : problems) tell(settingsTitle, p);
        s.mensagem_publicitaria = os.mensagem;
        ctx_.luzes = os.luzes;
        Text_logo = os.logo;
        ctx_.epson_tm220 = os.epsontm220 ? 1 : 0;
        ctx_.numtal = os.num_talao;
        ctx_.numtalValid = os.num_talaoValid;
        if (!ctx_.numtalValid)
            tell(settingsTitle,
                    tr4({"config.db: o número do último talão não se pode ler; os talões ficam suspensos até ser corrigido.",
                         "config.db: the last receipt number cannot be read; receipts are suspended until it is mended.",
                         "config.db: el número del último recibo no se puede leer; los recibos quedan suspendidos hasta "
                         "corregirlo.",
                         "config.db : le numéro du dernier ticket est illisible ; les tickets sont suspendus jusqu'à sa "
                         "correction."},
                        ctx_.idioma));
        // Stored in seconds, used in milliseconds by Timer2: 5 becomes 5000.
        ctx_.tempo_totais_ms = os.tmp_totais * 1000;
        ctx_.usa_dupla_tarifa = os.dupla_tarifa;
        db::Db d(QString::fromLatin1(db::kComunicacao));
        s.velocidade_com = std::uint8_t(link.vel);
        ctx_.n_contadores_existentes = d.scalar(QStringLiteral("SELECT count(*) FROM TbContadores")).toInt();
    } catch (const db::DbError& e) {
        report.databasesOk = false;
        tell(dbTitle, e.message());
    }
    // Runs after the settings were read, because the caption and colour depend on ctx_.luzes.
    setLightingCaptions();
    showLightingOnSecondMenu(ctx_, ctx_.luzes && ctx_.idioma == 0 ? QStringLiteral("Luzes") : Command2->text());

    for (int i = 0; i < 100; ++i) {
        s.programar_tarifa_especial[i] = false;
        s.programar_tarifa_normal[i] = false;
    }
    s.pedido_luz = 0;
    // These marks are indexed by table number, from 1, while the tiles and buttons are indexed
    // from 0.
    for (int n = 1; n <= kMaxTables; ++n) s.luz_por_ligar[n] = true;
    // Takes back the enabling that Command_ler_Click did: after the start a light button stays
    // closed until a later call, such as lightButtonEnabled, opens it.
    for (int i = 0; i < kMaxTables; ++i) Command_mesa(i)->setEnabled(false);
    Timer_actualiza_tarifas.start();

    if (!Text_logo.isEmpty()) {
        const QPixmap logo(Text_logo);
        if (logo.isNull())
            tell(settingsTitle, tr4({"Logótipo não encontrado: %1", "Logo not found: %1", "Logotipo no encontrado: %1",
                                        "Logo introuvable : %1"},
                                       ctx_.idioma)
                                       .arg(Text_logo));
        else Image4->setPixmap(logo);
    }

    if (linkRead) {
        try {
            // The setting is a position in the list of ports; the number at the head of that entry
            // gives the device path.
            const int porta = leadingNumber(portItems().value(link.porta));
            const QString path = devicePath(porta);
            QString err;
            report.portOpen = link_.openPort(path, baudFor(link.baudrate), &err);
            if (!report.portOpen) tell(portTitle, portError + QStringLiteral(" (%1: %2)").arg(path, err));
        } catch (const db::DbError& e) {
            tell(dbTitle, e.message());
        }
    }
    // Without the link settings the port stays closed; the database message already says why.
    for (int k = 0; k < report.problems.size(); ++k) showMessage(report.titles[k], report.problems[k]);
    // Needs numtal and numtalValid from the settings, and comes after the other messages so that
    // the question about receipts is put last.
    offerWaitingReceipts();
    letreiro_.restart();
    Timer_aux.start();
    Timer_mensagem.start();
    return report;
}

QWidget* Form_contadores::machinesWindow() { return machinesScreen(); }

Form_maquinas* Form_contadores::machinesScreen() { return zozi::machinesScreen(ctx_); }

void Form_contadores::Command_ler_Click()
{
    SharedState& s = ctx_.state;
    // Noted before the load works on the same state. On the first load the tiles are already in
    // their initial look, so only a repeated one has to reset them; without that, a table removed
    // from the installation would keep its old name and serial number.
    const bool reread = s.pedido_ler;
    InstallationLoad load;
    try {
        load = loadInstallation(s, ctx_.idioma);
    } catch (const db::DbError& e) {
        databaseProblem(e.message());
        // Leaves before any tile is touched, so a failed reload keeps the earlier installation on
        // the screen.
        return;
    }
    const int lang = ctx_.idioma;
    if (reread) {
        for (int i = 0; i < kMaxTables; ++i) {
            Mesa(i)->setCor(QString::number(kBgrGrey));
            Mesa(i)->setMesa(tr4(kInactivo, lang));
            Mesa(i)->setTip(QString());
            Mesa(i)->BilharActivo(false);
        }
    }
    for (const TableRow& r : load.tables) {
        // Table numbers start at 1 and tile positions at 0: table 7 is tile 6.
        UserControl1* t = Mesa(r.numero - 1);
        t->setTip(QStringLiteral("SN: ") + r.sn);
        t->setMesa(tr4(kPrefix, lang) + QString::number(r.numero));
        QPushButton* b = Command_mesa(r.numero - 1);
        // A row without a light serial number leaves the button as it is.
        if (!r.sn_Luz.isEmpty()) b->setEnabled(s.mesas[r.numero - 1].activo_luz);
        // White wipes out an old red or green, which matters because Command_mesa_Click reads the
        // lamp's state from this colour.
        if (!b->isEnabled()) setBackground(b, kBgrWhite);
    }
    for (const QString& n : load.duplicateActive) Mesa(n.toInt() - 1)->BilharActivo(false);
    ctx_.n_contadores_existentes = load.tableRowCount; // stays right after the editors change rows
    loadMachineTiles(ctx_, load);
    // Enabled only after the state and the tiles are filled, so the polling meets a complete
    // installation.
    poller_->setEnabled(true);
    // Pages count from 0, so a last page of 0 means that there is just one and no way forward. A
    // reload returns to the first page, hence the closed way back.
    Command_seguinte->setEnabled(s.ultima_pagina_mesas != 0);
    Command_anterior->setEnabled(false);
    showTablePage(0);
    for (const QString& p : load.problems)
        if (!installationProblems_.contains(p))
            showMessage(tr4({"Instalação", "Installation", "Instalación", "Installation"}, ctx_.idioma), p);
    // Replaced and not added to: a problem that persists is told once, while one that disappeared
    // and comes back after another reload is told again.
    installationProblems_ = load.problems;
}

// The page counts from 0: with ten tiles a page, position 13 belongs to page 1. The arrow buttons
// are not touched here, so whoever calls this must set them to match.
void Form_contadores::showTablePage(int page)
{
    ctx_.state.pagina_mesas = page;
    for (int i = 0; i < kMaxTables; ++i) {
        const bool shown = i / kTablesPerPage == page;
        Mesa(i)->setVisible(shown);
        Command_mesa(i)->setVisible(shown);
    }
}

void Form_contadores::Command_seguinte_Click()
{
    SharedState& s = ctx_.state;
    if (s.pagina_mesas >= s.ultima_pagina_mesas) return;
    showTablePage(s.pagina_mesas + 1);
    // Tested after the turn, since showTablePage has just changed pagina_mesas. The way back is
    // opened in either case, because a step forward always leaves a page behind.
    if (s.pagina_mesas == s.ultima_pagina_mesas) Command_seguinte->setEnabled(false);
    Command_anterior->setEnabled(true);
}

void Form_contadores::Command_anterior_Click()
{
    SharedState& s = ctx_.state;
    if (s.pagina_mesas == 0) return;
    showTablePage(s.pagina_mesas - 1);
    // The mirror of Command_seguinte_Click: the way back closes on reaching page 0, and the way
    // forward is open after any step back.
    if (s.pagina_mesas == 0) Command_anterior->setEnabled(false);
    Command_seguinte->setEnabled(true);
}

void Form_contadores::setHeaderButtonsEnabled(bool on)
{
    Command_consulta->setEnabled(on);
    Command1->setEnabled(on);
    Command_menu->setEnabled(on);
}

void Form_contadores::setLightingCaptions()
{
    const int i = ctx_.idioma;
    if (ctx_.luzes) {
        Command2->setText(tr4({"Iluminação", "Lighting", "Iluminado", "Eclairage"}, i));
        setBackground(Command2, 0xC0FFFF);
    } else {
        Command2->setText(tr4({"Iluminação Desactivada", "Lighting Disabled", "Lámpara Apagada", "Eclairage Inactif"}, i));
        setBackground(Command2, kBgrRed);
    }
}

// Switches the lighting for all tables at once. Switching off closes every light button; switching
// on opens only those of tables with activo_luz and leaves the others as they are. ctx_.luzes is
// set as well, because Command_mesa_Click refuses any click while it is false.
void Form_contadores::applyLighting(bool on)
{
    ctx_.luzes = on;
    for (int i = 0; i < kMaxTables; ++i) {
        if (!on) Command_mesa(i)->setEnabled(false);
        else if (ctx_.state.mesas[i].activo_luz) Command_mesa(i)->setEnabled(true);
    }
    const int i = ctx_.idioma;
    Command2->setText(on ? tr4({"Iluminação Activada", "Lighting Enabled", "Lámpara Encendida", "Eclairage Activé"}, i)
                         : tr4({"Iluminação Desactivada", "Lighting Disabled", "Lámpara Apagada", "Eclairage Inactif"}, i));
    setBackground(Command2, on ? 0xC0FFFF : kBgrRed);
}

void Form_contadores::setTextLogo(const QString& path)
{
    Text_logo = path;
    const QPixmap logo(path);
    // A picture that cannot be loaded is a null pixmap and empties the header picture, so the old
    // logo does not stay beside the new path.
    Image4->setPixmap(logo);
}

void Form_contadores::applyLanguage()
{
    setCaptions();
    showLineState();
    // After setCaptions, which has just put the neutral caption on the same button.
    setLightingCaptions();
    for (int i = 0; i < kMaxTables; ++i) {
        const QString caption = Command_mesa(i)->text();
        // Built from the number and not by translating the old caption, so it does not matter
        // which language was shown before.
        Command_mesa(i)->setText(tr4(kPrefix, ctx_.idioma) + QString::number(i + 1));
        Q_UNUSED(caption);
    }
}

void Form_contadores::showLineState()
{
    QLabel* panel = StatusBar1[0];
    // The status bar shows only with the statistics on: the message line says it as well,
    // over the advertising, until the line is back.
    auto* notice = Text1->findChild<QLabel*>(QStringLiteral("Label_linha"), Qt::FindDirectChildrenOnly);
    if (!notice) {
        // Created at the first call as a child of the message line and found by its name later. It
        // covers the line instead of changing its text, so the text underneath is still there when
        // the notice is hidden.
        notice = new QLabel(Text1);
        notice->setObjectName(QStringLiteral("Label_linha"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setAutoFillBackground(true);
        setBackground(notice, kBgrRed);
        // The layout keeps the notice exactly as large as the message line, also when the screen
        // is scaled after this call.
        auto* fill = new QHBoxLayout(Text1);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(notice);
        notice->hide();
    }
    // Both conditions must be over before the notice goes: a port that is open again but without
    // answers keeps the red, with the other text.
    if (!link_.lineDown() && !link_.busSilent()) {
        panel->setText(QString());
        panel->setAutoFillBackground(false);
        notice->clear();
        notice->hide();
        return;
    }
    static const Captions portDown{"Linha em baixo desde %1", "Line down since %1", "Línea caída desde %1",
                                   "Ligne coupée depuis %1"};
    // The port is open but nothing answers: the tiles still show what they had at that time.
    static const Captions silent{"Nenhum dispositivo responde desde %1: os valores das mesas são dessa hora",
                                 "No device has answered since %1: the amounts on the tiles are from that time",
                                 "Ningún dispositivo responde desde %1: los importes de las mesas son de esa hora",
                                 "Aucun appareil ne répond depuis %1 : les montants des tables datent de cette heure"};
    // A line that is down takes precedence over silence, and each has its own time: the moment of
    // the break, or that of the last answer.
    const bool down = link_.lineDown();
    const QDateTime since = down ? link_.downSince() : link_.lastAnswer();
    panel->setText(tr4(down ? portDown : silent, ctx_.idioma)
                       .arg(QLocale::system().toString(since.time(), QStringLiteral("HH:mm:ss"))));
    panel->setAutoFillBackground(true);
    setBackground(panel, kBgrRed);
    notice->setText(panel->text());
    notice->show();
}

void Form_contadores::Timer_estatistica_Timer()
{
    // Paints the colour that the ledChanged handler noted. Flips between two ticks leave only the
    // last colour, so they cost one repaint at most.
    setLamp(background(Shape_led));
    // The text is only put together while the statistics are switched on; otherwise an empty one
    // clears both panels.
    const QString stats = ctx_.state.mostra_estatistica ? link_.statisticsText() : QString();
    StatusBar1[1]->setText(stats);
    Form_maquinas* mq = machinesScreen();
    if (mq) mq->setPanel(2, stats);
    // The clocks show seconds: the local time is read and written out only when a new one begins.
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second == clockSecond_) return;
    clockSecond_ = second;
    const QDateTime now = QDateTime::currentDateTime();
    Label_horas->setText(QLocale::system().toString(now.time(), QStringLiteral("HH:mm:ss")));
    if (mq) {
        mq->setPanel(3, QLocale().toString(now.date(), QLocale::ShortFormat));
        mq->setPanel(4, QLocale().toString(now.time(), QLocale::ShortFormat));
    }
}

void Form_contadores::Timer_actualiza_tarifas_Timer()
{
    try {
        db::Db d(QString::fromLatin1(db::kTarifas));
        QSqlQuery q = d.exec(QStringLiteral("SELECT tarifa_esp_activa FROM lista_contadores ORDER BY id"));
        int n = 0;
        // n is the row's place in the order of id, not the id itself: the first row belongs to
        // table 1. Index 0 stays unused, and the loop ends before 100.
        while (q.next() && ++n < 100) {
            const bool on = db::yes(q.value(0));
            ctx_.state.tarifa_esp_activa_mesa[n] = on;
            // Only the switching off is passed on to a tile, and only for tables that have one;
            // the state above takes both values for each row read.
            if (!on && n <= kMaxTables) Mesa(n - 1)->apaga_but_preco_especial();
        }
    } catch (const db::DbError& e) {
        databaseProblem(e.message());
    }
}

void Form_contadores::command_leiturax_Click()
{
    // Saved now because showSubtotals writes its own caption on this button; Timer2_Timer puts
    // this one back.
    legenda_iluminacao = Command2->text();
    poller_->requestSubtotals();
    // Stays closed until Timer2_Timer opens it. A second request while the subtotals are up would
    // save their captions and colours as if they were the normal ones.
    command_leiturax->setEnabled(false);
}

// Lends the light buttons to the subtotals for tempo_totais_ms. Captions and colours are saved
// first and Timer2_Timer restores them. last is the position, from 0, of the last table with a
// figure; a table whose reading failed shows the failure word and adds nothing to the total.
void Form_contadores::showSubtotals(const std::array<qint64, 49>& cents, const std::array<bool, 49>& failed, int last)
{
    ultima_mesa_subtotal = last;
    qint64 total = 0;
    const int prefix = int(tr4(kPrefix, ctx_.idioma).size());
    for (int i = 0; i <= last && i < kMaxTables; ++i) {
        QPushButton* b = Command_mesa(i);
        const QString text = failed[std::size_t(i)]
            ? tr4(kFalha, ctx_.idioma)
            : QString::fromStdString(frame::formata_valor(cents[std::size_t(i)])) + QStringLiteral(" €");
        if (!failed[std::size_t(i)]) total += cents[std::size_t(i)];
        legendas_guardadas[std::size_t(i)] = b->text();
        // The prefix is cut by its length in the current language: "Mesa 7" loses five characters
        // and becomes "M7: " with the amount. The shorter form leaves room for the figure.
        b->setText(QStringLiteral("M") + b->text().mid(prefix) + QStringLiteral(": ") + text);
        cores_guardadas[std::size_t(i)] = background(b);
        setBackground(b, 0xC0E0FF);
    }
    // Buttons past the last table are blanked but keep their colour, so only their caption is
    // saved; ultima_mesa_subtotal tells Timer2_Timer where to stop restoring colours.
    for (int i = last + 1; i < kMaxTables; ++i) {
        legendas_guardadas[std::size_t(i)] = Command_mesa(i)->text();
        Command_mesa(i)->setText(QString());
    }
    setBackground(Shape1, 0xC0E0FF);
    Label6->setVisible(true);
    screenframe::fitLabel(Label6, (ctx_.idioma == 3 ? QStringLiteral("Totale: ") : QStringLiteral("Total: "))
                                      + QString::fromStdString(frame::formata_valor(total)) + QStringLiteral(" €"));
    Timer2.start(ctx_.tempo_totais_ms);
    Command2->setText(tr4({"Subtotais", "Sub Totals", "Sub Totales", "Sous Totales"}, ctx_.idioma));
}

// The counterpart of showSubtotals, run when the display time is over. It relies on the saved
// captions and colours, so it must not run before they were filled.
void Form_contadores::Timer2_Timer()
{
    Timer2.stop();
    Command2->setText(legenda_iluminacao);
    for (int i = 0; i < kMaxTables; ++i) {
        Command_mesa(i)->setText(legendas_guardadas[std::size_t(i)]);
        if (i <= ultima_mesa_subtotal) setBackground(Command_mesa(i), cores_guardadas[std::size_t(i)]);
    }
    screenframe::fitLabel(Label6, QStringLiteral("- - -"));
    command_leiturax->setEnabled(true);
    setBackground(Shape1, 0xFFC0C0);
}

void Form_contadores::Command_mesa_Click(int index)
{
    SharedState& s = ctx_.state;
    // pedido_luz holds the number of the table whose light request is pending, and 0 means none.
    // There is room for one request only, so a click made while another waits is ignored.
    if (!ctx_.luzes || s.pedido_luz != 0) return;
    const int t = index + 1;
    QPushButton* b = Command_mesa(index);
    // Both slots are written in one go: the polling never sees half a request.
    s.comandos_luz[t].mesa = std::uint8_t(t);
    // The button's colour is the only record of the lamp used here: red means lit, so a click asks
    // for 0. Green or white asks for 1.
    const bool on = background(b) == kBgrRed;
    s.comandos_luz[t].estado = on ? 0 : 1;
    // Raised after the command it refers to is filled: clicking the third button, index 2, writes
    // slot 3 and then the number 3.
    s.pedido_luz = std::uint8_t(t);
    // Closed at once, so that the same light cannot be asked for twice. The colour below is
    // painted ahead of any answer; lightButtonLamp can set it again from the real state.
    b->setEnabled(false);
    setBackground(b, on ? kBgrGreen : kBgrRed);
}

// Positions count from 0 in these calls, one less than the table number on the button.
void Form_contadores::tileModoDeJogo(int k, std::uint8_t mode) { Mesa(k)->modo_de_jogo(mode); }
void Form_contadores::tileActualizar(int k, qint32 cents) { Mesa(k)->Actualizar(cents); }
void Form_contadores::tileCor(int k, const QString& cor) { Mesa(k)->setCor(cor); }
void Form_contadores::lightButtonEnabled(int i, bool enabled) { Command_mesa(i)->setEnabled(enabled); }
// More than decoration: Command_mesa_Click reads this colour to decide whether the next click
// switches on or off.
void Form_contadores::lightButtonLamp(int i, bool on) { setBackground(Command_mesa(i), on ? kBgrRed : kBgrGreen); }
void Form_contadores::machineActualizar(int position, qint32 cents) { showMachineCredits(ctx_, position, cents); }

// With no handler set the coroutine completes at once, so whoever awaits it is not held up.
QCoro::Task<> Form_contadores::runCashUp()
{
    if (onCashUp) co_await onCashUp();
}

// Without a handler nobody would serve the request, so the flag is cleared here and does not stay
// pending; with one, the flag is left to it. runMessageRead keeps the same rule for its own flag.
QCoro::Task<> Form_contadores::runMessageSend()
{
    if (onMessageSend) co_await onMessageSend();
    else ctx_.state.pedido_envio_mensagens = false;
}

QCoro::Task<> Form_contadores::runMessageRead()
{
    if (onMessageRead) co_await onMessageRead();
    else ctx_.state.pedido_leitura_mensagens = false;
}

void Form_contadores::closeAguarde()
{
    if (onCloseAguarde) onCloseAguarde();
}

void Form_contadores::openConfigScreen(int code)
{
    if (onConfigScreen) onConfigScreen(code);
}

// Takes the same path as the first load, so a reload also returns to the first page and enables
// the Poller.
void Form_contadores::reloadInstallation() { Command_ler_Click(); }

void Form_contadores::resumed() { setHeaderButtonsEnabled(true); }

void Form_contadores::clearLandedInPlay(int k, qint32 cents)
{
    const Captions texto{
        "A mesa %1 começou um jogo no instante em que o jogo pago foi apagado: o contador pode ter perdido o que "
        "esse jogo já contava (mostra agora %2 €). Confira o jogo da mesa.",
        "Table %1 started a game at the moment the paid game was cleared: the timer may have lost what that "
        "game had counted (it now shows %2 €). Check the table's game.",
        "La mesa %1 empezó un juego en el instante en que se borró el juego pagado: el contador puede haber perdido "
        "lo que ese juego ya contaba (ahora muestra %2 €). Revise el juego de la mesa.",
        "Le billard %1 a commencé une partie au moment où la partie payée a été effacée : le compteur a pu "
        "perdre ce que cette partie comptait déjà (il affiche %2 €). Vérifiez la partie du billard."};
    const Captions titulo{"Atenção", "Attention", "Atención", "Attention"};
    // Both values go in with a single arg call, so a text put in for %1 is not searched for %2. k
    // counts from 0 and the operator's table numbers from 1, hence k + 1.
    showMessage(tr4(titulo, ctx_.idioma),
                tr4(texto, ctx_.idioma).arg(QString::number(k + 1), QString::fromStdString(frame::formata_valor(cents))));
}

void Form_contadores::databaseProblem(const QString& message)
{
    // The same broken file must not bury the operator in boxes at every tick.
    if (!shownMessages.contains(message)) showMessage(tr4(kDatabaseTitle, ctx_.idioma), message);
}

} // namespace zozi
