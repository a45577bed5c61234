#pragma once
// The slides a new hall finds in its slideshow until it adds its own: drawn here, written
// into the data folder, listed in `imagens` by relative path.
#include <QImage>
#include <QStringList>

namespace zozi::livetv {

// "imagens/zozitv/1.png" ... relative to the data folder.
QStringList sampleSlides();
// Draws slide n (0-based) of sampleSlides(), 600 x 450.
QImage drawSampleSlide(int n);
// Writes each sample slide that the picture list still names and that is missing; existing
// files are left as they are.
void ensureSampleSlides(const QStringList& listed);

} // namespace zozi::livetv
