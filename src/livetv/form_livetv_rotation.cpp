// The live screen's four table slots: the rotation, each slot's amount and ball banner.
#include "form_livetv.h"
#include "form_livetv_parts.h"

#include "common/filereads.h"
#include "common/media.h"
#include "common/picturecache.h"
#include "livetv/widgets.h"

#include <QApplication>
#include <QPointer>

namespace zozi {

using namespace livetv;
using namespace livetv::screen;

namespace {

// The banners' one thread, for every live screen: each thread that draws text keeps fonts of
// its own, so one is kept rather than many.
ReadPool* bannerPool()
{
    static ReadPool* pool = new ReadPool(1, -1);
    return pool;
}

} // namespace

// ---------------------------------------------------------------- table rotation

void Form_livetv::Timer_roda_bilhares_Timer()
{
    const int n = tablesShown();
    showWindow(rotation_.step(n));
    prepareNextBanners(n);
}

void Form_livetv::showWindow(const std::array<int, 4>& shown)
{
    for (int k = 0; k < 4; ++k) {
        const int i = shown[std::size_t(k)];
        // A slot below the last table shows the table of its place, whose tile is inactive: free,
        // as that tile shows no amount.
        showSlot(k, i < 0 ? tableShown(k, QString()) : tableShown(i, host_.valorAPagar ? host_.valorAPagar(i) : QString()));
    }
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

} // namespace zozi
