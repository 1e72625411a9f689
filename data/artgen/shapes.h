#pragma once
// Smooth outlines for the drawn shapes: curves through points and rounded
// tubes along a spine (limbs, necks, tails).
#include <QPainterPath>
#include <QPointF>
#include <vector>

namespace tavrel::art {

// `d` scaled to length 1.
QPointF unitOf(QPointF d);

// A smooth curve through `pts` (Catmull-Rom segments as cubics), closed or open.
QPainterPath smooth(const std::vector<QPointF> &pts, bool closed);

// A tube with round ends along a smooth spine, `half` its half-width at each
// spine point (as many as the spine has).
QPainterPath tube(const std::vector<QPointF> &spine, const std::vector<double> &half);

} // namespace tavrel::art
