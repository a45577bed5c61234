#include "widgets.h"

#include <QFontMetrics>
#include <algorithm>
#include <QPainter>

#include "livetv/slideshow.h"

#include <QCoreApplication>
#include <QPointer>

namespace zozi::livetv {

void showPictureSoon(QLabel* label, const QString& path)
{
    const qulonglong ticket = label->property("pictureTicket").toULongLong() + 1;
    label->setProperty("pictureTicket", ticket);
    label->clear();
    if (path.isEmpty()) return;
    QPointer<QLabel> target(label);
    const QSize size = label->size().expandedTo(QSize(1, 1));
    // Never on Qt's own pool: the application waits for that one as it goes. A file whose
    // earlier read still hangs leaves the box empty.
    startPictureRead(path, [target, path, size, ticket] {
        bool ok = false;
        QImage img = carrega_imagem(path, size, &ok);
        if (!ok) return;
        QMetaObject::invokeMethod(
            qApp, [target, ticket, img = std::move(img)] {
                if (target && target->property("pictureTicket").toULongLong() == ticket)
                    target->setPixmap(QPixmap::fromImage(img));
            },
            Qt::QueuedConnection);
    });
}


PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (image_.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(rect(), image_);
}

void PictureBox::resizeEvent(QResizeEvent*)
{
    if (resized) resized();
}

TickerStrip::TickerStrip(const TickerState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    QFont f(QStringLiteral("Liberation Serif"));
    f.setBold(true);
    f.setPixelSize(53);
    setFont(f);
    // It fills itself: nothing under it is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    laidOut_.setTextFormat(Qt::PlainText);
    laidOut_.setPerformanceHint(QStaticText::AggressiveCaching);
}

int TickerStrip::textWidth(const QString& text) const
{
    if (text != measured_) {
        measured_ = text;
        measuredWidth_ = QFontMetrics(font()).horizontalAdvance(text);
    }
    return measuredWidth_;
}

void TickerStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(6, 10, 24));
    if (state_.current().isEmpty()) return;
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(QColor(255, 214, 64));
    const QFontMetrics fm(font());
    if (laidOut_.text() != state_.current()) laidOut_.setText(state_.current());
    // Placed by its top; the baseline lies where a plain drawText would put it.
    p.drawStaticText(QPointF(state_.x(), (height() - fm.height()) / 2), laidOut_);
}

QFont fittedFont(const QString& family, int pixels, bool bold, const QString& text, QSize box)
{
    QFont f(family);
    f.setBold(bold);
    f.setPixelSize(pixels);
    // Each size measured loads a font of its own (a millisecond or more): sizes the text cannot
    // fit at are skipped. Widths grow in step with the size, give or take a pixel a letter.
    const int full = QFontMetrics(f).horizontalAdvance(text);
    int start = pixels;
    if (full > box.width())
        start = int(std::clamp<qint64>((qint64(box.width()) + text.size()) * pixels / full + 1, std::min(pixels, 9), pixels));
    for (int px = start; px > 8; --px) {
        f.setPixelSize(px);
        const QFontMetrics fm(f);
        if (fm.horizontalAdvance(text) <= box.width() && fm.height() <= box.height() + 8) break;
    }
    return f;
}

} // namespace zozi::livetv
