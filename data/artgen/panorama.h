#pragma once
// The embroidered panorama: one continuous strip of the whole story.
#include <QImage>
#include <QStringList>

namespace tavrel::art {

inline constexpr int PanoramaWidth = 35306;   // columns 0..35305
inline constexpr int PanoramaHeight = 297;

// Draws the whole strip; `latin` holds the inscriptions (line i for the stretch
// of Latin caption row i).
QImage drawPanorama(const QStringList &latin);

} // namespace tavrel::art
