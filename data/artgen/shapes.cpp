/*
 * Builds outlines as painter paths from lists of points. A tube starts as a smooth curve through
 * its spine, which is flattened to a polyline and sampled at equal steps of arc length. Each
 * sample is pushed out sideways by the local half-width, and the two sides are joined by round
 * caps into one closed polygon. The functions share no state.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace tavrel::art {

QPointF unitOf(QPointF d) {
    // The floor keeps a zero vector from dividing by zero; it comes back as zero.
    const double l = std::max(1e-6, std::hypot(d.x(), d.y()));
    return d / l;
}

// A smooth curve through `pts` (Catmull-Rom segments as cubics), closed or open.
QPainterPath smooth(const std::vector<QPointF> &pts, bool closed) {
    QPainterPath p;
    const int n = int(pts.size());
    if (n < 2) return p;
    auto at = [&](int i) {
        // Closed curves wrap (with n = 5, index -1 gives point 4); open ones repeat their end
        // points as the missing neighbours.
        return closed ? pts[std::size_t((i % n + n) % n)] : pts[std::size_t(std::clamp(i, 0, n - 1))];
    };
    p.moveTo(at(0));
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        p.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    if (closed) p.closeSubpath();
    return p;
}

// A rounded tube along a spine with a half-width at each spine point: arms and
// legs with their joints, necks, tails.
QPainterPath tube(const std::vector<QPointF> &spine, const std::vector<double> &half) {
    // The smooth spine flattened once, then walked by arc length.
    const QPainterPath centre = smooth(spine, false);
    const QList<QPolygonF> flat = centre.toSubpathPolygons();
    // A spine of fewer than two points ends here, before its widths are read.
    if (flat.isEmpty() || flat.front().size() < 2) return QPainterPath();
    const QPolygonF &line = flat.front();
    std::vector<double> along(std::size_t(line.size()), 0.0);
    for (int i = 1; i < line.size(); ++i)
        along[std::size_t(i)] = along[std::size_t(i - 1)] + std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
    const double length = std::max(1e-6, along.back());
    // The half-width between spine points, by their share of the spine's length.
    std::vector<double> acc(spine.size(), 0.0);
    for (std::size_t i = 1; i < spine.size(); ++i)
        acc[i] = acc[i - 1] + std::hypot(spine[i].x() - spine[i - 1].x(), spine[i].y() - spine[i - 1].y());
    const double total = std::max(1e-6, acc.back());
    // Half-width at share t, linear between spine points: for points 0, 10, 40 along a line with
    // halves 2, 4, 1, t = 0.5 gives s = 20, u = 1/3 and width 3.
    auto width = [&](double t) {
        const double s = t * total;
        std::size_t k = 1;
        while (k + 1 < acc.size() && acc[k] < s) ++k;
        const double seg = std::max(1e-6, acc[k] - acc[k - 1]);
        const double u = std::clamp((s - acc[k - 1]) / seg, 0.0, 1.0);
        return half[k - 1] + (half[k] - half[k - 1]) * u;
    };
    constexpr int N = 18;
    QPolygonF left, right;
    QPointF firstDir, lastDir;
    // Kept across samples, since s only grows.
    std::size_t k = 1;
    for (int i = 0; i <= N; ++i) {
        const double t = double(i) / N, s = t * length;
        while (k + 1 < along.size() && along[k] < s) ++k;
        const double seg = std::max(1e-6, along[k] - along[k - 1]);
        const double u = std::clamp((s - along[k - 1]) / seg, 0.0, 1.0);
        const QPointF c = line[int(k) - 1] + (line[int(k)] - line[int(k) - 1]) * u;
        const QPointF d = unitOf(line[int(k)] - line[int(k) - 1]);
        if (i == 0) firstDir = d;
        if (i == N) lastDir = d;
        const QPointF nn(-d.y(), d.x());
        const double w = width(t);
        left << c + nn * w;
        // Prepending runs this side from end to start, so the outline goes round without crossing
        // itself.
        right.prepend(c - nn * w);
    }
    QPolygonF outline = left;
    // Round ends.
    auto cap = [&](QPointF c, QPointF d, double w, QPolygonF &into) {
        const QPointF nn(-d.y(), d.x());
        // Angles 30 to 150 degrees; 0 and 180 are already the side points.
        for (int j = 1; j < 6; ++j) {
            const double a = M_PI * j / 6;
            into << c + nn * (w * std::cos(a)) + d * (w * std::sin(a));
        }
    };
    cap(spine.back(), lastDir, half.back(), outline);
    outline += right;
    // The negated direction also flips the normal, so this cap starts where the right side
    // stopped.
    cap(spine.front(), -firstDir, half.front(), outline);
    QPainterPath p;
    p.addPolygon(outline);
    p.closeSubpath();
    return p;
}

} // namespace tavrel::art
