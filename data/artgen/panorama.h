#pragma once
// The embroidered panorama: one continuous strip of the whole story.
#include <QImage>
#include <QStringList>

namespace tavrel::art {

inline constexpr int PanoramaWidth = 35306;   // columns 0..35305
inline constexpr int PanoramaHeight = 297;

// Draws the whole strip at `scale` pixels per unit; `latin` holds the
// inscriptions (line i for the stretch of Latin caption row i). It is drawn in
// stripes on `threads` threads; the pixels do not depend on their number.
QImage drawPanorama(const QStringList &latin, int scale, int threads);

} // namespace tavrel::art
