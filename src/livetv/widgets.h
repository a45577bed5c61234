#pragma once
// The live screen's drawn controls.
#include "livetv/ticker.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QStaticText>
#include <QWidget>
#include <functional>

namespace zozi::livetv {

// Shows the picture at path in label, stretched to the label's size, read in a pool thread so
// that a big file never stalls the screen thread; an empty path clears it. The last call wins.
void showPictureSoon(QLabel* label, const QString& path);

// A ball banner of a rotation slot; transparent where the picture is.
class BallSlot : public QLabel {
public:
    using QLabel::QLabel;
};

// The slideshow box: its own persistent picture, black until one is loaded.
class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // Called when the box changes size: its picture is decoded for the box.
    std::function<void()> resized;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage image_;
};

// The ticker strip: draws the ticker's current message at its position. It moves a pixel
// every 10 ms: the message is laid out once, not at every step.
class TickerStrip : public QWidget {
public:
    TickerStrip(const TickerState& state, QWidget* parent = nullptr);
    int textWidth(const QString& text) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const TickerState& state_;
    mutable QString measured_;
    mutable int measuredWidth_ = 0;
    QStaticText laidOut_;
};

// The largest pixel size from `pixels` down at which text fits box on one line.
QFont fittedFont(const QString& family, int pixels, bool bold, const QString& text, QSize box);

} // namespace zozi::livetv
