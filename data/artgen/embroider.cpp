#include "embroider.h"

#include <QHash>
#include <QTransform>
#include <cmath>

namespace tavrel::art {

QColor shade(const QColor &c, double amount) {
    auto ch = [amount](int v) { return std::clamp(int(std::lround(v * amount)), 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

namespace {

// A stable per-thread value in [-1, 1]: thickness and tint of one linen thread.
double threadTint(std::uint32_t i, std::uint32_t salt) {
    std::uint32_t h = i * 2654435761u ^ salt * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return double(h & 0xffff) / 32767.5 - 1.0;
}

} // namespace

void linenGround(QImage &img, const QColor &base, int x0, int period, int scale) {
    // Plain weave: threads 3 units wide (5 for a repeating tile whose period in
    // threads is even), warp over weft on alternate cells. A unit is `scale`
    // pixels, so a picture drawn at twice the scale shows the same threads.
    // Hand-spun linen is uneven: every thread has its own tint, some carry a
    // thicker, lighter slub for a stretch, and the light drifts slowly along a
    // long strip (not on a repeating tile).
    const int u = period > 0 ? 5 : 3;
    const int t = u * scale;
    const double across[5] = {0.92, 1.0, 1.04, 1.0, 0.95};
    const double across3[3] = {0.93, 1.04, 0.97};
    const int w = img.width(), h = img.height();
    auto light = [&](int gx) {
        if (period > 0) return 1.0;
        const double lx = double(gx) / scale;
        return 1.0 + 0.022 * std::sin(lx / 517.0) + 0.014 * std::sin(lx / 193.0 + 1.3) +
               0.008 * std::sin(lx / 71.0 + 0.4);
    };
    std::vector<double> colLight(static_cast<std::size_t>(w)), colTint(static_cast<std::size_t>(w));
    std::vector<int> colFx(static_cast<std::size_t>(w));
    std::vector<std::uint32_t> colThread(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const int gx = x + x0;
        const int i = gx / t;
        const std::uint32_t iw = period > 0 ? std::uint32_t(i % period) : std::uint32_t(i);
        colThread[std::size_t(x)] = std::uint32_t(i);
        colFx[std::size_t(x)] = (gx % t) / scale;
        colLight[std::size_t(x)] = light(gx);
        colTint[std::size_t(x)] = 1.0 + 0.04 * threadTint(iw, 3);
    }
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        const int j = y / t, fy = (y % t) / scale;
        const std::uint32_t jw = period > 0 ? std::uint32_t(j % period) : std::uint32_t(j);
        const double weftTint = 1.0 + 0.04 * threadTint(jw, 7);
        // A lighter band across the top and bottom edges, as cloth catches light.
        // Light falls softly from above: the cloth a little brighter at the top.
        const double vy = period > 0 ? 1.0 : 1.0 + 0.012 * std::cos(double(y) / h * 6.2832) + 0.018 * (0.5 - double(y) / h);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t i = colThread[std::size_t(x)];
            double f;
            if (((i + std::uint32_t(j)) & 1) == 0) {   // warp (vertical thread) on top
                const int fx = colFx[std::size_t(x)];
                f = (u == 5 ? across[fx] : across3[fx]) * colTint[std::size_t(x)];
                // A slub: a stretch of one warp thread a little thicker and lighter.
                if (period == 0 && threadTint(i * 131u + std::uint32_t(j) / 9u, 11) > 0.86) f *= 1.05;
            } else {                    // weft (horizontal thread) on top
                f = (u == 5 ? across[fy] : across3[fy]) * weftTint;
                if (period == 0 && threadTint(std::uint32_t(j) * 137u + i / 13u, 13) > 0.9) f *= 1.045;
            }
            f *= colLight[std::size_t(x)] * vy;
            row[x] = qRgb(std::clamp(int(base.red() * f), 0, 255), std::clamp(int(base.green() * f), 0, 255),
                          std::clamp(int(base.blue() * f), 0, 255));
        }
    }
}

void Needle::stitch(QPointF a, QPointF b, const QColor &c, double width) {
    // Each stitch its own length of wool: the dye took unevenly.
    const QColor body = shade(c, m_rng.range(0.9, 1.07));
    QPointF d = b - a;
    const double len = std::hypot(d.x(), d.y());
    if (len < 0.3) return;
    const QPointF n(-d.y() / len, d.x() / len);
    // The wool (its shadow is cast along the whole line at once), then the
    // sheen along its twist.
    m_p.setPen(QPen(body, width, Qt::SolidLine, Qt::RoundCap));
    m_p.drawLine(a, b);
    m_p.setPen(QPen(shade(body, 1.2), width * 0.32, Qt::SolidLine, Qt::RoundCap));
    m_p.drawLine(a + d * 0.22 - n * width * 0.2, b - d * 0.22 - n * width * 0.2);
}

void Needle::stem(const QPolygonF &line, const QColor &c, double width, double stitchLen) {
    if (line.size() < 2) return;
    std::vector<double> acc(std::size_t(line.size()), 0.0);
    for (int i = 1; i < line.size(); ++i)
        acc[std::size_t(i)] = acc[std::size_t(i - 1)] + std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
    const double total = acc.back();
    if (total < 0.1) return;
    // The stitches move forward along the line, so the search for the segment
    // goes on from where the last one ended.
    std::size_t k = 1;
    auto at = [&](double s) {
        s = std::clamp(s, 0.0, total);
        while (k > 1 && acc[k - 1] > s) --k;
        while (k + 1 < acc.size() && acc[k] < s) ++k;
        const double seg = acc[k] - acc[k - 1];
        const double u = seg > 0 ? (s - acc[k - 1]) / seg : 0;
        return line[int(k) - 1] + (line[int(k)] - line[int(k) - 1]) * u;
    };
    // The shadow the raised wool casts on the cloth, below and to the right.
    m_p.setPen(QPen(QColor(40, 28, 16, 46), width * 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.drawPolyline(line.translated(QPointF(0.45, 0.6) * width * 0.5));
    if (total <= stitchLen) {
        stitch(line.front(), line.back(), c, width);
        return;
    }
    // Stitches of uneven length, each overlapping the last by about half.
    double s = 0;
    while (s < total - stitchLen * 0.3) {
        const double len = stitchLen * m_rng.range(0.78, 1.25);
        const QPointF a = at(s), b = at(std::min(s + len, total));
        const QPointF d = b - a;
        const double l = std::hypot(d.x(), d.y());
        if (l >= 0.3) {
            const QPointF n(-d.y() / l, d.x() / l);
            const double wob = m_rng.range(-0.12, 0.12) * width;
            stitch(a + n * (width * 0.3 + wob), b - n * (width * 0.3 - wob), c, width);
        }
        s += len * m_rng.range(0.5, 0.62);
    }
}

void Needle::stemPath(const QPainterPath &path, const QColor &c, double width, double stitchLen) {
    for (const QPolygonF &poly : path.toSubpathPolygons()) stem(poly, c, width, stitchLen);
}

void Needle::fill(const QPainterPath &region, const QColor &c, double angle, const QColor &outline,
                  double couchSpacing) {
    const QRectF box = region.boundingRect().adjusted(-3, -3, 3, 3);
    if (box.isEmpty()) return;
    // The wool stands a little above the linen and shades it below and right.
    m_p.fillPath(region.translated(0.8, 1.1), QColor(40, 28, 16, 40));
    m_p.save();
    m_p.setClipPath(region, Qt::IntersectClip);
    const QPointF centre = box.center();
    const double r = std::hypot(box.width(), box.height()) / 2 + 2;
    // The threads are laid along the shape's long axis (found from its second
    // moments of area); only a roundish shape keeps the angle it was given.
    const QList<QPolygonF> polys = region.toFillPolygons();
    {
        double area = 0, cx = 0, cy = 0, ixx = 0, iyy = 0, ixy = 0;
        for (const QPolygonF &poly : polys) {
            for (int i = 0; i < poly.size(); ++i) {
                const QPointF a = poly[i] - centre, b = poly[(i + 1) % poly.size()] - centre;
                const double cr = a.x() * b.y() - b.x() * a.y();
                area += cr / 2;
                cx += (a.x() + b.x()) * cr / 6;
                cy += (a.y() + b.y()) * cr / 6;
                ixx += (a.y() * a.y() + a.y() * b.y() + b.y() * b.y()) * cr / 12;
                iyy += (a.x() * a.x() + a.x() * b.x() + b.x() * b.x()) * cr / 12;
                ixy += (a.x() * b.y() + 2 * a.x() * a.y() + 2 * b.x() * b.y() + b.x() * a.y()) * cr / 24;
            }
        }
        if (std::abs(area) > 1.0) {
            cx /= area;
            cy /= area;
            // Central moments: spread across x (sxx) and y (syy).
            const double sxx = iyy / area - cx * cx, syy = ixx / area - cy * cy, sxy = ixy / area - cx * cy;
            const double mean = (sxx + syy) / 2, diff = std::sqrt(std::max(0.0, (sxx - syy) * (sxx - syy) / 4 + sxy * sxy));
            const double major = mean + diff, minor = std::max(1e-6, mean - diff);
            if (major / minor > 1.8) angle = 0.5 * std::atan2(2 * sxy, sxx - syy) * 180.0 / M_PI;
        }
    }
    const double rad = angle * M_PI / 180.0;
    const QPointF dir(std::cos(rad), std::sin(rad)), nrm(-std::sin(rad), std::cos(rad));
    // Laid threads side by side, each a separate length of wool with its own
    // tint; the light falls from the upper left, so threads on the far side of
    // the shape are a shade darker.
    // The shape's reach along the threads (s) and across them (o): the threads
    // and couching bars are laid over that and no further.
    double sMin = 1e9, sMax = -1e9, oMin = 1e9, oMax = -1e9;
    for (const QPolygonF &poly : polys) {
        for (const QPointF &q : poly) {
            const QPointF d = q - centre;
            const double s = d.x() * dir.x() + d.y() * dir.y(), o = d.x() * nrm.x() + d.y() * nrm.y();
            sMin = std::min(sMin, s), sMax = std::max(sMax, s), oMin = std::min(oMin, o), oMax = std::max(oMax, o);
        }
    }
    if (sMin > sMax) sMin = oMin = -r, sMax = oMax = r;
    sMin -= 1.5, sMax += 1.5, oMin -= 1.5, oMax += 1.5;
    const double oMid = (oMin + oMax) / 2, oHalf = std::max(0.5, (oMax - oMin) / 2);
    const QPointF light(-0.6, -0.8);
    const double across = nrm.x() * light.x() + nrm.y() * light.y();
    double o = oMin + m_rng.range(0, 1.0);
    while (o <= oMax) {
        const double gap = m_rng.range(1.75, 2.15);
        const double t = (o - oMid) / oHalf;   // -1 .. 1 across the shape
        const QColor body = shade(c, m_rng.range(0.93, 1.06) * (1.0 + 0.07 * t * across));
        const QPointF a = centre + nrm * o + dir * sMin, b = centre + nrm * o + dir * sMax;
        m_p.setPen(QPen(shade(body, 0.8), 2.3, Qt::SolidLine, Qt::FlatCap));
        m_p.drawLine(a, b);
        m_p.setPen(QPen(body, 1.5, Qt::SolidLine, Qt::FlatCap));
        m_p.drawLine(a - nrm * 0.15, b - nrm * 0.15);
        m_p.setPen(QPen(shade(body, 1.18), 0.55, Qt::SolidLine, Qt::FlatCap));
        m_p.drawLine(a - nrm * 0.5, b - nrm * 0.5);
        o += gap;
    }
    // Couching threads across them at uneven intervals, each tied down by small
    // stitches that pinch the laid threads.
    const QColor couch = shade(c, 0.68);
    const double span = oMax - oMin;
    int row = 0;
    double s = sMin + m_rng.range(0, couchSpacing);
    while (s <= sMax) {
        const double tilt = m_rng.range(-0.05, 0.05);
        const QPointF a = centre + dir * s + nrm * oMin, b = centre + dir * (s + span * tilt) + nrm * oMax;
        m_p.setPen(QPen(QColor(30, 20, 12, 50), 1.6, Qt::SolidLine, Qt::FlatCap));
        m_p.drawLine(a + QPointF(0.4, 0.5), b + QPointF(0.4, 0.5));
        m_p.setPen(QPen(shade(couch, m_rng.range(0.92, 1.08)), 1.05, Qt::SolidLine, Qt::FlatCap));
        m_p.drawLine(a, b);
        m_p.setPen(QPen(shade(couch, 0.8), 0.9, Qt::SolidLine, Qt::RoundCap));
        const QPointF step = (b - a) / std::max(1e-6, span);
        for (double tt = (row & 1) ? 2.0 : 0.0; tt < span; tt += m_rng.range(3.4, 4.6)) {
            const QPointF p = a + step * tt;
            m_p.drawLine(p - dir * 1.1, p + dir * 1.1);
        }
        s += couchSpacing * m_rng.range(0.85, 1.15);
        ++row;
    }
    // The edge of the laid work sinks into the cloth: a soft dark rim inside.
    m_p.setPen(QPen(QColor(30, 20, 10, 38), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.setBrush(Qt::NoBrush);
    m_p.drawPath(region);
    m_p.restore();
    // Small shapes take a finer outline, as a finer strand was used on them.
    if (outline.isValid())
        stemPath(region, outline, std::clamp(0.1 * std::min(box.width(), box.height()) + 0.8, 1.3, 2.0), 4.5);
}

void Needle::knot(QPointF at, const QColor &c, double size) {
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(shade(c, m_rng.range(0.95, 1.05)));
    m_p.drawEllipse(at, size / 2, size / 2);
    m_p.setBrush(Qt::NoBrush);
}

namespace {

// Strokes on a 4 x 6 grid (y down), strokes separated by '|'.
const QHash<QChar, const char *> &glyphs() {
    static const QHash<QChar, const char *> g = {
        {'A', "0,6 2,0 4,6|1,4 3,4"},
        {'B', "0,6 0,0 3,0 4,1 4,2 3,3 0,3|3,3 4,4 4,5 3,6 0,6"},
        {'C', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5"},
        {'D', "0,0 0,6 2,6 4,4 4,2 2,0 0,0"},
        {'E', "4,0 0,0 0,6 4,6|0,3 3,3"},
        {'F', "4,0 0,0 0,6|0,3 3,3"},
        {'G', "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3 2,3"},
        {'H', "0,0 0,6|4,0 4,6|0,3 4,3"},
        {'I', "2,0 2,6|1,0 3,0|1,6 3,6"},
        {'J', "4,0 4,5 3,6 1,6 0,5"},
        {'K', "0,0 0,6|4,0 0,3 4,6"},
        {'L', "0,0 0,6 4,6"},
        {'M', "0,6 0,0 2,3 4,0 4,6"},
        {'N', "0,6 0,0 4,6 4,0"},
        {'O', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
        {'P', "0,6 0,0 3,0 4,1 4,2 3,3 0,3"},
        {'Q', "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0|2,4 4,6"},
        {'R', "0,6 0,0 3,0 4,1 4,2 3,3 0,3|2,3 4,6"},
        {'S', "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5"},
        {'T', "0,0 4,0|2,0 2,6"},
        {'U', "0,0 0,5 1,6 3,6 4,5 4,0"},
        {'V', "0,0 2,6 4,0"},
        {'W', "0,0 1,6 2,2 3,6 4,0"},
        {'X', "0,0 4,6|4,0 0,6"},
        {'Y', "0,0 2,3 4,0|2,3 2,6"},
        {'Z', "0,0 4,0 0,6 4,6"},
        {'a', "0.3,2.4 1,2 3,2 4,3 4,6|4,4 1,4 0,5 1,6 3,6 4,5"},
        {'c', "4,3 3,2 1,2 0,3 0,5 1,6 3,6 4,5"},
        {'d', "4,0 4,6|4,3 3,2 1,2 0,3 0,5 1,6 3,6 4,5"},
        {'e', "0,4 4,4 4,3 3,2 1,2 0,3 0,5 1,6 3,6 4,5.4"},
        {'h', "0,0 0,6|0,3 1,2 3,2 4,3 4,6"},
        {'i', "2,2 2,6|2,0.4 2,0.9"},
        {'l', "2,0 2,5 3,6"},
        {'n', "0,2 0,6|0,3 1,2 3,2 4,3 4,6"},
        {'o', "1,2 3,2 4,3 4,5 3,6 1,6 0,5 0,3 1,2"},
        {'r', "0,2 0,6|0,4 1,3 2,2 4,2"},
        {'s', "4,2.5 3,2 1,2 0,3 1,4 3,4 4,5 3,6 1,6 0,5.5"},
        {'t', "1.5,0.5 1.5,5 2.5,6 4,6|0,2 3.5,2"},
        {'u', "0,2 0,5 1,6 3,6 4,5|4,2 4,6"},
        {'v', "0,2 2,6 4,2"},
    };
    return g;
}

constexpr double Advance = 5.6;   // grid units per letter
constexpr double Space = 3.2;

} // namespace

double Needle::textWidth(const QString &s, double height) {
    const double u = height / 6.0;
    double w = 0;
    for (QChar ch : s) w += (ch == ' ' ? Space : Advance) * u;
    return w;
}

double Needle::text(const QString &s, QPointF topLeft, double height, const QColor &c, double width) {
    const double u = height / 6.0;
    double x = topLeft.x();
    for (QChar ch : s) {
        if (ch == ' ') { x += Space * u; continue; }
        const char *g = glyphs().value(ch, nullptr);
        if (g) {
            for (const QString &strokeText : QString::fromLatin1(g).split('|')) {
                QPolygonF poly;
                for (const QString &pt : strokeText.split(' ', Qt::SkipEmptyParts)) {
                    const auto xy = pt.split(',');
                    poly << QPointF(x + xy[0].toDouble() * u, topLeft.y() + xy[1].toDouble() * u);
                }
                stem(poly, c, width, std::max(2.6, u * 1.6));
            }
        }
        x += Advance * u;
    }
    return x - topLeft.x();
}

} // namespace tavrel::art
