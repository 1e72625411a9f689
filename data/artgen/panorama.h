#pragma once
// The embroidered panorama: one continuous strip of the whole story.
#include <QImage>
#include <QStringList>

namespace tavrel::art {

inline constexpr int PanoramaWidth = 35306;   // columns 0..35305
inline constexpr int PanoramaHeight = 297;
// The story's band between the two borders: rows [PanoramaBandTop, PanoramaBandBottom).
inline constexpr int PanoramaBandTop = 36;
inline constexpr int PanoramaBandBottom = 261;

// Draws the whole strip at `scale` pixels per unit; `latin` holds the
// inscriptions (line i for the stretch of Latin caption row i). It is drawn in
// stripes on `threads` threads; the pixels do not depend on their number.
QImage drawPanorama(const QStringList &latin, int scale, int threads);

} // namespace tavrel::art
