/*
 * Builds the live screen at fixed pixel positions, loads its settings and lists on the first show,
 * and runs the clock, the ticker and the closing rule. The constructor sets intervals and
 * connections but starts no timer; Form_Load() reads the configuration and lists first and then
 * starts what they call for. The ticker runs on elapsed time: each tick works out the pixels due,
 * and tickerStep() moves ticker_, the state that the strip was built on, and repaints. A close is
 * refused until closeWithProgram() has set its flag.
 */
#include "form_livetv.h"
#include "form_livetv_parts.h"

#include "common/clickable.h"
#include "common/media.h"
#include "common/picturecache.h"
#include "livetv/widgets.h"

#include <QCloseEvent>
#include <QPainter>

namespace zozi {

using namespace livetv;
using namespace livetv::screen;

namespace {

constexpr int kFadeTickMs = 15;
constexpr int kNextVideoMs = 100;      // from a video's end to the next one
constexpr int kStallMs = 10000;        // a video without a new picture for this long is skipped
constexpr int kRetryRoundMs = 60000;   // after every video failed, the list is tried again
constexpr int kTickerMs = 10;          // the ticker: one pixel per 10 ms
constexpr int kTickerMaxStep = 50;     // pixels made up at most after a late tick

// Qt substitutes another family when one of these is not installed; the boxes stay fixed, so the
// text may then take a different width.
const char* const kLcdFace = "DSEG7 Classic";
const char* const kTitleFace = "DejaVu Sans";

// The object name lets findChild() and style sheets reach the control.
void place(QWidget* w, int x, int y, int width, int height, const char* name)
{
    w->setGeometry(x, y, width, height);
    w->setObjectName(QString::fromLatin1(name));
}

// Labels let mouse clicks through by default; one that is to be clicked must take the attribute
// back, as the clock does.
QLabel* label(QWidget* parent, const QString& text, const QFont& font, QColor colour, Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAlignment(align);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Sizes are in pixels, not points, so the text keeps its proportion to the pixel layout whatever
// the screen's DPI.
QFont face(const char* family, int pixels, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

// No player is made here: makePlayer_ is only the recipe, so setPlayerFactory() can still replace
// it before the load.
Form_livetv::Form_livetv(LiveHost host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), host_(std::move(host)),
      makePlayer_([] { return makeMediaPlayback(); })
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(kWidth, kHeight);
    buildControls();

    // Stands only until Form_Load() puts the configured tempoRotacaoMs in its place.
    Timer_roda_bilhares.setInterval(5000);
    Timer_relogio.setInterval(1000);
    Timer_mensagem.setInterval(kTickerMs);
    Timer_mensagem.setTimerType(Qt::PreciseTimer);
    timer_imagens.setInterval(kPictureStepMs);
    // Single-shot timers fire once per start, so the slideshow, the next video, the stall watch
    // and the retry each have to be started again for another round.
    timer_imagens.setSingleShot(true);
    Timer_videos.setInterval(kNextVideoMs);
    Timer_videos.setSingleShot(true);
    // Zero until the load sets the real times. A QTimer started at interval 0 fires on every pass
    // of the event loop, so these two must not be started as they stand.
    Timer_pub.setInterval(0);
    Timer_apaga_pub.setInterval(0);
    fadeTimer_.setInterval(kFadeTickMs);
    fadeTimer_.setTimerType(Qt::PreciseTimer);
    stallTimer_.setInterval(kStallMs);
    stallTimer_.setSingleShot(true);
    retryTimer_.setInterval(kRetryRoundMs);
    retryTimer_.setSingleShot(true);

    connect(&Timer_roda_bilhares, &QTimer::timeout, this, &Form_livetv::Timer_roda_bilhares_Timer);
    connect(&Timer_relogio, &QTimer::timeout, this, &Form_livetv::Timer_relogio_Timer);
    connect(&Timer_mensagem, &QTimer::timeout, this, &Form_livetv::Timer_mensagem_Timer);
    connect(&timer_imagens, &QTimer::timeout, this, &Form_livetv::timer_imagens_Timer);
    connect(&Timer_videos, &QTimer::timeout, this, &Form_livetv::Timer_videos_Timer);
    connect(&Timer_pub, &QTimer::timeout, this, &Form_livetv::Timer_pub_Timer);
    connect(&Timer_apaga_pub, &QTimer::timeout, this, &Form_livetv::Timer_apaga_pub_Timer);
    connect(&fadeTimer_, &QTimer::timeout, this, &Form_livetv::fadeTick);
    connect(&stallTimer_, &QTimer::timeout, this, [this] {
        // A player stuck inside the backend would not take the next item either.
        if (player_) player_->restart();
        // One timer watches both the search for the file and the playback; checking_ tells which
        // of them ran out of time.
        onVideoFailed(checking_ ? QStringLiteral("its file not found within 10 s") : QStringLiteral("no picture for 10 s"));
    });
    setFileCheck(std::make_unique<FileCheck>());
    connect(&retryTimer_, &QTimer::timeout, this, &Form_livetv::retryFailedVideos);
    connect(&PictureCache::instance(), &PictureCache::ready, this, &Form_livetv::sponsorDecoded);
}

// Members are destroyed after this body, in reverse order of declaration: videos_ and stallTimer_
// go before player_, so a late signal from it would reach members that no longer exist.
Form_livetv::~Form_livetv()
{
    // The player's signals must not reach a half-destroyed screen.
    if (player_) player_->disconnect(this);
}

// Creation order is stacking order among the children: sponsors lie over the slideshow and the
// video, and the scoreboard over all three. Moving a block changes what covers what.
void Form_livetv::buildControls()
{
    // One backdrop for every live screen, opaque, so that it is drawn as a plain copy.
    static const QImage backdrop =
        media::drawBuiltin(media::Builtin::LiveBackground).convertToFormat(QImage::Format_RGB32);
    // A QImage copy shares its pixels, so further screens add no second backdrop in memory.
    background_ = backdrop;
    setAttribute(Qt::WA_OpaquePaintEvent);

    Label_titulo = label(this, QStringLiteral("Salao de jogos"), {}, QColor(255, 226, 120), Qt::AlignLeft | Qt::AlignVCenter);
    place(Label_titulo, 56, 76, 577, 65, "Label_titulo");
    // Fitted after place(), because the font is chosen for the size the label has by then.
    Label_titulo->setFont(fittedFont(QString::fromLatin1(kTitleFace), 64, true, Label_titulo->text(), Label_titulo->size()));

    Label_relogio = label(this, QStringLiteral("00:00"), {}, QColor(120, 255, 160), Qt::AlignRight | Qt::AlignVCenter);
    place(Label_relogio, 1139, 9, 121, 43, "Label_relogio");
    // Undoes what label() set; without this the clock would never receive the click connected
    // below.
    Label_relogio->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Measured on a full five-character time, so the size stays the same when 9:59 turns into
    // 10:00.
    Label_relogio->setFont(fittedFont(QString::fromLatin1(kLcdFace), 40, true, QStringLiteral("88:88"), Label_relogio->size()));
    zozi::onClick(Label_relogio, [this] { Label_relogio_Click(); });

    // Slots repeat every 146 pixels. A value starts 38 below its banner (45 and 83, 191 and 229),
    // which centres its 65 pixels of height in the banner's 140.
    static const int ballTops[4] = {45, 191, 337, 483};
    static const int valueTops[4] = {83, 229, 375, 521};
    for (int k = 0; k < 4; ++k) {
        auto* b = new BallSlot(this);
        // The temporary byte array lives until the call ends, and place() makes a QString of the
        // name, so no pointer is left dangling.
        place(b, 689, ballTops[k], 563, 140, QStringLiteral("bola%1").arg(k + 1).toLatin1().constData());
        b->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        bola_[std::size_t(k)] = b;
    }
    for (int k = 0; k < 4; ++k) {
        QLabel* v = label(this, QStringLiteral("Livre"), {}, QColor(255, 244, 200), Qt::AlignCenter);
        place(v, 853, valueTops[k], 244, 65, QStringLiteral("valor%1").arg(k + 1).toLatin1().constData());
        v->setFont(fittedFont(QString::fromLatin1(kLcdTextFace), 67, true, v->text(), v->size()));
        valor_[std::size_t(k)] = v;
    }
    // Until the load reads the tiles, tables 1 to 4 stand free: a tile without an amount owes
    // nothing, and a placeholder amount would read as a debt to the players.
    showWindow({-1, -1, -1, -1});

    picDisplay = new PictureBox(this);
    place(picDisplay, 42, 179, 600, 450, "picDisplay");
    picDisplay->hide();
    picDisplay->resized = [this] { pictureBoxResized(); };

    player_videos = new VideoSurface(this);
    place(player_videos, 43, 179, 600, 453, "player_videos");
    player_videos->hide();

    Picture_pub = new QLabel(this);
    place(Picture_pub, 43, 179, 600, 453, "Picture_pub");
    // Its own size from the top-left corner, never stretched; what lies beyond the box is cut.
    Picture_pub->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture_pub->setStyleSheet(QStringLiteral("background:black;"));
    Picture_pub->setAttribute(Qt::WA_TransparentForMouseEvents);
    Picture_pub->hide();

    picture_mensagem = new TickerStrip(ticker_, this);
    place(picture_mensagem, 8, 656, 721, 65, "picture_mensagem");
    picture_mensagem->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The scoreboard's labels are children of wall: their positions count from its corner, so
    // Label_mesa at (136, 40) lies at (179, 219) on the screen, and hiding wall hides them all.
    auto* wall = new QLabel(this);
    place(wall, 43, 179, 600, 453, "wallpaper_comp");
    wall->setPixmap(media::builtin(media::Builtin::Scoreboard));
    wall->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    wall->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor white(250, 250, 250);
    board_.wallpaper_comp = wall;
    board_.Label_mesa = label(wall, QStringLiteral("Mesa 1"), face(kTitleFace, 44, true), QColor(255, 226, 120), Qt::AlignCenter);
    place(board_.Label_mesa, 136, 40, 329, 41, "Label_mesa");
    board_.Label_jogador1 = label(wall, QStringLiteral("Jogador 1"), face(kTitleFace, 22, true), white, Qt::AlignCenter);
    place(board_.Label_jogador1, 16, 120, 265, 41, "Label_jogador1");
    board_.Label_jogador2 = label(wall, QStringLiteral("Jogador 2"), face(kTitleFace, 22, true), white, Qt::AlignCenter);
    place(board_.Label_jogador2, 320, 120, 265, 41, "Label_jogador2");
    // Loops over the addresses of the struct's fields, so each new label lands in board_ itself. A
    // photo of any size is stretched to its label.
    for (QLabel** photo : {&board_.Picture_jogador1, &board_.Picture_jogador2}) {
        *photo = new QLabel(wall);
        (*photo)->setScaledContents(true);
        (*photo)->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    place(board_.Picture_jogador1, 58, 164, 188, 196, "Picture_jogador1");
    place(board_.Picture_jogador2, 357, 164, 188, 196, "Picture_jogador2");
    board_.Label_pontos1 = label(wall, QStringLiteral("00"), face(kLcdFace, 34, true), QColor(120, 255, 160), Qt::AlignCenter);
    place(board_.Label_pontos1, 64, 368, 177, 41, "Label_pontos1");
    board_.Label_pontos2 = label(wall, QStringLiteral("00"), face(kLcdFace, 34, true), QColor(120, 255, 160), Qt::AlignCenter);
    place(board_.Label_pontos2, 360, 368, 185, 41, "Label_pontos2");
    board_.Label_sets = label(wall, QStringLiteral("0"), face(kTitleFace, 22, true), white, Qt::AlignCenter);
    place(board_.Label_sets, 256, 325, 89, 33, "Label_sets");
    wall->hide();

    // The state texts lie on their ball banners.
    for (QLabel* v : valor_) v->raise();
}

// ---------------------------------------------------------------- load

void Form_livetv::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!loaded_) Form_Load();
}

void Form_livetv::Form_Load()
{
    if (loaded_) return;
    // Set before the work starts, so a show event arriving during the load cannot run it a second
    // time.
    loaded_ = true;
    modoVideo_ = false;
    rotation_.reset();
    // The tiles as they stand, from the first frame; the first step moves the window on.
    const int tables = tablesShown();
    showWindow(rotation_.window(tables));
    prepareNextBanners(tables);

    config_ = readConfig(&problems_);
    arm(Timer_roda_bilhares, config_.tempoRotacaoMs);

    // The lists must be filled before a display mode is started further down, as the modes play
    // from them.
    videos_ = readList(List::Videos, &problems_);
    imagens_ = readList(List::Imagens, &problems_);
    publicidade_ = readList(List::Publicidade, &problems_);
    // The returned image is dropped; the call is made early so that the picture can be decoded
    // before its turn comes.
    for (const QString& path : publicidade_) sponsorPicture(path);
    // -1 stands for no sponsor at all; otherwise the turn begins with the first entry.
    pubIndex_ = publicidade_.isEmpty() ? -1 : 0;
    const QStringList messages = readList(List::Mensagens, &problems_);

    // A text that matches none of the three modes leaves the media area without a medium.
    if (config_.Visualizacao == QLatin1String(kModoVideos)) startVideoMode();
    else if (config_.Visualizacao == QLatin1String(kModoImagens)) startPictureMode();
    else if (config_.Visualizacao == QLatin1String(kModoTv)) startTvMode();
    else mode_ = Medium::None;

    pubOn_ = config_.pub_activo;
    // Minutes and seconds become milliseconds: a tempo_pub of 5 gives 300000, a duracao_pub of 20
    // gives 20000.
    pubIntervalMs_ = config_.tempo_pub * 60000;
    pubDurationMs_ = config_.duracao_pub * 1000;
    // Both intervals are set even with sponsors switched off; only the waiting timer is armed
    // here, and only when pubOn_ holds.
    Timer_pub.setInterval(pubIntervalMs_);
    Timer_apaga_pub.setInterval(pubDurationMs_);
    if (pubOn_) arm(Timer_pub, pubIntervalMs_);

    ticker_.start(messages, picture_mensagem->width());
    // The clock and tickerMoved_ start from zero together, since a tick moves by the difference
    // between them.
    tickerClock_.start();
    tickerMoved_ = 0;
    Timer_mensagem.start();
    Timer_relogio.start();
}

Form_livetv::Medium Form_livetv::mediumOnShow() const
{
    return scoreboardShown_ ? Medium::None : mode_;
}

// ---------------------------------------------------------------- clock

QString Form_livetv::clockFor(const QTime& t)
{
    return t.toString(QStringLiteral("H:mm"));
}

void Form_livetv::Timer_relogio_Timer()
{
    Label_relogio->setText(clockFor(clockSource ? clockSource() : QTime::currentTime()));
}

void Form_livetv::Label_relogio_Click()
{
    // Through the main screen's ending: never in the middle of a cash-up, exchange or booking.
    if (host_.endProgram) host_.endProgram();
}

// ---------------------------------------------------------------- ticker

void Form_livetv::Timer_mensagem_Timer()
{
    // One pixel per 10 ms of real time: a late tick makes up what it missed, within a bound.
    const qint64 due = tickerClock_.isValid() ? tickerClock_.elapsed() / kTickerMs : tickerMoved_ + 1;
    // With 1200 ms elapsed, 120 pixels are due; if 117 were counted so far, the strip moves 3.
    // After a 2 s hold-up 200 are due but only 50 are moved. An early tick gives 0.
    const int pixels = int(std::clamp<qint64>(due - tickerMoved_, 0, kTickerMaxStep));
    // Takes the full amount due, not the pixels really moved, so what the bound cut off is dropped
    // instead of making the next ticks race.
    tickerMoved_ = due;
    if (pixels == 0) return;
    tickerStep(pixels);
}

void Form_livetv::tickerStep(int pixels)
{
    // The widths come from the strip that draws the text, so the distance moved matches what is
    // seen.
    ticker_.step(pixels, [this](const QString& s) { return picture_mensagem->textWidth(s); });
    picture_mensagem->update();
}

void Form_livetv::setLista_mensagens(const QStringList& entries)
{
    ticker_.setMessages(entries);
}

void Form_livetv::reloadMensagens()
{
    // No problem list is passed, so loadProblems() keeps to what the load itself met.
    setLista_mensagens(readList(List::Mensagens));
}

// ---------------------------------------------------------------- window

void Form_livetv::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Must cover the whole window: with WA_OpaquePaintEvent set, Qt does not clear the area first.
    p.drawImage(rect(), background_);
}

void Form_livetv::closeWithProgram()
{
    // The flag has to come first, because close() delivers the close event before it returns.
    programEnding_ = true;
    close();
}

void Form_livetv::closeEvent(QCloseEvent* e)
{
    // The players' screen lives as long as the program; only the program's end takes it away.
    if (programEnding_) e->accept();
    else e->ignore();
}

} // namespace zozi
