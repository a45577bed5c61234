/*
 * Decodes picture files to the exact size of a box and blends one picture into the next in place.
 * A fade runs from begin through repeated advance calls, or is cut short by finish, and meanwhile
 * shown_ is both the picture handed out and the ground for the next blend.
 */
#include "slideshow.h"

#include <QPainter>

namespace zozi::livetv {

QImage carrega_imagem(const QString& path, QSize size, bool* ok)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    const QImage picture = decodePicture(path, size, Fit::Stretch);
    if (ok) *ok = !picture.isNull();
    if (picture.isNull()) return out;
    if (!picture.hasAlphaChannel() && picture.size() == size) return picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), size), picture);
    return out;
}

QImage readCorner(const QString& path, QSize box) { return decodePicture(path, box, Fit::Corner); }

void CrossFade::begin(const QImage& shown, const QImage& next)
{
    shown_ = shown.convertToFormat(QImage::Format_RGB32);
    next_ = next.convertToFormat(QImage::Format_RGB32);
    // advance draws next_ unscaled at 0,0, so both pictures must be the same size.
    if (next_.size() != shown_.size()) next_ = next_.scaled(shown_.size());
    alpha_ = 0;
    running_ = true;
}

bool CrossFade::advance(int steps)
{
    if (!running_) return true;
    QPainter p(&shown_);
    for (int i = 0; i < steps && alpha_ < kSteps; ++i, ++alpha_) {
        if (alpha_ == 0) continue; // nothing blended at alpha 0
        if (alpha_ == kSteps - 1) {
            p.setOpacity(1.0);
            p.setCompositionMode(QPainter::CompositionMode_Source);
        } else {
            // The blends pile up: at alpha 40 only about 3% of the old picture is left.
            p.setOpacity(alpha_ / 255.0);
        }
        p.drawImage(0, 0, next_);
    }
    p.end();
    if (alpha_ >= kSteps) running_ = false;
    return !running_;
}

void CrossFade::finish(const QImage& end)
{
    shown_ = end.convertToFormat(QImage::Format_RGB32);
    next_ = QImage();
    alpha_ = kSteps;
    running_ = false;
}

} // namespace zozi::livetv
