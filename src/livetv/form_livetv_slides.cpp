// The live screen's picture slideshow: a picture read off the screen thread, then a cross-fade.
#include "form_livetv.h"
#include "form_livetv_parts.h"

#include "common/filereads.h"
#include "common/picturecache.h"
#include "livetv/widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace zozi {

using namespace livetv;
using namespace livetv::screen;

namespace {

constexpr int kFadeMs = 1000;          // the cross-fade's length

// The slides' one loader thread: pictures come one at a time, and one thread keeps one heap.
// Never waited for, by the screen's end neither: a slide on a share that does not answer
// reports to a QPointer that finds nobody.
ReadPool& slideLoader()
{
    static ReadPool* pool = new ReadPool(1, kPictureStepMs * 3);
    return *pool;
}

// One slide's read, as its watch on the screen thread sees it.
struct SlideRead {
    std::atomic<qint64> startedMs{-1}; // -1: still waiting for the loader thread
    std::atomic<bool> answered{false};
};

// Whether the file gives its first bytes: a share that does not answer holds here.
void answers(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) file.read(1);
}

// Calls passOver once the read has run boundMs without an answer. The time spent waiting for
// the loader thread does not count: a slide behind a hung one has its own bound.
void watchSlide(QObject* context, std::shared_ptr<SlideRead> read, int boundMs, std::function<void()> passOver, int inMs = -1)
{
    QTimer::singleShot(inMs < 0 ? boundMs : inMs, context, [context, read, boundMs, passOver = std::move(passOver)] {
        if (read->answered) return;
        const qint64 started = read->startedMs;
        const qint64 ran = started < 0 ? 0 : readClockMs() - started;
        if (ran < boundMs) {
            watchSlide(context, read, boundMs, passOver, int(boundMs - ran));
            return;
        }
        passOver();
    });
}

} // namespace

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
    auto read = std::make_shared<SlideRead>();
    slideLoader().start(
        path,
        [self, path, index, ticket, box, read] {
            read->startedMs = readClockMs();
            answers(path);
            read->answered = true;
            bool ok = false;
            QImage img = carrega_imagem(path, box, &ok);
            QMetaObject::invokeMethod(
                qApp, [self, path, index, ticket, ok, img = std::move(img)] {
                    if (self) self->pictureLoaded(ticket, index, path, ok, img);
                },
                Qt::QueuedConnection);
        },
        // A slide still unanswered from an earlier turn is not read again: its bound passes as
        // for any slide that does not answer.
        [read] { read->startedMs = readClockMs(); });
    // A slide on a share that does not answer counts as missing for now and the show goes on
    // (the file reads say once in the log that it does not answer); its answer, if it ever
    // comes, finds another ticket and is dropped.
    watchSlide(this, read, fileCheckBound(), [this, ticket] {
        if (ticket != loadTicket_ || !loadPending_) return;
        loadPending_ = false;
        if (scoreboardShown_ && interrupted_ && modo_anterior_ == 0) return; // the show waits for the scoreboard
        timer_imagens_Timer();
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

} // namespace zozi
