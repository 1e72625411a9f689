#pragma once
// Embroidery on linen drawn with QPainter: the linen ground, stem-stitch lines,
// laid-and-couched fills and a small stitched letter set. Everything is drawn
// from a fixed-seed generator, so the same calls give the same pixels.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cstdint>
#include <vector>

namespace tavrel::art {

// xorshift64* with a fixed seed: the only source of variation in the pictures.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 2685821657736338717ull;
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    std::uint64_t m_state;
};

// The wool colours: natural dyes, a handful of shades.
namespace wool {
inline const QColor Madder(168, 52, 42);
inline const QColor MadderLight(206, 122, 96);
inline const QColor Weld(212, 168, 72);
inline const QColor WoadLight(118, 148, 168);
inline const QColor WoadDark(46, 62, 98);
inline const QColor Green(104, 130, 78);
inline const QColor GreenDark(58, 86, 62);
inline const QColor Brown(66, 48, 36);
inline const QColor Buff(196, 166, 118);
inline const QColor Linen(226, 214, 186);
} // namespace wool

// Brightness varied by `amount` (e.g. 1.1 lighter, 0.85 darker).
QColor shade(const QColor &c, double amount);

// Fills `img` with a plain-weave linen texture in `base`; `x0` is the column (in
// pixels) of the image's column 0 in the whole picture, so adjacent stripes
// continue the same threads; `period` (threads) makes it repeat; `scale` is the
// pixels per unit (2 for the high-density pictures).
void linenGround(QImage &img, const QColor &base, int x0 = 0, int period = 0, int scale = 1);

class Needle {
public:
    Needle(QPainter &p, std::uint64_t seed) : m_p(p), m_rng(seed) {}

    // Stem stitch along a polyline: short slanted overlapping stitches.
    void stem(const QPolygonF &line, const QColor &c, double width = 2.2, double stitch = 5.0);
    void stemPath(const QPainterPath &path, const QColor &c, double width = 2.2, double stitch = 5.0);
    void line(QPointF a, QPointF b, const QColor &c, double width = 2.2) { stem(QPolygonF({a, b}), c, width); }
    // Laid threads at `angle` degrees held down by couching threads across them,
    // then a stem-stitch outline in `outline` (no outline when invalid).
    void fill(const QPainterPath &region, const QColor &c, double angle, const QColor &outline,
              double couchSpacing = 9.0);
    // A single tiny stitch (a knot): eyes, rivets, bosses.
    void knot(QPointF at, const QColor &c, double size = 2.4);

    // Stitched lettering from the built-in stroke font. `height` is the capital height
    // in pixels; returns the advance width of the whole text.
    double text(const QString &s, QPointF topLeft, double height, const QColor &c, double width = 1.9);
    static double textWidth(const QString &s, double height);

    Rng &rng() { return m_rng; }
    QPainter &painter() { return m_p; }

private:
    void stitch(QPointF a, QPointF b, const QColor &c, double width);
    QPainter &m_p;
    Rng m_rng;
};

} // namespace tavrel::art
