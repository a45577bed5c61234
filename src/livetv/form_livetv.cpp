#include "form_livetv.h"

#include "common/clickable.h"
#include "common/media.h"
#include "common/filereads.h"
#include "common/picturecache.h"
#include "livetv/widgets.h"

#include <QCloseEvent>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QApplication>

namespace zozi {

using namespace livetv;

namespace {

constexpr int kPictureStepMs = 5000;   // one picture every 5 seconds
constexpr int kFadeMs = 1000;          // the cross-fade's length
constexpr int kFadeTickMs = 15;
constexpr int kNextVideoMs = 100;      // from a video's end to the next one
constexpr int kStallMs = 10000;        // a video without a new picture for this long is skipped
constexpr int kRetryRoundMs = 60000;   // after every video failed, the list is tried again
constexpr int kTickerMs = 10;          // the ticker: one pixel per 10 ms
constexpr int kTickerMaxStep = 50;     // pixels made up at most after a late tick

const char* const kLcdFace = "DSEG7 Classic";
const char* const kLcdTextFace = "DSEG14 Classic";
const char* const kTitleFace = "DejaVu Sans";

// The banners' one thread, for every live screen: each thread that draws text keeps fonts of
// its own, so one is kept rather than many.
ReadPool* bannerPool()
{
    static ReadPool* pool = new ReadPool(1, -1);
    return pool;
}

// The slides' one loader thread: pictures come one at a time, and one thread keeps one heap.
// Never waited for, by the screen's end neither: a slide on a share that does not answer
// reports to a QPointer that finds nobody.
ReadPool& slideLoader()
{
    static ReadPool* pool = new ReadPool(1, kPictureStepMs * 3);
    return *pool;
}

void place(QWidget* w, int x, int y, int width, int height, const char* name)
{
    w->setGeometry(x, y, width, height);
    w->setObjectName(QString::fromLatin1(name));
}

// 0 means the timer never fires.
void arm(QTimer& t, int ms)
{
    t.setInterval(std::max(0, ms));
    if (ms > 0) t.start();
    else t.stop();
}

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

QFont face(const char* family, int pixels, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

Form_livetv::Form_livetv(LiveHost host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), host_(std::move(host)),
      makePlayer_([] { return makeMediaPlayback(); })
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Form2"));
    setFixedSize(kWidth, kHeight);
    buildControls();

    Timer_roda_bilhares.setInterval(5000);
    Timer_relogio.setInterval(1000);
    Timer_mensagem.setInterval(kTickerMs);
    Timer_mensagem.setTimerType(Qt::PreciseTimer);
    timer_imagens.setInterval(kPictureStepMs);
    timer_imagens.setSingleShot(true);
    Timer_videos.setInterval(kNextVideoMs);
    Timer_videos.setSingleShot(true);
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
        onVideoFailed(checking_ ? QStringLiteral("its file not found within 10 s") : QStringLiteral("no picture for 10 s"));
    });
    setFileCheck(std::make_unique<FileCheck>());
    connect(&retryTimer_, &QTimer::timeout, this, &Form_livetv::retryFailedVideos);
    connect(&PictureCache::instance(), &PictureCache::ready, this, &Form_livetv::sponsorDecoded);
}

Form_livetv::~Form_livetv()
{
    // The player's signals must not reach a half-destroyed screen.
    if (player_) player_->disconnect(this);
}

void Form_livetv::buildControls()
{
    // One backdrop for every live screen, opaque, so that it is drawn as a plain copy.
    static const QImage backdrop =
        media::drawBuiltin(media::Builtin::LiveBackground).convertToFormat(QImage::Format_RGB32);
    background_ = backdrop;
    setAttribute(Qt::WA_OpaquePaintEvent);

    Label_titulo = label(this, QStringLiteral("Salao de jogos"), {}, QColor(255, 226, 120), Qt::AlignLeft | Qt::AlignVCenter);
    place(Label_titulo, 56, 76, 577, 65, "Label_titulo");
    Label_titulo->setFont(fittedFont(QString::fromLatin1(kTitleFace), 64, true, Label_titulo->text(), Label_titulo->size()));

    Label_relogio = label(this, QStringLiteral("00:00"), {}, QColor(120, 255, 160), Qt::AlignRight | Qt::AlignVCenter);
    place(Label_relogio, 1139, 9, 121, 43, "Label_relogio");
    Label_relogio->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    Label_relogio->setFont(fittedFont(QString::fromLatin1(kLcdFace), 40, true, QStringLiteral("88:88"), Label_relogio->size()));
    zozi::onClick(Label_relogio, [this] { Label_relogio_Click(); });

    static const int ballTops[4] = {45, 191, 337, 483};
    static const int valueTops[4] = {83, 229, 375, 521};
    for (int k = 0; k < 4; ++k) {
        auto* b = new BallSlot(this);
        place(b, 689, ballTops[k], 563, 140, QStringLiteral("bola%1").arg(k + 1).toLatin1().constData());
        b->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        TableShown design;
        design.table = k + 1;
        design.free = false;
        b->setPixmap(ballBanner(design));
        bola_[std::size_t(k)] = b;
    }
    for (int k = 0; k < 4; ++k) {
        QLabel* v = label(this, QStringLiteral("1,00"), {}, QColor(255, 244, 200), Qt::AlignCenter);
        place(v, 853, valueTops[k], 244, 65, QStringLiteral("valor%1").arg(k + 1).toLatin1().constData());
        v->setFont(fittedFont(QString::fromLatin1(kLcdTextFace), 67, true, v->text(), v->size()));
        valor_[std::size_t(k)] = v;
    }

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
    loaded_ = true;
    modoVideo_ = false;
    rotation_.reset();
    prepareNextBanners(tablesShown());

    config_ = readConfig(&problems_);
    arm(Timer_roda_bilhares, config_.tempoRotacaoMs);

    videos_ = readList(List::Videos, &problems_);
    imagens_ = readList(List::Imagens, &problems_);
    publicidade_ = readList(List::Publicidade, &problems_);
    for (const QString& path : publicidade_) sponsorPicture(path);
    pubIndex_ = publicidade_.isEmpty() ? -1 : 0;
    const QStringList messages = readList(List::Mensagens, &problems_);

    if (config_.Visualizacao == QLatin1String(kModoVideos)) startVideoMode();
    else if (config_.Visualizacao == QLatin1String(kModoImagens)) startPictureMode();
    else if (config_.Visualizacao == QLatin1String(kModoTv)) startTvMode();
    else mode_ = Medium::None;

    pubOn_ = config_.pub_activo;
    pubIntervalMs_ = config_.tempo_pub * 60000;
    pubDurationMs_ = config_.duracao_pub * 1000;
    Timer_pub.setInterval(pubIntervalMs_);
    Timer_apaga_pub.setInterval(pubDurationMs_);
    if (pubOn_) arm(Timer_pub, pubIntervalMs_);

    ticker_.start(messages, picture_mensagem->width());
    tickerClock_.start();
    tickerMoved_ = 0;
    Timer_mensagem.start();
    Timer_relogio.start();
}

QString Form_livetv::picturePath(const QString& entry) const
{
    // A full path is opened as stored; anything else lies in the program's folder.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (entry.startsWith(QLatin1Char('\\')) || entry.startsWith(QLatin1Char('/')) || drive.match(entry).hasMatch())
        return entry;
    QString rel = entry;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::current().filePath(rel);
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

// ---------------------------------------------------------------- table rotation

void Form_livetv::Timer_roda_bilhares_Timer()
{
    const int n = tablesShown();
    const std::array<int, 4> shown = rotation_.step(n);
    for (int k = 0; k < 4; ++k) {
        const int i = shown[std::size_t(k)];
        if (i < 0) continue;
        showSlot(k, tableShown(i, host_.valorAPagar ? host_.valorAPagar(i) : QString()));
    }
    prepareNextBanners(n);
}

int Form_livetv::tablesShown() const
{
    return std::clamp(host_.tableCount ? host_.tableCount() : 0, 0, kMaxTablesShown);
}

void Form_livetv::prepareNextBanners(int n)
{
    // The table the next step brings in is drawn now, in its state now, off the screen thread:
    // a banner takes milliseconds to draw, the step then only shows it (one whose table changed
    // state meanwhile is drawn by the step).
    Rotation next = rotation_;
    ballsAhead_.clear();
    for (int i : next.step(n)) {
        if (i < 0 || std::find(slotTable_.begin(), slotTable_.end(), i + 1) != slotTable_.end()) continue;
        const TableShown t = tableShown(i, host_.valorAPagar ? host_.valorAPagar(i) : QString());
        ballsAhead_ << t.table * 2 + (t.free ? 1 : 0);
    }
    // Only the banners on show and those drawn ahead are kept: those of every table in both
    // states would hold some 30 MB.
    for (auto it = ballCache_.begin(); it != ballCache_.end();) it = keepBanner(it.key()) ? std::next(it) : ballCache_.erase(it);
    for (int key : std::as_const(ballsAhead_)) {
        if (ballCache_.contains(key)) continue;
        TableShown t;
        t.table = key / 2;
        t.free = key % 2 != 0;
        readBanner(t);
    }
}

bool Form_livetv::keepBanner(int key) const
{
    for (int k = 0; k < 4; ++k)
        if (key == slotTable_[std::size_t(k)] * 2 + (slotFree_[std::size_t(k)] ? 1 : 0)) return true;
    return ballsAhead_.contains(key);
}

void Form_livetv::showSlot(int k, const TableShown& t)
{
    QLabel* v = valor_[std::size_t(k)];
    if (v->text() != t.text) {
        v->setText(t.text);
        v->setFont(fittedFont(QString::fromLatin1(kLcdTextFace), 67, true, t.text, v->size()));
    }
    const bool changed = slotTable_[std::size_t(k)] != t.table || slotFree_[std::size_t(k)] != t.free;
    slotTable_[std::size_t(k)] = t.table;
    slotFree_[std::size_t(k)] = t.free;
    slotBall_[std::size_t(k)] = t.ballPicture();
    if (!changed) return;
    const int key = t.table * 2 + (t.free ? 1 : 0);
    if (auto it = ballCache_.constFind(key); it != ballCache_.constEnd()) {
        bola_[std::size_t(k)]->setPixmap(it.value());
        return;
    }
    // Not drawn ahead (the first step, a table whose state changed): drawn here, so that the
    // slot never shows another table's banner.
    bola_[std::size_t(k)]->setPixmap(ballBanner(t));
    if (ballFile(t).isEmpty()) {
        ballCache_.insert(key, bola_[std::size_t(k)]->pixmap());
        return;
    }
    // The hall's own picture is read off the screen thread; the drawn banner stands in.
    readBanner(t);
}

void Form_livetv::readBanner(const TableShown& t)
{
    const int key = t.table * 2 + (t.free ? 1 : 0);
    if (bannersReading_.contains(key)) return;
    bannersReading_.insert(key);
    QPointer<Form_livetv> self(this);
    bannerPool()->start([self, key, t, file = ballFile(t)] {
        QImage img = file.isEmpty() ? QImage() : decodePicture(file, kBannerBox, Fit::Corner);
        // No picture of the hall's own (or one that does not read): the banner drawn in code.
        if (img.isNull()) img = media::drawTableBall(t.table, t.free);
        QMetaObject::invokeMethod(
            qApp, [self, key, img = std::move(img)] {
                if (self) self->bannerRead(key, img);
            },
            Qt::QueuedConnection);
    });
}

void Form_livetv::bannerRead(int key, const QImage& img)
{
    bannersReading_.remove(key);
    if (img.isNull() || !keepBanner(key)) return;
    const QPixmap banner = QPixmap::fromImage(img);
    ballCache_.insert(key, banner);
    for (int k = 0; k < 4; ++k)
        if (key == slotTable_[std::size_t(k)] * 2 + (slotFree_[std::size_t(k)] ? 1 : 0)) bola_[std::size_t(k)]->setPixmap(banner);
}

QString Form_livetv::slotText(int slot) const
{
    return valor_[std::size_t(std::clamp(slot, 1, 4) - 1)]->text();
}

int Form_livetv::slotBall(int slot) const
{
    return slotBall_[std::size_t(std::clamp(slot, 1, 4) - 1)];
}

int Form_livetv::slotTable(int slot) const
{
    return slotTable_[std::size_t(std::clamp(slot, 1, 4) - 1)];
}

bool Form_livetv::slotFree(int slot) const
{
    return slotFree_[std::size_t(std::clamp(slot, 1, 4) - 1)];
}

// ---------------------------------------------------------------- ticker

void Form_livetv::Timer_mensagem_Timer()
{
    // One pixel per 10 ms of real time: a late tick makes up what it missed, within a bound.
    const qint64 due = tickerClock_.isValid() ? tickerClock_.elapsed() / kTickerMs : tickerMoved_ + 1;
    const int pixels = int(std::clamp<qint64>(due - tickerMoved_, 0, kTickerMaxStep));
    tickerMoved_ = due;
    if (pixels == 0) return;
    tickerStep(pixels);
}

void Form_livetv::tickerStep(int pixels)
{
    ticker_.step(pixels, [this](const QString& s) { return picture_mensagem->textWidth(s); });
    picture_mensagem->update();
}

void Form_livetv::setLista_mensagens(const QStringList& entries)
{
    ticker_.setMessages(entries);
}

void Form_livetv::reloadMensagens()
{
    setLista_mensagens(readList(List::Mensagens));
}

// ---------------------------------------------------------------- slideshow

void Form_livetv::startPictureMode()
{
    mode_ = Medium::Pictures;
    picDisplay->setGeometry(mediaArea());
    picDisplay->setImage({});
    picDisplay->show();
    // The first picture straight in, without a fade; it must differ from index 0. It is read
    // like every other, off the screen thread: the box stays black until it is there.
    if (pick_.sorteia_indice(int(imagens_.size()), picCurrent_, picLast_, true) >= 0) loadPicture(picCurrent_, true);
    arm(timer_imagens, kPictureStepMs);
}

void Form_livetv::timer_imagens_Timer()
{
    timer_imagens.stop();
    if (loadPending_ || fade_.running()) return;
    const int count = int(imagens_.size());
    if (pick_.sorteia_indice(count, picCurrent_, picLast_, true) < 0 ||
        (count == 1 && imagens_.at(0) == picShownEntry_ && !picDisplay->image().isNull())) {
        // Nothing to change to: wait for the next step (a new list may come meanwhile).
        arm(timer_imagens, kPictureStepMs);
        return;
    }
    loadPicture(picCurrent_, false);
}

void Form_livetv::loadPicture(int index, bool straightIn)
{
    // Decoding and stretching a big picture takes seconds: it is done in a pool thread, at
    // the box's size, and the picture goes in (or the fade starts) when it is there.
    const QString path = picturePath(imagens_.at(index));
    fadeEntry_ = imagens_.at(index);
    straightIn_ = straightIn;
    const quint64 ticket = ++loadTicket_;
    loadPending_ = true;
    const QSize box = picDisplay->size();
    QPointer<Form_livetv> self(this);
    slideLoader().start([self, path, index, ticket, box] {
        bool ok = false;
        QImage img = carrega_imagem(path, box, &ok);
        QMetaObject::invokeMethod(
            qApp, [self, path, index, ticket, ok, img = std::move(img)] {
                if (self) self->pictureLoaded(ticket, index, path, ok, img);
            },
            Qt::QueuedConnection);
    });
}

void Form_livetv::pictureBoxResized()
{
    // The picture on show again at the new size, read off the screen thread like any other.
    const QImage& shown = picDisplay->image();
    if (shown.isNull() || shown.size() == picDisplay->size() || loadPending_ || fade_.running()) return;
    const int index = int(imagens_.indexOf(picShownEntry_));
    if (index < 0) return;
    timer_imagens.stop();
    loadPicture(index, true);
}

void Form_livetv::pictureLoaded(quint64 ticket, int index, const QString& path, bool ok, const QImage& picture)
{
    if (ticket != loadTicket_ || !loadPending_) return;
    loadPending_ = false;
    if (!ok) qCWarning(lcLiveTv).noquote() << "picture not loaded, fading to black:" << path;
    fadeNext_ = picture;
    fadeIndex_ = index;
    const bool underScoreboard = scoreboardShown_ && interrupted_ && modo_anterior_ == 0;
    if (straightIn_ || underScoreboard) {
        // No fade; under the scoreboard no next step either until the slideshow is given back.
        fade_.finish(fadeNext_);
        picDisplay->setImage(fadeNext_);
        picShownIndex_ = index;
        picShownEntry_ = fadeEntry_;
        if (!underScoreboard) arm(timer_imagens, kPictureStepMs);
        emit pictureShown(index);
        return;
    }
    QImage shown = picDisplay->image();
    if (shown.isNull()) {
        shown = QImage(picDisplay->size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
    }
    fade_.begin(shown, fadeNext_);
    fadeClock_.start();
    fadeTimer_.start();
}

void Form_livetv::fadeTick()
{
    // The blends due by now, so the fade takes about a second whatever the tick rate.
    const int due = int(std::min<qint64>(CrossFade::kSteps, fadeClock_.elapsed() * CrossFade::kSteps / kFadeMs + 1));
    // The box lets go of the last blend first, so that the next ones are drawn in place
    // rather than on a fresh copy.
    picDisplay->setImage({});
    const bool done = fade_.advance(std::max(1, due - fade_.nextAlpha()));
    picDisplay->setImage(fade_.image());
    if (done) onFadeFinished();
}

void Form_livetv::finishFadeNow()
{
    if (!fade_.running()) return;
    fade_.finish(fadeNext_);
    onFadeFinished();
}

void Form_livetv::onFadeFinished()
{
    fadeTimer_.stop();
    fade_.finish(fadeNext_);
    picDisplay->setImage(fadeNext_);
    picShownIndex_ = fadeIndex_;
    picShownEntry_ = fadeEntry_;
    if (!scoreboardShown_ || !interrupted_ || modo_anterior_ != 0) arm(timer_imagens, kPictureStepMs);
    emit pictureShown(fadeIndex_);
}

bool Form_livetv::crossFadeRunning() const
{
    return loadPending_ || fade_.running();
}

QImage Form_livetv::displayedPicture() const
{
    return picDisplay->image();
}

void Form_livetv::setLista_imagens(const QStringList& entries)
{
    imagens_ = entries;
    // The next pick differs from the picture on show, wherever it stands in the new list.
    if (picShownEntry_.isEmpty()) return;
    picLast_ = int(imagens_.indexOf(picShownEntry_));
    picShownIndex_ = picLast_;
}

void Form_livetv::reloadImagens()
{
    setLista_imagens(readList(List::Imagens));
}

// ---------------------------------------------------------------- videos and TV

void Form_livetv::ensurePlayer()
{
    if (player_) return;
    player_ = makePlayer_ ? makePlayer_() : nullptr;
    if (!player_) return;
    // Only a picture keeps the watchdog quiet: a clock that moves on over black (sound only,
    // or frames that never come) is a stall for the players.
    connect(player_.get(), &Playback::frameReady, this, [this](const QImage& f) {
        if (!playing_) return;
        player_videos->setFrame(f);
        stallTimer_.start();
    });
    connect(player_.get(), &Playback::ended, this, [this] {
        if (playing_) onVideoEnded();
    });
    connect(player_.get(), &Playback::failed, this, [this](const QString& why) {
        if (playing_) onVideoFailed(why);
    });
    connect(player_.get(), &Playback::playerLost, this, [this](const QString& why) {
        ++losses_;
        const QString item = !playing_ ? QString()
                             : mode_ == Medium::Tv ? tvAddress_
                             : vidCurrent_ >= 0 && vidCurrent_ < videos_.size() ? videos_.at(vidCurrent_) : QString();
        if (playing_) onPlayerLost(why);
        if (losses_ == 1) emit playerTrouble(item);
    });
    connect(player_.get(), &Playback::playerUnavailable, this, [this](const QString& why) {
        qCWarning(lcLiveTv).noquote() << "no video player:" << why;
        if (!unavailableTold_) emit playerUnavailable(why);
        unavailableTold_ = true;
        if (playing_) onPlayerUnavailable();
    });
    connect(player_.get(), &Playback::unplayable, this, [this](const QString& why) {
        if (!playing_) return;
        const QString item = currentItem();
        if (!item.isEmpty() && !setAside_.contains(item)) {
            setAside_.insert(item);
            qCWarning(lcLiveTv).noquote() << "set aside for this run," << why << ':' << item;
            emit itemSetAside(item);
        }
        player_videos->clearFrame();
        if (mode_ != Medium::Tv) {
            onVideoFailed(why);
            return;
        }
        // Not tried again in this run, as a channel that brought the player down.
        playing_ = false;
        stallTimer_.stop();
        player_->close();
        player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
    });
}

void Form_livetv::setFileCheck(std::unique_ptr<livetv::FileCheck> check)
{
    files_ = std::move(check);
    connect(files_.get(), &FileCheck::answered, this, &Form_livetv::onFileChecked);
}

void Form_livetv::onFileChecked(quint64 ticket, bool there)
{
    // The medium changed, stopped or gave up meanwhile.
    if (ticket != checkTicket_ || !checking_ || !playing_) return;
    checking_ = false;
    if (mode_ == Medium::Tv) {
        if (there) {
            startTv(checkedUrl_);
            return;
        }
        playing_ = false;
        stallTimer_.stop();
        player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
        return;
    }
    if (currentItem() != checkedEntry_) {
        // The list was refilled meanwhile: its entry now.
        playCurrentVideo();
        return;
    }
    if (!there) {
        onVideoFailed(QStringLiteral("missing file"));
        return;
    }
    startVideo(checkedEntry_, checkedUrl_);
}

QString Form_livetv::currentItem() const
{
    if (mode_ == Medium::Tv) return tvAddress_;
    return vidCurrent_ >= 0 && vidCurrent_ < videos_.size() ? videos_.at(vidCurrent_) : QString();
}

void Form_livetv::onPlayerUnavailable()
{
    // No item is to blame: the list stays as it is and is tried again in a minute.
    playing_ = false;
    stallTimer_.stop();
    player_videos->clearFrame();
    if (mode_ == Medium::Tv) player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
    retryTimer_.start();
}

void Form_livetv::startVideoMode()
{
    mode_ = Medium::Videos;
    modoVideo_ = true;
    player_videos->setGeometry(mediaArea());
    player_videos->show();
    ensurePlayer();
    // The first video may be any of them.
    pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, false);
    playCurrentVideo();
}

void Form_livetv::playCurrentVideo()
{
    stallTimer_.stop();
    ++checkTicket_;
    checking_ = false;
    if (!player_) return;
    if (vidCurrent_ < 0 || vidCurrent_ >= videos_.size()) {
        // A refilled list may be shorter than the index: draw again within it.
        if (pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, false) < 0) {
            playing_ = false;
            player_->close();
            player_videos->clearFrame();
            return;
        }
    }
    const QString entry = videos_.at(vidCurrent_);
    const QUrl url = sourceFor(entry);
    if (setAside_.contains(entry)) {
        playing_ = true;
        onVideoFailed(QStringLiteral("set aside for this run"));
        return;
    }
    playing_ = true;
    // The watchdog also bounds a file system that does not answer.
    stallTimer_.start();
    if (askForFile(entry, url)) return;
    startVideo(entry, url);
}

bool Form_livetv::askForFile(const QString& entry, const QUrl& url)
{
    if (!url.isLocalFile()) return false;
    checking_ = true;
    checkedEntry_ = entry;
    checkedUrl_ = url;
    files_->ask(checkTicket_, url.toLocalFile());
    return true;
}

void Form_livetv::startVideo(const QString& entry, const QUrl& url)
{
    player_->play(url);
    stallTimer_.start();
    emit videoStarted(entry);
}

void Form_livetv::onVideoEnded()
{
    playing_ = false;
    checking_ = false;
    stallTimer_.stop();
    if (mode_ == Medium::Tv) {
        Timer_videos.start();
        return;
    }
    failures_.reset();
    pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, true);
    Timer_videos.start();
}

void Form_livetv::onVideoFailed(const QString& why)
{
    playing_ = false;
    checking_ = false;
    stallTimer_.stop();
    if (mode_ == Medium::Tv) {
        qCWarning(lcLiveTv).noquote() << "TV channel not playing:" << tvAddress_ << why;
        if (player_) player_->close();
        player_videos->clearFrame();
        player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
        retryTimer_.start();
        return;
    }
    const QString entry = vidCurrent_ >= 0 && vidCurrent_ < videos_.size() ? videos_.at(vidCurrent_) : QString();
    qCWarning(lcLiveTv).noquote() << "video skipped:" << entry << why;
    if (vidCurrent_ >= 0 && vidCurrent_ < videos_.size()) failures_.note(vidCurrent_);
    QList<int> others;
    for (int i = 0; i < videos_.size(); ++i)
        if (!failures_.has(i)) others << i;
    if (others.isEmpty()) {
        // A whole round failed: one bad file never stops the chain, but a bad list is not
        // hammered either.
        qCWarning(lcLiveTv) << "no video of the list plays; trying again in a minute";
        if (player_) player_->close();
        player_videos->clearFrame();
        retryTimer_.start();
        return;
    }
    vidCurrent_ = vidLast_ = pick_.among(others);
    Timer_videos.start();
}

void Form_livetv::onPlayerLost(const QString& why)
{
    const bool tv = mode_ == Medium::Tv;
    const QString item = tv ? tvAddress_ : vidCurrent_ >= 0 && vidCurrent_ < videos_.size() ? videos_.at(vidCurrent_) : QString();
    if (!item.isEmpty() && ++lossesByItem_[item] >= 2 && !setAside_.contains(item)) {
        setAside_.insert(item);
        qCWarning(lcLiveTv).noquote() << "set aside for this run, it brought the player down twice:" << item;
        emit itemSetAside(item);
    }
    player_videos->clearFrame();
    if (!tv) {
        onVideoFailed(why);
        return;
    }
    playing_ = false;
    stallTimer_.stop();
    qCWarning(lcLiveTv).noquote() << "TV channel lost its player:" << tvAddress_ << why;
    // Again once the player is back (it waits its pause), unless the channel is set aside.
    if (setAside_.contains(item)) player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
    else Timer_videos.start();
}

void Form_livetv::retryFailedVideos()
{
    if (scoreboardShown_ && interrupted_) return; // the give-back starts it again
    failures_.reset();
    if (mode_ == Medium::Tv) {
        playTv();
        return;
    }
    if (mode_ != Medium::Videos) return;
    pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, false);
    playCurrentVideo();
}

void Form_livetv::Timer_videos_Timer()
{
    Timer_videos.stop();
    if (mode_ == Medium::Tv) playTv();
    else if (mode_ == Medium::Videos) playCurrentVideo();
}

QString Form_livetv::currentVideoSource() const
{
    return player_ ? player_->source().toString() : QString();
}

bool Form_livetv::videoVisible() const
{
    return player_videos->isVisibleTo(this);
}

QWidget* Form_livetv::videoSurface() const
{
    return player_videos;
}

void Form_livetv::setLista_videos(const QStringList& entries)
{
    videos_ = entries;
    failures_.reset();
    // A list that was empty (or all failing) starts playing at once.
    if (mode_ == Medium::Videos && !playing_ && !Timer_videos.isActive() && !(scoreboardShown_ && interrupted_)) {
        retryTimer_.stop();
        pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, false);
        playCurrentVideo();
    }
}

void Form_livetv::reloadVideos()
{
    setLista_videos(readList(List::Videos));
}

QString Form_livetv::tvNoticeDetail() const
{
    return config_.canal_tv.isEmpty() ? tvAddress_ : config_.canal_tv;
}

void Form_livetv::startTvMode()
{
    mode_ = Medium::Tv;
    player_videos->setGeometry(43, 179, 600, 453);
    player_videos->show();
    tvAddress_ = livetv::tvAddress(config_, &problems_);
    playTv();
}

void Form_livetv::playTv()
{
    ++checkTicket_;
    checking_ = false;
    if (!tvAddressWellFormed(tvAddress_) || setAside_.contains(tvAddress_)) {
        // No browser plug-in and no downloaded code: an address the media backend cannot
        // take gets the notice instead.
        player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
        return;
    }
    ensurePlayer();
    if (!player_) return;
    playing_ = true;
    stallTimer_.start();
    const QUrl url = sourceFor(tvAddress_);
    if (askForFile(tvAddress_, url)) return;
    startTv(url);
}

void Form_livetv::startTv(const QUrl& url)
{
    player_videos->setNotice({});
    player_->play(url);
    stallTimer_.start();
    emit videoStarted(tvAddress_);
}

bool Form_livetv::tvPlaceholderShown() const
{
    return !player_videos->notice().isEmpty();
}

// ---------------------------------------------------------------- sponsors

void Form_livetv::Timer_pub_Timer()
{
    if (publicidade_.isEmpty() || !pubWaiting_.isEmpty()) return; // nothing to show, or one on its way
    if (pubIndex_ < 0 || pubIndex_ >= publicidade_.size()) pubIndex_ = 0;
    const QString path = publicidade_.at(pubIndex_);
    pubIndex_ = (pubIndex_ + 1) % int(publicidade_.size());
    // Decoded once, off the screen thread, again only when the file changes; a picture not
    // decoded yet shows as soon as it is.
    const QImage img = sponsorPicture(path);
    if (!PictureCache::instance().known(path, Picture_pub->size(), Fit::Corner)) {
        pubWaiting_ = path;
        Timer_pub.stop();
        return;
    }
    showSponsor(path, img);
}

void Form_livetv::sponsorDecoded(const QString& path)
{
    if (path != pubWaiting_) return;
    pubWaiting_.clear();
    if (sponsorShown()) return;
    const QImage img = sponsorPicture(path);
    showSponsor(path, img);
    if (!sponsorShown() && pubOn_) arm(Timer_pub, pubIntervalMs_);
}

QImage Form_livetv::sponsorPicture(const QString& path) const
{
    // Only the box's worth is decoded and kept: the picture shows at its own scale from the
    // box's top-left corner, and what lies beyond is never seen.
    return PictureCache::instance().get(path, Picture_pub->size(), Fit::Corner);
}

void Form_livetv::showSponsor(const QString& path, const QImage& img)
{
    if (img.isNull()) {
        // An unreadable picture loses its turn; the next one comes after the interval.
        qCWarning(lcLiveTv).noquote() << "sponsor picture not loaded:" << path;
        return;
    }
    if (modoVideo_) player_videos->hide();
    Picture_pub->setPixmap(QPixmap::fromImage(img));
    Picture_pub->show();
    Picture_pub->raise();
    if (scoreboardShown_) board_.wallpaper_comp->raise();
    pubShownPath_ = path;
    arm(Timer_apaga_pub, pubDurationMs_);
    Timer_pub.stop();
}

void Form_livetv::Timer_apaga_pub_Timer()
{
    if (modoVideo_) player_videos->show();
    if (scoreboardShown_) board_.wallpaper_comp->raise();
    Picture_pub->hide();
    Picture_pub->clear();
    pubShownPath_.clear();
    Timer_apaga_pub.stop();
    // Switched off meanwhile: the turns stay off.
    if (pubOn_) arm(Timer_pub, pubIntervalMs_);
}

bool Form_livetv::sponsorShown() const
{
    return Picture_pub->isVisibleTo(this);
}

void Form_livetv::setSponsorsEnabled(bool on)
{
    pubOn_ = on;
    if (!on) {
        Timer_pub.stop();
        pubWaiting_.clear();
    } else if (!sponsorShown()) {
        arm(Timer_pub, pubIntervalMs_);
    }
}

bool Form_livetv::setSponsorIntervalMinutes(int minutes)
{
    if (!kTempoPubMin.contains(minutes)) return false;
    pubIntervalMs_ = minutes * 60000;
    Timer_pub.setInterval(pubIntervalMs_);
    if (pubOn_ && !sponsorShown()) arm(Timer_pub, pubIntervalMs_);
    return true;
}

bool Form_livetv::setSponsorDurationSeconds(int seconds)
{
    if (!kDuracaoPubS.contains(seconds)) return false;
    pubDurationMs_ = seconds * 1000;
    Timer_apaga_pub.setInterval(pubDurationMs_);
    if (sponsorShown()) arm(Timer_apaga_pub, pubDurationMs_);
    return true;
}

void Form_livetv::reloadSponsorSettings()
{
    const LiveConfig c = readConfig();
    setSponsorIntervalMinutes(c.tempo_pub);
    setSponsorDurationSeconds(c.duracao_pub);
    setSponsorsEnabled(c.pub_activo);
}

void Form_livetv::setLista_publicidade(const QStringList& entries)
{
    publicidade_ = entries;
    pubWaiting_.clear();
    // Decoded ahead of their turns.
    for (const QString& path : publicidade_) sponsorPicture(path);
    pubIndex_ = publicidade_.isEmpty() ? -1 : 0;
}

void Form_livetv::reloadPublicidade()
{
    setLista_publicidade(readList(List::Publicidade));
}

// ---------------------------------------------------------------- scoreboard takeover

void Form_livetv::mostra_competicao()
{
    if (scoreboardShown_) return;
    scoreboardShown_ = true;
    board_.wallpaper_comp->show();
    board_.wallpaper_comp->raise();
    switch (mode_) {
    case Medium::Pictures:
        finishFadeNow();
        picDisplay->hide();
        timer_imagens.stop();
        modo_anterior_ = 0;
        interrupted_ = true;
        break;
    case Medium::Videos:
        url_video_anterior_ = currentVideoSource();
        playing_ = false;
        if (player_) player_->close();
        Timer_videos.stop();
        stallTimer_.stop();
        retryTimer_.stop();
        modo_anterior_ = 1;
        interrupted_ = true;
        break;
    case Medium::Tv:
        // Hidden, not stopped.
        player_videos->hide();
        modo_anterior_ = 2;
        interrupted_ = true;
        break;
    case Medium::None:
        break;
    }
}

void Form_livetv::repoe_visualizacao()
{
    if (!scoreboardShown_) return;
    scoreboardShown_ = false;
    board_.wallpaper_comp->hide();
    if (!interrupted_) return;
    interrupted_ = false;
    switch (modo_anterior_) {
    case 0:
        picDisplay->show();
        arm(timer_imagens, kPictureStepMs);
        break;
    case 1:
        // The playlist's current entry starts again, silent.
        Timer_videos.start();
        break;
    case 2:
        player_videos->show();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- window

void Form_livetv::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), background_);
}

void Form_livetv::closeWithProgram()
{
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
