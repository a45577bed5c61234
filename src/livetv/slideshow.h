#pragma once
// The picture slideshow's two pieces: the loader that stretches a picture file to the
// media area, and the cross-fade from the picture on show to the next one.
#include <QImage>
#include <QSize>
#include <QString>

#include "common/picturecache.h"

namespace zozi::livetv {

inline constexpr QSize kPictureSize{600, 450};

// carrega_imagem: the file at path stretched to size (whatever its proportions), on black.
// A file that cannot be loaded gives a black picture; *ok says which. It reads the disk and
// may take seconds: only ever called off the screen thread.
QImage carrega_imagem(const QString& path, QSize size = kPictureSize, bool* ok = nullptr);
// The top-left corner of the picture at path, at its own scale and at most box in size (what
// lies beyond is never shown); null when unreadable or beyond the size limits.
QImage readCorner(const QString& path, QSize box);

// The fade blends the new picture over the shown one 256 times, alpha 0 to 255, each blend
// onto the result of the one before, so alpha 0 leaves the old picture and alpha 255 leaves
// an exact copy of the new one. The blends are spread over time by the caller (advance), so
// the screen thread is never held for the whole fade.
class CrossFade {
public:
    static constexpr int kSteps = 256;

    void begin(const QImage& shown, const QImage& next);
    // Runs up to `steps` further blends; true once the alpha 255 blend has been done.
    bool advance(int steps);
    bool running() const { return running_; }
    int nextAlpha() const { return alpha_; }
    const QImage& image() const { return shown_; }
    // Ends on this picture exactly (the fade's end, or a stop).
    void finish(const QImage& end);

private:
    QImage shown_;
    QImage next_;
    int alpha_ = 0;
    bool running_ = false;
};

} // namespace zozi::livetv
