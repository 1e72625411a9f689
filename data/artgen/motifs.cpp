/*
 * Builds the beasts, ships, buildings, trees and margin ornaments of the panorama from a Needle's
 * fills, stems and knots, and gets people and horses from drawFigure and drawHorse. Motifs mostly
 * set the painter's origin on the ground line, with x forward and y growing downwards, so heights
 * are negative; flames, waves, groundLine and borderBar work straight in the caller's units.
 * Nothing is sorted by depth: a later stitch covers an earlier one, so the order of statements is
 * what puts a crew behind its hull or a crowd behind its wall. Variety comes from the needle's
 * shared generator, so adding, dropping or reordering a draw changes what later draws get.
 */
#include "motifs.h"

#include "figure.h"
#include "shapes.h"

#include <cmath>

namespace tavrel::art {

using namespace wool;

namespace {

// Draws in the motif's own units: origin on the ground line, x forward.
class Local {
public:
    // Saves the painter before moving it, then puts the origin at (x, g). A negative f mirrors x
    // alone, so a motif is written once, facing right, and figures inside it are drawn with f = 1
    // to turn with it. Instances nest, as when a banner draws a bird, provided they end in reverse
    // order.
    Local(Needle &n, double x, double g, int f, double s = 1.0) : m_p(n.painter()) {
        m_p.save();
        m_p.translate(x, g);
        m_p.scale(f * s, s);
    }
    // Undoes the move at the end of the scope. Code that needs the caller's coordinates again must
    // come after that closing brace.
    ~Local() { m_p.restore(); }

private:
    QPainter &m_p;
};

// Closes the outline itself, so callers list each corner once and don't repeat the first. The
// result is a path, which can be joined to or cut by others before it is filled.
QPainterPath poly(std::initializer_list<QPointF> pts) {
    QPainterPath p;
    QPolygonF pg(pts);
    p.addPolygon(pg);
    p.closeSubpath();
    return p;
}

QPolygonF line(std::initializer_list<QPointF> pts) { return QPolygonF(pts); }

QPainterPath ellipse(QPointF c, double rx, double ry) {
    QPainterPath p;
    p.addEllipse(c, rx, ry);
    return p;
}

} // namespace

// Works in two coordinate systems: the throne in a mirrored local one, then the sitter in the
// caller's, which is why the throne has its own block. The sitter comes second so that he covers
// the bench and posts behind him.
void enthroned(Needle &n, double x, double g, int f, Who who) {
    {
        Local l(n, x, g, f);
        // The throne: a bench with beast-headed posts, a cushion and a footstool.
        n.fill(poly({{-26, -58}, {16, -58}, {16, -50}, {-26, -50}}), Weld, 0, Brown, 5);
        n.stem(line({{-24, -50}, {-24, 0}}), Brown, 2.6);
        n.stem(line({{14, -50}, {14, 0}}), Brown, 2.6);
        n.stem(line({{-24, -58}, {-27, -72}, {-20, -76}, {-16, -72}}), Brown, 2.6);
        n.knot({-20, -74}, Madder, 3);
        n.fill(poly({{-22, -28}, {12, -28}, {12, -22}, {-22, -22}}), WoadLight, 0, Brown, 5);
        n.fill(poly({{20, -24}, {50, -24}, {48, -14}, {22, -14}}), Madder, 0, Brown, 4);
        n.stem(line({{24, -14}, {24, 0}}), Brown, 2.2);
        n.stem(line({{46, -14}, {46, 0}}), Brown, 2.2);
    }
    Figure fig;
    fig.pose = seatedPose(46, 0.5);   // on the bench, 58 up at this size
    fig.pose.kneeF = -80;
    fig.pose.kneeB = -86;
    fig.pose.shF = 110;
    fig.pose.elF = 20;
    // A knee-length tunic, so the legs show how he sits.
    fig.dress = Dress::Tunic;
    // Only King and Bishop are told apart here: a king gets the crown, a bishop the dark blue
    // tunic. Any other value sits bareheaded in red, and each of them holds the sceptre.
    fig.tunic = who == Who::Bishop ? WoadDark : Madder;
    fig.hose = WoadDark;
    fig.hat = who == Who::King ? Headwear::Crown : Headwear::Hair;
    fig.held = Held::Sceptre;
    fig.cloak = true;
    fig.cloakColour = WoadLight;
    fig.beard = true;
    fig.hair = Brown;
    fig.size = 1.25;
    // The local transform is gone by now, so mirroring is done by hand: the offset of 4 towards
    // the back is multiplied by f, and f is passed on for the figure to turn.
    drawFigure(n, x - f * 4, g, f, fig);
}

// Each kind is layered the same way: far legs, body, details, then near legs, so the body hides
// the tops of the far pair and the near pair lies over it. A value outside the four cases draws
// nothing.
void beast(Needle &n, double x, double g, int f, Beast b, const QColor &coat) {
    Local l(n, x, g, f);
    // The coat darkened for what lies on the far side or should stand out from the body, such as
    // ears, tails and far legs.
    const QColor dark = shade(coat, 0.68);
    // A leg from the body to its hoof or paw, with the knee (or hock, bent back).
    auto leg = [&](QPointF top, QPointF foot, bool hind, const QColor &c, double w) {
        // The joint is the midpoint of the leg pushed back 2.5 for a hind leg or forward 1 for a
        // foreleg. The hound's far hind leg from (-12, -20) to (-22, -1) has its midpoint at (-17,
        // -10.5), so its hock lands at (-19.5, -10.5).
        const QPointF joint = (top + foot) / 2 + QPointF(hind ? -2.5 : 1.0, 0);
        n.fill(tube({top, joint, foot}, {w * 1.5, w, w * 0.8}), c, 90, Brown, 4);
        // The hoof reaches 2.5 ahead of the foot and 1.5 behind it, so it points the way the beast
        // faces. It lies half a unit below the foot, which is why feet are given at about y = -1
        // rather than 0.
        n.stem(line({foot + QPointF(-1.5, 0.5), foot + QPointF(2.5, 0.5)}), Brown, 2.0, 3);
    };
    switch (b) {
    case Beast::Hound: {
        // Lean and deep-chested, tail up, a collar at the neck.
        leg({-12, -20}, {-22, -1}, true, dark, 2.0);
        leg({10, -20}, {20, -2}, false, dark, 1.8);
        const QPainterPath body = smooth({{-18, -24}, {-6, -27}, {10, -28}, {17, -24}, {15, -16}, {6, -18}, {-6, -19}, {-16, -17}}, true);
        const QPainterPath neck = tube({{12, -25}, {19, -32}, {22, -34}}, {5, 3.6, 3});
        // Body and neck are united before filling so that a single outline runs round both; filled
        // apart, each would show its own edge across the shoulder.
        n.fill(body.united(neck), coat, 0, Brown, 6);
        n.fill(tube({{21, -35}, {32, -30}}, {3.6, 1.8}), coat, -20, Brown, 3);
        n.fill(smooth({{20, -37}, {17, -32}, {21, -31}}, true), dark, 90, Brown, 2);
        n.knot({25, -34}, Brown, 1.8);
        n.stem(line({{16, -30}, {20, -26}}), Madder, 2.2, 3);
        n.stemPath(smooth({{-17, -23}, {-24, -28}, {-25, -38}, {-21, -42}}, false), dark, 2.0, 4);
        // The near legs come last, in the full coat colour, and stand a little ahead of the dark
        // pair so that all four can be seen.
        leg({-8, -20}, {-13, -1}, true, coat, 2.0);
        leg({6, -20}, {12, -1}, false, coat, 1.8);
        break;
    }
    case Beast::Sheep: {
        // A fleece in curls on thin dark legs, a dark face.
        for (double lx : {-9.0, 7.0}) leg({lx, -12}, {lx - 1, -1}, lx < 0, Brown, 1.3);
        const QPainterPath fleece = smooth({{-16, -18}, {-10, -27}, {2, -29}, {12, -26}, {16, -18}, {10, -11}, {-4, -10}, {-14, -12}}, true);
        n.fill(fleece, coat, 0, Brown, 5);
        // Five columns from -11 to 11 in steps of 5.5, in two rows, make ten closed curls, all
        // inside the fleece outline.
        for (double cx = -11; cx < 12; cx += 5.5)
            for (double cy : {-23.0, -17.0}) n.stemPath(smooth({{cx - 1.6, cy}, {cx, cy - 1.8}, {cx + 1.6, cy}, {cx, cy + 1.4}}, true), shade(coat, 0.8), 0.9, 2);
        n.fill(tube({{14, -24}, {22, -19}}, {4, 2.4}), Brown, -30, QColor(), 3);
        n.fill(smooth({{14, -27}, {11, -25}, {14, -23}}, true), Brown, 0, QColor(), 2);
        n.knot({18, -23}, Linen, 1.5);
        // The sign of lx tells hind from fore: -5 bends back like a hock, 11 bends forward like a
        // knee. The near legs are a lighter brown, because the far ones already use plain Brown
        // instead of a shade of the coat.
        for (double lx : {-5.0, 11.0}) leg({lx, -12}, {lx + 1, -1}, lx < 0, shade(Brown, 1.25), 1.3);
        break;
    }
    case Beast::Pig: {
        // Round, short-legged, a snout, a flop ear and a curled tail.
        for (double lx : {-9.0, 8.0}) leg({lx, -11}, {lx, -1}, lx < 0, dark, 1.8);
        // The tail is stitched before the body so that the body covers its root.
        n.stemPath(smooth({{-15, -20}, {-19, -23}, {-17, -26}, {-15, -23}}, false), dark, 1.3, 2);
        const QPainterPath body = smooth({{-15, -17}, {-10, -26}, {4, -27}, {14, -23}, {20, -18}, {14, -11}, {0, -9}, {-12, -11}}, true);
        n.fill(body, coat, 0, Brown, 6);
        n.fill(smooth({{19, -21}, {23, -20}, {23, -15}, {19, -15}}, true), shade(coat, 1.1), 90, Brown, 2);
        n.knot({22, -17.5}, Brown, 1.2);
        n.fill(smooth({{11, -25}, {15, -29}, {16, -23}}, true), dark, 60, Brown, 2);
        n.knot({16, -21}, Brown, 1.6);
        for (double lx : {-5.0, 12.0}) leg({lx, -11}, {lx, -1}, lx < 0, coat, 1.8);
        break;
    }
    case Beast::Cow: {
        // Heavy, with horns, a dewlap, an udder and a tufted tail.
        leg({-14, -22}, {-17, -1}, true, dark, 2.6);
        leg({12, -22}, {14, -1}, false, dark, 2.4);
        n.stemPath(smooth({{-21, -30}, {-25, -22}, {-25, -10}}, false), dark, 1.8, 4);
        n.fill(smooth({{-26, -11}, {-23, -11}, {-24, -6}}, true), Brown, 90, QColor(), 2);
        const QPainterPath body = smooth({{-22, -28}, {-10, -36}, {8, -35}, {20, -33}, {22, -24}, {16, -18}, {0, -17}, {-14, -18}, {-22, -20}}, true);
        const QPainterPath head = tube({{19, -32}, {26, -30}, {32, -22}}, {6, 5, 3.6});
        // The head joins the body path for the same reason as the hound's neck. Udder, horns, ear
        // and eyes must follow this fill or it would cover them.
        n.fill(body.united(head), coat, 0, Brown, 7);
        n.fill(smooth({{-6, -18}, {-2, -13}, {3, -18}}, true), MadderLight, 0, Brown, 2);
        n.stem(line({{24, -34}, {22, -40}, {27, -43}}), Buff, 2.0, 3);
        n.stem(line({{26, -34}, {29, -39}, {33, -39}}), Buff, 2.0, 3);
        n.fill(smooth({{21, -33}, {17, -36}, {20, -30}}, true), dark, 0, Brown, 2);
        n.knot({27, -29}, Brown, 2.0);
        n.knot({31.6, -22.5}, Brown, 1.3);
        n.stemPath(smooth({{-10, -27}, {-4, -30}, {6, -28}}, false), dark, 1.1, 4);
        leg({-10, -22}, {-11, -1}, true, coat, 2.6);
        leg({15, -22}, {19, -1}, false, coat, 2.4);
        break;
    }
    }
}

// Layers a ship from back to front: rigging, the people or horses aboard, hull, posts, shields and
// oars, then whatever stands on the beach. `kind` decides which layers appear; a beached ship is
// left with its hull and carved posts alone. `storm` lowers the sail, sets the crew rowing and
// flattens the oars. w is the length from stern to prow, while heights are fixed, so a longer ship
// is not a taller one.
void ship(Needle &n, double x, double g, int f, double w, ShipKind kind, bool storm, bool lantern) {
    Local l(n, x, g, f);
    // Local origin at the stern; the prow at w.
    const double mid = w * 0.5;
    // Kinds that carry a sail. Launch is not among them but passes the next test, so it has a mast
    // and stays with no sail.
    const bool sail = kind == ShipKind::Crew || kind == ShipKind::Horses || kind == ShipKind::Cross;
    if (kind != ShipKind::Building && kind != ShipKind::Beached) {
        const double mastTop = -170;
        n.stem(line({{mid, -40}, {mid, mastTop}}), Brown, 2.6, 6);
        n.stem(line({{mid, mastTop}, {10, -56}}), Brown, 1.4, 7);
        n.stem(line({{mid, mastTop}, {w - 10, -56}}), Brown, 1.4, 7);
        if (sail && storm) {
            // The sail lowered: the yard brought down and the cloth bunched on it, lashed.
            n.stem(line({{mid - 54, -120}, {mid + 54, -118}}), Brown, 2.6, 6);
            // The bunched cloth runs left to right along the yard, then back underneath in six
            // scallops.
            QPainterPath furl;
            furl.moveTo(mid - 50, -119);
            furl.lineTo(mid + 50, -117);
            // Counts down because the top edge ended on the right. Each curve ends 20 further left
            // than the last, from mid + 50 at i = 5 to mid - 50 at i = 0, and the odd and even
            // ends differ by 3 in height so that the folds look uneven.
            for (int i = 5; i >= 0; --i) furl.quadTo(mid - 50 + i * 20 + 10, -96 + (i % 2) * 5, mid - 50 + i * 20 - (i ? 0 : 0), -110 + (i % 2) * 3);
            furl.closeSubpath();
            // Stripes are made by cutting the cloth with upright bands. Five of 22 from mid - 54
            // reach mid + 56, just enough for the first fold, which bulges to about mid + 55. A
            // wider furl needs more bands or its edge stays unfilled.
            for (int i = 0; i < 5; ++i) {
                QPainterPath band;
                band.addRect(QRectF(mid - 54 + i * 22, -126, 22, 40));
                n.fill(furl.intersected(band), i % 2 ? Weld : Madder, 90, QColor(), 6);
            }
            n.stemPath(furl, Brown, 1.8);
            for (double tx = mid - 36; tx < mid + 40; tx += 24) n.stem(line({{tx, -120}, {tx + 3, -102}}), Brown, 1.4, 4);
        } else if (sail) {
            const double lean = 0;
            QPainterPath sailPath;
            sailPath.moveTo(mid - 42, -156);
            sailPath.lineTo(mid + 42, -156);
            sailPath.quadTo(mid + 52 + lean, -110, mid + 36 + lean, -70);
            sailPath.lineTo(mid - 36 + lean, -70);
            sailPath.quadTo(mid - 30, -110, mid - 42, -156);
            // The same striping for the open sail: five bands of 24 cover mid - 60 to mid + 60,
            // wider than the sail at its fullest. The outline is stitched afterwards so that it
            // hides the band edges at the rim.
            for (int i = 0; i < 5; ++i) {
                QPainterPath band;
                band.addRect(QRectF(mid - 60 + i * 24, -160, 24, 100));
                n.fill(sailPath.intersected(band), i % 2 ? Weld : Madder, 90, QColor(), 8);
            }
            n.stemPath(sailPath, Brown, 2.0);
        }
        // The lantern sits on the masthead and the banner below goes with the same flag. Both are
        // inside the test for a mast, so a ship being built or beached ignores `lantern`.
        if (lantern) {
            n.fill(poly({{mid - 6, mastTop - 4}, {mid + 6, mastTop - 4}, {mid + 5, mastTop - 16}, {mid - 5, mastTop - 16}}),
                   Weld, 90, Brown);
            n.stem(line({{mid, mastTop - 16}, {mid, mastTop - 22}}), Brown, 1.6);
        }
        if (lantern) {
            // The king's banner at the stern.
            n.stem(line({{8, -84}, {8, -124}}), Brown, 2.0);
            n.fill(poly({{8, -124}, {34, -120}, {28, -113}, {34, -106}, {8, -108}}), Madder, 0, Brown, 4);
        }
        if (kind == ShipKind::Cross) {
            n.stem(line({{w - 24, -40}, {w - 24, -96}}), Weld, 3.0);
            n.stem(line({{w - 36, -82}, {w - 12, -82}}), Weld, 3.0);
        }
    }
    // Crew or horses above the gunwale, behind the shields: each man his own,
    // the steersman at the stern with his hand on the steering oar.
    if (kind == ShipKind::Crew || kind == ShipKind::Cross) {
        Rng &r = n.rng();
        const QColor dyes[6] = {Madder, WoadLight, Green, Weld, MadderLight, Buff};
        // The spacing is drawn anew after each man, so the number aboard varies with the generator
        // as well as with w. The limits keep the row clear of the steersman at the stern and of
        // the prow.
        for (double cx = 34; cx < w - 36; cx += r.range(20, 27)) {
            // Leaves a gap of 10 either side of the mast. Skipping still runs the loop's step, so
            // the next place is drawn as usual.
            if (std::abs(cx - mid) < 10) continue;
            Figure man;
            man.pose = storm ? rowPose(r.unit()) : seatedPose(1, r.unit());
            // In a storm the arm stays as the rowing pose set it and no number is drawn for it, so
            // the same ship in calm and in storm takes a different run of draws from here on.
            man.pose.shF = storm ? man.pose.shF : r.range(20, 110);
            man.tunic = dyes[r.below(6)];
            man.dress = r.below(3) ? Dress::Mail : Dress::Tunic;
            man.hat = r.below(4) ? Headwear::Helmet : Headwear::Hair;
            man.hair = dyes[r.below(6)];
            man.beard = r.below(2) == 0;
            man.size = r.range(0.8, 0.9);
            // Facing is 1 whatever f is, because the local transform already mirrors the whole
            // ship. The shields and hull come later and cover the men's lower parts.
            drawFigure(n, cx, -40, 1, man);
        }
        Figure helm;
        helm.pose = standPose(0.3);
        helm.pose.shF = -40;
        helm.pose.elF = 20;
        helm.tunic = Buff;
        helm.hat = Headwear::Hood;
        helm.size = 0.85;
        const Reach hand = drawFigure(n, 16, -34, 1, helm);
        // drawFigure reports hands in the painter's current coordinates, which here are the ship's
        // own, so they can be joined to ship points as they are. The shaft passes through his hand
        // down to the blade; both are drawn before the hull and so pass behind it.
        n.stem(QPolygonF({hand.front + QPointF(-4, -6), QPointF(10, 6)}), Brown, 2.4, 6);
        n.fill(poly({{4, -6}, {16, -8}, {14, 14}, {6, 16}}), Brown, 90, QColor(), 5);
    } else if (kind == ShipKind::Horses) {
        Rng &r = n.rng();
        const QColor coats[5] = {WoadLight, Buff, Madder, Weld, MadderLight};
        // Horses stand wider apart than men. Their ground of -12 is just above the hull's lowest
        // point of -10 amidships, so the hull drawn next hides much of their legs and leaves heads
        // and backs above the rim.
        for (double cx = 44; cx < w - 40; cx += r.range(40, 48)) {
            Horse h;
            h.coat = coats[r.below(5)];
            h.gait = Gait::Stand;
            h.saddle = false;
            h.size = 0.78;
            drawHorse(n, cx, -12, 1, h);
        }
    }
    // The hull in coloured strakes, the curling posts with a beast's head at the prow.
    QPainterPath hull;
    // The outline starts and ends at the stern tip (4, -50), so it needs no closing call. It is
    // also the mask that trims the planks, so a change of shape here must keep in step with
    // gunwale and keel below.
    hull.moveTo(4, -50);
    hull.quadTo(14, -40, 26, -38);
    hull.lineTo(w - 26, -38);
    hull.quadTo(w - 14, -40, w - 4, -50);
    hull.quadTo(w - 16, -16, mid, -10);
    hull.quadTo(16, -16, 4, -50);
    // Clinker planking: four strakes following the hull's curve, each upper
    // one lapping over the one below, riveted along the lap.
    const QColor strakes[4] = {Madder, Weld, WoadDark, Green};
    // Moves the colours on by one plank for a ship still on the slipway: its top strake is Weld
    // instead of Madder.
    const int shift = kind == ShipKind::Building ? 1 : 0;
    // Height of the rim at x. e is 0 amidships and 1 at x = 4 and x = w - 4, so the rim is -38 in
    // the middle and, with the fourth power, stays nearly level until it sweeps up to -50 near the
    // ends.
    auto gunwale = [&](double x) {
        const double e = std::abs(x - mid) / (mid - 4);
        return -38 - 12 * std::pow(e, 4);
    };
    // Height of the bottom at x: -10 amidships, rising to the same -50 at the tips. As rim and
    // bottom meet there, the planks between them narrow to nothing at stem and stern.
    auto keel = [&](double x) {
        const double e = std::abs(x - mid) / (mid - 4);
        return -10 - 40 * std::pow(e, 2.5);
    };
    // Where each strake begins and ends, as a share of the depth from rim to keel. The last value
    // goes past 1 so that the bottom plank overshoots the curve and the hull outline trims it,
    // leaving no bare sliver.
    const double laps[5] = {0.0, 0.24, 0.48, 0.72, 1.02};
    // Runs from the bottom plank up, since the upper one has to lie over the lower. Each band is
    // widened by 1 above and 1.5 below: amidships, where the depth is 28, the top plank ends at
    // -29.8 and the next begins at -32.3, an overlap of 2.5.
    for (int i = 3; i >= 0; --i) {
        QPolygonF band, lap;
        for (double x = 0; x <= w; x += 6) band << QPointF(x, gunwale(x) + (keel(x) - gunwale(x)) * laps[i] - 1);
        for (double x = w; x >= 0; x -= 6) {
            const QPointF p(x, gunwale(x) + (keel(x) - gunwale(x)) * laps[i + 1] + 1.5);
            band << p;
            // The lower edge is walked from right to left to close the band, so its points are
            // prepended to make the lap run left to right again. The lowest plank is left out, as
            // its edge is the keel.
            if (i < 3) lap.prepend(p);
        }
        QPainterPath bp;
        bp.addPolygon(band);
        bp.closeSubpath();
        n.fill(hull.intersected(bp), strakes[(i + shift) % 4], 0, QColor(), 7);
        if (i < 3 && lap.size() > 2) {
            // Laps keep only the points more than 10 from either end, where the planks pinch
            // together and seams would crowd the posts.
            QPolygonF inside;
            for (const QPointF &p : lap)
                if (p.x() > 10 && p.x() < w - 10) inside << p;
            n.stem(inside, shade(strakes[(i + shift) % 4], 0.55), 1.4, 5);
            // A rivet on every other point of the lap, never on its two ends, raised 1.5 so that
            // it sits on the upper plank and not on the seam.
            for (int k = 1; k + 1 < inside.size(); k += 2) n.knot(inside[k] + QPointF(0, -1.5), Brown, 1.6);
        }
    }
    n.stemPath(hull, Brown, 2.2);
    // The stern post curls over into a tail; the prow rises into a carved
    // dragon's head with open jaws, an eye and a crest.
    QPainterPath stern;
    stern.moveTo(4, -50);
    stern.cubicTo(-4, -64, -2, -82, 8, -86);
    stern.cubicTo(16, -88, 16, -76, 8, -76);
    stern.cubicTo(4, -76, 4, -82, 8, -82);
    n.stemPath(stern, Brown, 2.6);
    QPainterPath prow;
    prow.moveTo(w - 4, -50);
    prow.cubicTo(w + 2, -64, w + 6, -78, w - 2, -88);
    n.stemPath(prow, Brown, 2.6);
    // A lighter thread just inside the curve of the prow, stitched after the brown so that it
    // shows on top.
    n.stemPath(prow.translated(-3, 1), Weld, 1.4);
    const QPainterPath dragon = poly({{w - 6, -86}, {w - 4, -96}, {w + 4, -100}, {w + 16, -98}, {w + 18, -94}, {w + 8, -93},
                                      {w + 16, -89}, {w + 14, -86}, {w + 4, -88}, {w + 1, -83}});
    n.fill(dragon, Madder, 0, Brown, 4);
    n.knot({w + 5, -96}, Weld, 2.4);
    // The pupil goes over the larger yellow knot at the same spot, so these two must stay in this
    // order.
    n.knot({w + 5, -96}, Brown, 1.0);
    for (double cx : {w - 5.0, w - 1.0, w + 3.0})
        n.stem(line({{cx, -97 + (cx - w) * 0.3}, {cx - 4, -104}}), Weld, 1.4, 3);
    if (kind == ShipKind::Crew || kind == ShipKind::Cross || kind == ShipKind::Horses) {
        int k = 0;
        // The shields follow the hull because they hang over its rim: centred at -44 with radius
        // 6, they span -50 to -38. k only alternates the two colours.
        for (double cx = 22; cx < w - 20; cx += 13, ++k) {
            QPainterPath s = ellipse({cx, -44}, 6, 6);
            n.fill(s, k % 2 ? Weld : WoadLight, 90, Brown, 5);
        }
    }
    if (kind == ShipKind::Crew || kind == ShipKind::Cross) {
        // Oars out between the shields, dipping into the sea; in the storm they
        // are pulled hard, so they lie flatter.
        for (double ox = 40; ox < w - 40; ox += 26)
            n.stem(line({{ox, -34}, {ox - (storm ? 30.0 : 18.0), storm ? -2.0 : 4.0}}), Brown, 1.6, 6);
    }
    if (kind == ShipKind::Launch) {
        // Dragged down the beach on rollers, two men hauling on ropes from the prow.
        for (double rx = 30; rx < w - 20; rx += 34) {
            // Radius 5 with the centre at -5, so each roller rests exactly on the ground line.
            QPainterPath roller;
            roller.addEllipse(QPointF(rx, -5), 5, 5);
            n.fill(roller, Buff, 0, Brown, 3);
            n.knot({rx, -5}, Brown, 2.2);
        }
        Rng &r = n.rng();
        const QColor dyes[5] = {Madder, WoadLight, Green, Weld, MadderLight};
        double hx = w + 34;
        // The gap to the next man is drawn in the loop's step, so it is taken after the second man
        // too. That unused draw still advances the generator for whatever is drawn next.
        for (int i = 0; i < 2; ++i, hx += r.range(30, 36)) {
            Figure m;
            m.pose = haulPose(r.unit());
            // The second man leans further, -30 against -24. Negative lean is backwards, and as he
            // faces the ship that is away from it.
            m.pose.lean = -24 - 6 * i;
            m.pose.shF = 96;
            m.pose.shB = 100;
            m.tunic = dyes[r.below(5)];
            m.hose = r.below(2) ? GreenDark : WoadDark;
            m.hair = dyes[r.below(5)];
            m.hat = r.below(2) ? Headwear::Hood : Headwear::Hair;
            m.size = r.range(1.0, 1.08);
            // They face the ship and lean away from it, the rope over the shoulder.
            const Reach hands = drawFigure(n, hx, 0, -1, m);
            // The rope starts at the prow and runs through both of his hands. drawFigure was
            // called in the ship's coordinates, so its result needs no conversion; each man gets a
            // rope of his own.
            n.stem(QPolygonF({QPointF(w - 6, -58), hands.front, hands.back}), Buff, 1.6, 6);
        }
    }
    if (kind == ShipKind::Building) {
        // Props under the hull on the slipway.
        for (double px = 30; px < w - 20; px += 40) n.stem(line({{px, -14}, {px - 6, 0}}), Brown, 2.2);
    }
}

// w is the full width, towers included: each takes 24, and the arches share what lies between. No
// wall is filled there, so figures drawn before or after can be seen inside.
void hall(Needle &n, double x, double g, double w) {
    Local l(n, x, g, 1);
    // Side towers with domed roofs, a tiled roof on arches between them.
    for (double tx : {0.0, w - 24}) {
        n.fill(poly({{tx, 0}, {tx, -150}, {tx + 24, -150}, {tx + 24, 0}}), WoadLight, 90, Brown, 9);
        QPainterPath dome;
        dome.moveTo(tx - 2, -150);
        dome.quadTo(tx + 12, -186, tx + 26, -150);
        dome.closeSubpath();
        n.fill(dome, Madder, 0, Brown, 5);
        n.stem(line({{tx + 12, -172}, {tx + 12, -184}}), Brown, 2.0);
    }
    QPainterPath roof = poly({{18, -128}, {w - 18, -128}, {w - 30, -156}, {30, -156}});
    n.fill(roof, GreenDark, 0, Brown, 5);
    n.stem(line({{24, -128}, {24, 0}}), Brown, 2.2);
    n.stem(line({{w - 24, -128}, {w - 24, 0}}), Brown, 2.2);
    // Arcade along the top of the open front.
    const int arches = std::max(2, int((w - 48) / 40));
    // The arch count is the inner width over 40, rounded down but at least 2, so this division is
    // never by zero; the arches then stretch to fill the space. For w = 200 the inner width of 152
    // gives 3 arches of about 50.7 each.
    const double aw = (w - 48) / arches;
    for (int i = 0; i < arches; ++i) {
        QPainterPath a;
        a.moveTo(24 + i * aw, -118);
        a.quadTo(24 + i * aw + aw / 2, -140, 24 + (i + 1) * aw, -118);
        n.stemPath(a, Madder, 2.2);
    }
    n.fill(poly({{24, -6}, {w - 24, -6}, {w - 24, 0}, {24, 0}}), Buff, 0, Brown, 6);
}

// The nave spans 0 to 70 and the tower 70 to 104. A ruined church has broken wall tops, no roof or
// cap, and flames; since the bell hangs in the branch for a whole tower, `bell` has no effect on a
// ruin.
void church(Needle &n, double x, double g, bool ruined, bool bell) {
    Local l(n, x, g, 1);
    QPainterPath nave = ruined ? poly({{0, 0}, {0, -74}, {12, -88}, {22, -70}, {36, -92}, {50, -72}, {70, -86}, {70, 0}})
                               : poly({{0, 0}, {0, -90}, {70, -90}, {70, 0}});
    n.fill(nave, Buff, 90, Brown, 9);
    for (double wx : {14.0, 38.0}) {
        QPainterPath win;
        win.moveTo(wx, -20);
        win.lineTo(wx, -50);
        win.quadTo(wx + 8, -62, wx + 16, -50);
        win.lineTo(wx + 16, -20);
        n.fill(win, WoadDark, 90, Brown, 6);
    }
    if (!ruined) n.fill(poly({{-6, -90}, {76, -90}, {60, -120}, {10, -120}}), Madder, 0, Brown, 5);
    // Only the tower's top corners depend on `ruined`: level at -130 when whole, a ragged -120 and
    // -118 when not.
    QPainterPath tower = poly({{70, 0}, {70, ruined ? -120.0 : -130.0}, {104, ruined ? -118.0 : -130.0}, {104, 0}});
    n.fill(tower, Weld, 90, Brown, 7);
    if (!ruined) {
        QPainterPath cap;
        cap.moveTo(66, -130);
        cap.quadTo(87, -172, 108, -130);
        cap.closeSubpath();
        n.fill(cap, GreenDark, 0, Brown, 5);
        n.stem(line({{87, -160}, {87, -184}}), Brown, 2.4);
        n.stem(line({{80, -176}, {94, -176}}), Brown, 2.4);
        if (bell) {
            QPainterPath b;
            b.moveTo(80, -112);
            b.quadTo(87, -118, 94, -112);
            b.lineTo(96, -104);
            b.lineTo(78, -104);
            b.closeSubpath();
            n.fill(b, Madder, 90, Brown, 5);
        }
    } else {
        // Placed in the church's own units: the flames start at x = 60 and are 40 wide, so they
        // burn across the join of nave and tower.
        flames(n, 60, -100, 40, 44);
    }
    // The door is filled last so that it lies over the tower's wall.
    n.fill(poly({{78, 0}, {78, -36}, {96, -36}, {96, 0}}), Brown, 90, QColor(), 6);
}

void castle(Needle &n, double x, double g, bool siege) {
    Local l(n, x, g, 1);
    QPainterPath hill;
    hill.moveTo(0, 0);
    hill.cubicTo(20, -40, 40, -70, 70, -74);
    hill.cubicTo(100, -70, 120, -40, 140, 0);
    hill.closeSubpath();
    const QColor bands[4] = {Green, Weld, WoadLight, Madder};
    // Six layers of 13 from -76 down to 2 cover the whole mound, whose top is at -74, and the
    // intersection gives them its curved sides. With four colours, the fifth and sixth layers
    // repeat the first two.
    for (int i = 0; i < 6; ++i) {
        QPainterPath band;
        band.addRect(QRectF(0, -76 + i * 13, 140, 13));
        n.fill(hill.intersected(band), bands[i % 4], 0, QColor(), 6);
    }
    n.stemPath(hill, Brown, 2.2);
    n.fill(poly({{42, -72}, {42, -150}, {98, -150}, {98, -72}}), Madder, 90, Brown, 8);
    // Five merlons, at 42, 54, 66, 78 and 90, each 7 wide; the last ends at 97, inside the keep's
    // edge at 98.
    for (double cx = 42; cx < 98; cx += 12)
        n.fill(poly({{cx, -150}, {cx, -162}, {cx + 7, -162}, {cx + 7, -150}}), WoadDark, 90, Brown, 4);
    n.fill(poly({{62, -72}, {62, -104}, {78, -104}, {78, -72}}), Brown, 90, QColor(), 6);
    if (siege) {
        n.stem(line({{14, -2}, {40, -120}}), Brown, 2.0);
        n.stem(line({{24, -2}, {50, -120}}), Brown, 2.0);
        // Rungs are found by moving the same share t along both rails. The rails are parallel and
        // 10 apart, so every rung is level: at t = 0.1 it runs from (16.6, -13.8) to (26.6,
        // -13.8). Changing a rail means changing these numbers with it.
        for (double t = 0.1; t < 1.0; t += 0.12)
            n.line({14 + 26 * t, -2 - 118 * t}, {24 + 26 * t, -2 - 118 * t}, Brown, 1.6);
        flames(n, 100, -70, 30, 50);
    }
}

void house(Needle &n, double x, double g, bool burning) {
    Local l(n, x, g, 1);
    // Walls framed in timber, a round-arched door and windows, and a roof of
    // scalloped tiles in rows, each row over the one below, a ridge on top.
    n.fill(poly({{0, 0}, {0, -64}, {70, -64}, {70, 0}}), WoadLight, 90, Brown, 9);
    for (double px : {18.0, 52.0}) n.stem(line({{px, -2}, {px, -62}}), Brown, 2.0, 5);
    n.stem(line({{2, -34}, {68, -34}}), Brown, 2.0, 5);
    n.stem(line({{2, -34}, {18, -62}}), Brown, 1.6, 5);
    n.stem(line({{68, -34}, {52, -62}}), Brown, 1.6, 5);
    QPainterPath door;
    door.moveTo(27, 0);
    door.lineTo(27, -24);
    // Qt measures arc angles anticlockwise from the right, so starting at 180 with a sweep of -180
    // goes from the left side over the top to the right. The box's left midpoint is (27, -24),
    // where the line before it ended.
    door.arcTo(QRectF(27, -31, 14, 14), 180, -180);
    door.lineTo(41, 0);
    door.closeSubpath();
    n.fill(door, Brown, 90, QColor(), 6);
    for (double wx : {6.0, 58.0}) {
        QPainterPath win;
        win.moveTo(wx, -42);
        win.lineTo(wx, -50);
        win.arcTo(QRectF(wx, -54, 6, 6), 180, -180);
        win.lineTo(wx + 6, -42);
        win.closeSubpath();
        n.fill(win, WoadDark, 90, QColor(), 3);
    }
    const QPainterPath roof = poly({{-8, -64}, {78, -64}, {60, -96}, {10, -96}});
    n.fill(roof, Weld, 0, Brown, 5);
    // Saved so that the clip below can be dropped again; without the matching restore the rest of
    // the house would be cut to the roof.
    n.painter().save();
    // The tile rows are as wide as the eaves at every height while the roof narrows upwards, so
    // the clip trims the overhang. Intersecting, rather than replacing, keeps a clip the caller
    // may have set.
    n.painter().setClipPath(roof, Qt::IntersectClip);
    for (int row = 0; row < 4; ++row) {
        const double y = -68 - row * 8;
        QPolygonF scallops;
        // Every other row starts 4 further right, half of a tile's 8, so that the joints are
        // staggered as on a real roof.
        for (double tx = -8 + (row % 2) * 4; tx < 78; tx += 8)
            scallops << QPointF(tx, y - 6) << QPointF(tx + 2, y - 1) << QPointF(tx + 6, y - 1) << QPointF(tx + 8, y - 6);
        n.stem(scallops, Madder, 1.2, 3);
    }
    n.painter().restore();
    // The ridge lies at -97, just above the roof's edge at -96, so it has to wait until the clip
    // is gone.
    n.stem(line({{10, -97}, {60, -97}}), Madder, 2.6, 5);
    if (burning) {
        // One fire spreads over the roof and a smaller one rises low on the wall. They come last
        // so as to burn in front of everything else.
        flames(n, 4, -90, 62, 60);
        flames(n, 10, -30, 20, 30);
    }
}

// The people are drawn first, standing at -30, and the wall filled afterwards up to -70 covers
// them to that height. Facing is -1, so they look towards smaller x; the motif has no direction of
// its own to turn them with.
void townWall(Needle &n, double x, double g, double w) {
    Local l(n, x, g, 1);
    // Townsfolk on the wall, waving and pointing to the ships.
    Rng &r = n.rng();
    const QColor dyes[5] = {Madder, WoadLight, Green, Weld, MadderLight};
    // Keeps the crowd between the two towers, each 30 wide, which would otherwise cover those at
    // the ends.
    for (double cx = 44; cx < w - 40; cx += r.range(20, 28)) {
        Figure t;
        t.pose = pointPose(r.unit());
        t.pose.shF = r.range(110, 170);
        t.tunic = dyes[r.below(5)];
        t.hair = dyes[r.below(5)];
        t.dress = r.below(2) ? Dress::Gown : Dress::Tunic;
        // Follows from the dress drawn on the line before it, so the two must stay in this order:
        // a gown goes with a veil, a tunic with bare hair.
        t.hat = t.dress == Dress::Gown ? Headwear::Veil : Headwear::Hair;
        t.cloakColour = dyes[r.below(5)];
        t.size = 0.8;
        drawFigure(n, cx, -30, -1, t);
    }
    n.fill(poly({{0, 0}, {0, -70}, {w, -70}, {w, 0}}), Buff, 90, Brown, 9);
    for (double cx = 0; cx < w - 6; cx += 14) n.fill(poly({{cx, -70}, {cx, -80}, {cx + 8, -80}, {cx + 8, -70}}), Buff, 90, Brown, 4);
    // The towers cover the ends of the wall, including a merlon that may stop short of or run past
    // the edge for an uneven w.
    for (double tx : {0.0, w - 30}) {
        n.fill(poly({{tx, 0}, {tx, -120}, {tx + 30, -120}, {tx + 30, 0}}), Madder, 90, Brown, 8);
        QPainterPath cap;
        cap.moveTo(tx - 3, -120);
        cap.quadTo(tx + 15, -150, tx + 33, -120);
        cap.closeSubpath();
        n.fill(cap, WoadDark, 0, Brown, 5);
    }
    n.fill(poly({{w / 2 - 12, 0}, {w / 2 - 12, -36}, {w / 2 + 12, -36}, {w / 2 + 12, 0}}), Brown, 90, QColor(), 6);
}

// Only the bank and its ditch stretch with w. The timber tower has fixed measures and stands
// centred at w / 2, so a small w would leave the posts wider than their mound.
void tower(Needle &n, double x, double g, double w) {
    Local l(n, x, g, 1);
    // The rampart: banded earth heaped behind its ditch.
    QPainterPath bank;
    bank.moveTo(0, 0);
    bank.cubicTo(w * 0.15, -30, w * 0.3, -42, w * 0.5, -42);
    bank.cubicTo(w * 0.7, -42, w * 0.85, -30, w, 0);
    bank.closeSubpath();
    const QColor bands[3] = {Weld, Green, MadderLight};
    // Four layers of 11, from -44 to the ground, cut to the bank's curve. There are three colours,
    // so the lowest layer has the same one as the top.
    for (int i = 0; i < 4; ++i) {
        QPainterPath band;
        band.addRect(QRectF(0, -44 + i * 11, w, 11));
        n.fill(bank.intersected(band), bands[i % 3], 0, QColor(), 6);
    }
    n.stemPath(bank, Brown, 2.2);
    QPainterPath ditch;
    ditch.moveTo(-6, 2);
    ditch.quadTo(w * 0.5, 12, w + 6, 2);
    n.stemPath(ditch, Brown, 1.8);
    // Four posts (two seen), braced crosswise, carry the lookout.
    const double l0 = w * 0.5 - 22, r0 = w * 0.5 + 22, top = -118;
    // The posts start at -40, inside the bank that rises to -42, and lean outwards by 4 on the way
    // up.
    n.stem(line({{l0 + 4, -40}, {l0, top}}), Brown, 3.0, 6);
    n.stem(line({{r0 - 4, -40}, {r0, top}}), Brown, 3.0, 6);
    // Gives two crosses, starting at -48 and -82 and each 30 high; the limit stops a third from
    // running into the lookout's floor at -118.
    for (double y = -48; y > top + 20; y -= 34) {
        n.stem(line({{l0 + 3, y}, {r0 - 1, y - 30}}), Weld, 1.8, 6);
        n.stem(line({{r0 - 3, y}, {l0 + 1, y - 30}}), Weld, 1.8, 6);
    }
    // The lookout: planks stitched upright, a roof of shingles above.
    n.fill(poly({{l0 - 8, top}, {r0 + 8, top}, {r0 + 6, top - 30}, {l0 - 6, top - 30}}), Madder, 90, Brown, 6);
    for (double px = l0 - 2; px < r0 + 6; px += 8) n.stem(line({{px, top - 2}, {px, top - 28}}), shade(Madder, 0.7), 1.2, 5);
    QPainterPath roof = poly({{l0 - 14, top - 30}, {r0 + 14, top - 30}, {w * 0.5, top - 62}});
    n.fill(roof, WoadDark, 0, Brown, 5);
    for (double y = top - 36; y > top - 58; y -= 7) {
        // Half the roof's width at height y, by similar triangles: nothing at the peak, 36 at the
        // eaves 32 below. The first course, at -154, is 26 below the peak, so it reaches 36 * 26 /
        // 32 = 29.25 to each side.
        const double half = (y - (top - 62)) / 32 * (r0 - l0 + 28) / 2;
        n.stem(line({{w * 0.5 - half, y}, {w * 0.5 + half, y}}), WoadLight, 1.2, 5);
    }
    // A ladder up the rampart to the posts.
    n.stem(line({{l0 - 22, -8}, {l0 - 2, top + 4}}), Brown, 1.6);
    n.stem(line({{l0 - 14, -8}, {l0 + 6, top + 4}}), Brown, 1.6);
    // Steps up both rails at once. The rise is written as top + 12, which is -106: the distance
    // from the rails' foot at -8 to their head at top + 4, so it has to change with either end.
    for (double t = 0.08; t < 1.0; t += 0.11)
        n.line({l0 - 22 + 20 * t, -8 + (top + 12) * t}, {l0 - 14 + 20 * t, -8 + (top + 12) * t}, Brown, 1.2);
}

void palisade(Needle &n, double x, double g, double w, bool siege) {
    Local l(n, x, g, 1);
    Rng &r = n.rng();
    // The hall inside shows its roof over the stakes.
    n.fill(poly({{w * 0.25, -100}, {w * 0.75, -100}, {w * 0.68, -134}, {w * 0.32, -134}}), GreenDark, 0, Brown, 5);
    // The roof pole and pennant belong to the hall behind, and so are stitched before the stakes,
    // whose points then cover the foot of the roof.
    n.stem(line({{w * 0.5, -134}, {w * 0.5, -150}}), Brown, 2.0);
    n.fill(poly({{w * 0.5, -150}, {w * 0.5 + 16, -146}, {w * 0.5, -141}}), Madder, 0, Brown, 4);
    // The stakes, each its own height, sharpened to a point; a gate between two taller posts.
    const double gate0 = w * 0.5 - 18, gate1 = w * 0.5 + 18;
    // Counts places, not stakes drawn: it also goes up across the gate, so a stake's colour
    // depends only on its position.
    int k = 0;
    for (double sx = 0; sx < w - 4; sx += 9, ++k) {
        // Leaves out any stake that would overlap the gate. With w = 180 the gate is 72 to 108:
        // the stake at 63 ends just at 72 and stays, those at 72, 81, 90 and 99 go, and the one at
        // 108 stays. A skipped stake draws no random height.
        if (sx + 9 > gate0 && sx < gate1) continue;
        const double h = 96 + r.range(-6, 6);
        n.fill(poly({{sx, 0}, {sx, -h}, {sx + 4.5, -h - 10}, {sx + 9, -h}, {sx + 9, 0}}), k % 2 ? Weld : Buff, 90, Brown, 8);
    }
    for (double y : {-30.0, -74.0}) {
        n.stem(line({{0, y}, {gate0, y}}), Brown, 2.0);
        n.stem(line({{gate1, y}, {w, y}}), Brown, 2.0);
    }
    // Each post is 8 wide and centred on an edge of the gate, so it covers the rail ends and any
    // gap left where the 9-unit spacing doesn't meet the opening.
    for (double px : {gate0 - 4, gate1 - 4}) {
        n.fill(poly({{px, 0}, {px, -122}, {px + 8, -122}, {px + 8, 0}}), Madder, 90, Brown, 6);
        n.knot({px + 4, -126}, Brown, 5);
    }
    QPainterPath door = poly({{gate0 + 4, 0}, {gate0 + 4, -58}, {gate1 - 4, -58}, {gate1 - 4, 0}});
    n.fill(door, WoadDark, 90, Brown, 6);
    n.stem(line({{gate0 + 4, -20}, {gate1 - 4, -44}}), Brown, 1.6);
    if (siege) {
        // Ladders set against the stakes, and torches burning at the gate.
        for (double lx : {w * 0.12, w * 0.78}) {
            n.stem(line({{lx - 30, 0}, {lx, -104}}), WoadDark, 2.6);
            n.stem(line({{lx - 18, 0}, {lx + 12, -104}}), WoadDark, 2.6);
            for (double t = 0.1; t < 1.0; t += 0.13)
                n.line({lx - 30 + 30 * t, -104 * t}, {lx - 18 + 30 * t, -104 * t}, WoadDark, 2.0);
        }
        // The fire fills the gateway, 40 wide from gate0 - 2, and comes after the door and ladders
        // so that it burns in front of them.
        flames(n, gate0 - 2, 0, gate1 - gate0 + 4, 46);
        for (double tx : {gate0 + 6, gate1 - 10}) {
            n.stem(line({{tx, -70}, {tx + 8, -84}}), Brown, 2.2, 4);
            flames(n, tx + 2, -82, 12, 14);
        }
    }
}

// `variant` picks both the shape and the colours, and no random draw is made here, so the same
// variant and height give the same design. It must not be negative, because its remainder indexes
// the leaf colours. The trunk and crown scale with h, while some widths stay fixed.
void tree(Needle &n, double x, double g, int variant, double h) {
    Local l(n, x, g, 1);
    if (variant % 3 == 2) {
        // An oak: a stout trunk forking into boughs under a rounded crown of
        // leaf clusters, each its own lobe, with acorns among them.
        const double top = -h * 0.5;
        n.fill(smooth({{-9, 0}, {-5, -h * 0.2}, {-4, top}, {4, top}, {5, -h * 0.2}, {10, 0}}, true), Brown, 90, QColor(), 6);
        for (double s : {-1.0, 1.0})
            n.stemPath(smooth({{0, top + 6}, {s * 14, top - 10}, {s * 26, top - 24}}, false), Brown, 2.6, 5);
        const QColor leaves[3] = {Green, GreenDark, variant % 2 ? Weld : WoadLight};
        // Places of the seven lobes. The sideways ones are for a tree 180 high and are scaled by h
        // / 180; the heights below are already shares of h. At h = 90 the first lobe sits at (-17,
        // -55.8).
        const double cx[7] = {-34, -18, 0, 18, 34, -12, 12};
        const double cy[7] = {-0.62, -0.78, -0.86, -0.78, -0.62, -0.98, -0.98};
        for (int i = 0; i < 7; ++i) {
            QPainterPath lobe;
            lobe.addEllipse(QPointF(cx[i] * h / 180, cy[i] * h), 17 * h / 180, 14 * h / 180);
            n.fill(lobe, leaves[(i + variant) % 3], 0, Brown, 5);
            n.stem(line({{cx[i] * h / 180 - 6, cy[i] * h + 4}, {cx[i] * h / 180 + 6, cy[i] * h - 4}}), shade(leaves[(i + variant) % 3], 0.6), 1.1, 3);
        }
        // The remainder scatters the acorns without the generator: i * 23 % 60 - 30 gives -30, -7,
        // 16 and -21, at heights rising from 0.7 to 0.85 of h.
        for (int i = 0; i < 4; ++i) n.knot(QPointF((i * 23 % 60 - 30) * h / 180, -h * (0.7 + 0.05 * i)), Madder, 3.0);
        n.stem(line({{-14, 0}, {14, 0}}), Brown, 2.4);
        return;
    }
    // Two interlaced stems and curling branches ending in leaf lobes.
    QPolygonF a, b;
    // The limit is a hair over 1 because repeated adding of 0.05 may land just above it, which
    // would lose the top point. The factor 9.4 is close to three half-turns of the sine, so the
    // stems start together, cross twice and meet again at the top, where the branches spring.
    for (double t = 0; t <= 1.0001; t += 0.05) {
        const double y = -t * (h * 0.62);
        a << QPointF(5 * std::sin(t * 9.4), y);
        b << QPointF(-5 * std::sin(t * 9.4), y);
    }
    n.stem(a, Brown, 2.6);
    n.stem(b, GreenDark, 2.6);
    const double top = -h * 0.62;
    const QColor leaves[3] = {Green, GreenDark, variant % 2 ? WoadLight : Weld};
    // Directions in degrees with y downwards, so -90 is straight up and the other four fan out
    // evenly on both sides. The middle branch is the longest, 0.42 of h against 0.32.
    const double angles[5] = {-150, -115, -90, -65, -30};
    for (int i = 0; i < 5; ++i) {
        const double r = angles[i] * M_PI / 180;
        const double len = (i == 2 ? 0.42 : 0.32) * h;
        const QPointF tip(std::cos(r) * len * 0.9, top + std::sin(r) * len);
        QPainterPath br;
        br.moveTo(0, top);
        br.quadTo(tip.x() * 0.3, top + (tip.y() - top) * 0.9, tip.x(), tip.y());
        n.stemPath(br, Brown, 2.0);
        QPainterPath leaf;
        leaf.addEllipse(QPointF(0, 0), 9 + (variant % 3), 17);
        // The last call acts first on the points: the leaf is turned about its own centre and then
        // carried to the branch tip. In the other order it would swing round the foot of the tree.
        QTransform t;
        t.translate(tip.x(), tip.y());
        // The leaf is drawn upright, so a branch going straight up (-90) needs no turn and one at
        // -150 turns it by -60, keeping its long side along the branch.
        t.rotate(angles[i] + 90);
        n.fill(t.map(leaf), leaves[(i + variant) % 3], 0, Brown, 6);
    }
    n.stem(line({{-12, 0}, {12, 0}}), Brown, 2.4);
}

void feastTable(Needle &n, double x, double g, double w) {
    Local l(n, x, g, 1);
    // Diners seated behind the table, turned to each other, reaching for the
    // dishes or raising a cup.
    Rng &r = n.rng();
    const QColor tunics[5] = {Madder, WoadLight, Green, Weld, MadderLight};
    int k = 0;
    // Seats the diners from the left at random gaps; k counts them so that one can be singled out
    // below.
    for (double cx = 22; cx < w - 14; cx += r.range(30, 38), ++k) {
        Figure d;
        // The seat is scaled by the figure's size, so a height of 48 puts the hips between about
        // 54 and 60, just under the table top at -60.
        d.pose = seatedPose(48, r.unit());
        d.pose.shF = r.range(50, 140);
        d.pose.elF = r.range(0, 40);
        d.pose.head = r.range(-6, 10);
        d.tunic = tunics[r.below(5)];
        d.hair = tunics[r.below(5)];
        d.beard = r.below(2) == 0;
        d.hat = k == 1 ? Headwear::Mitre : Headwear::Hair;
        // The second diner is the bishop. His tunic was drawn at random like the others and is
        // replaced only now, so the draws run the same for each diner. Any table wider than 74 has
        // him, since the second seat is at 60 at the most.
        if (k == 1) d.tunic = Green;
        d.size = r.range(1.12, 1.24);
        // Each half of the table faces the middle: right on the left side, left on the right.
        drawFigure(n, cx, 0, cx < w / 2 ? 1 : -1, d);
    }
    // The cloth follows the diners so that it hides their laps, and the bowls and dishes follow
    // the cloth.
    QPainterPath cloth = poly({{0, -60}, {w, -60}, {w - 6, -34}, {6, -34}});
    n.fill(cloth, Buff, 90, Brown, 9);
    n.stem(line({{0, -60}, {w, -60}}), Brown, 2.4);
    n.stem(line({{14, -34}, {12, 0}}), Brown, 2.4);
    n.stem(line({{w - 14, -34}, {w - 12, 0}}), Brown, 2.4);
    for (double cx = 30; cx < w - 20; cx += 44) {
        QPainterPath bowl;
        bowl.moveTo(cx - 8, -64);
        bowl.quadTo(cx, -56, cx + 8, -64);
        bowl.closeSubpath();
        n.fill(bowl, WoadDark, 0, Brown, 4);
        n.fill(ellipse({cx + 20, -64}, 8, 3), MadderLight, 0, Brown, 4);   // a fish or a loaf
    }
}

void cart(Needle &n, double x, double g, int f) {
    Local l(n, x, g, f);
    n.stem(line({{60, -34}, {96, -46}}), Brown, 2.2);   // shafts to the horse
    n.fill(poly({{0, -54}, {64, -54}, {60, -28}, {4, -28}}), Weld, 0, Brown, 7);
    for (double bx : {14.0, 34.0})
        n.fill(ellipse({bx, -64}, 9, 11), Madder, 90, Brown, 5);
    // The radius of 17 about a centre at -18 leaves the rim just above the ground, and the
    // thickness of the thread closes the gap.
    QPainterPath wheel = ellipse({32, -18}, 17, 17);
    n.stemPath(wheel, Brown, 2.6);
    // Four lines through the hub, 45 degrees apart, make eight spokes.
    for (int i = 0; i < 4; ++i) {
        const double r = i * M_PI / 4;
        n.line({32 + 16 * std::cos(r), -18 + 16 * std::sin(r)}, {32 - 16 * std::cos(r), -18 - 16 * std::sin(r)},
               Brown, 1.6);
    }
    n.knot({32, -18}, Brown, 4);
    Horse h;
    h.coat = WoadLight;
    h.farLegs = Madder;
    h.gait = Gait::Walk;
    h.phase = 0.4;
    h.saddle = false;
    h.size = 1.1;
    // Stands ahead of the shafts' end at 96, in the cart's own units, so it turns round with the
    // cart when f is -1.
    drawHorse(n, 128, 0, 1, h);
}

void cookFire(Needle &n, double x, double g) {
    Local l(n, x, g, 1);
    flames(n, 0, -4, 36, 30);
    n.stem(line({{-6, 0}, {18, -70}}), Brown, 2.2);
    n.stem(line({{42, 0}, {18, -70}}), Brown, 2.2);
    n.stem(line({{18, -70}, {18, -50}}), Brown, 1.4);
    // The pot hangs below the tripod's peak at x = 18 and is filled last, so the flames rise
    // behind it.
    QPainterPath pot;
    pot.moveTo(6, -50);
    pot.lineTo(30, -50);
    pot.quadTo(32, -28, 18, -26);
    pot.quadTo(4, -28, 6, -50);
    n.fill(pot, WoadDark, 0, Brown, 5);
}

void porters(Needle &n, double x, double g, int f, bool bell) {
    // Two men carry a load slung from a pole on their shoulders.
    Rng &r = n.rng();
    const QColor dyes[6] = {Madder, WoadLight, Green, Weld, MadderLight, Buff};
    Figure a, b;
    // Dresses both men through a pointer, taking all the draws of the rear man before those of the
    // front one. Their raised arms are set over the walking pose, and the rest of the stride is
    // kept.
    for (Figure *m : {&a, &b}) {
        m->pose = walkPose(r.unit());
        m->pose.shF = 132;
        m->pose.elF = 36;
        m->tunic = dyes[r.below(6)];
        m->hose = r.below(2) ? GreenDark : WoadDark;
        m->hair = dyes[r.below(6)];
        m->hat = r.below(3) ? Headwear::Hair : Headwear::Hood;
        m->size = r.range(1.16, 1.26);
    }
    // The men stand in the caller's coordinates, so the offsets are multiplied by f; at f = -1 the
    // rear man is at x + 44. The pole, from -56 to 62 in local units, juts out past both.
    const double back = x - f * 44, front = x + f * 48;
    drawFigure(n, back, g, f, a);
    {
        // The load is drawn between the two men: over the rear one, under the front one. In the
        // branch for the bell, `b` means its outline and hides the figure of that name, which is
        // in reach again after the block.
        Local l(n, x, g, f);
        const double poleY = -134;
        n.stem(line({{-56, poleY}, {62, poleY + 2}}), Brown, 2.6);
        if (bell) {
            QPainterPath b;
            b.moveTo(-2, poleY + 6);
            b.quadTo(5, poleY, 12, poleY + 6);
            b.lineTo(20, poleY + 48);
            b.lineTo(-10, poleY + 48);
            b.closeSubpath();
            n.stem(line({{5, poleY}, {5, poleY + 6}}), Brown, 2.0);
            n.fill(b, Weld, 90, Brown, 5);
            n.stem(line({{-10, poleY + 44}, {20, poleY + 44}}), Madder, 1.8);
            n.knot({5, poleY + 54}, Brown, 5);
        } else {
            // A coat of mail hung by its arms on the pole.
            QPainterPath mail = poly({{-12, poleY + 2}, {18, poleY + 2}, {30, poleY + 18}, {22, poleY + 22}, {20, poleY + 58},
                                      {6, poleY + 50}, {0, poleY + 60}, {-8, poleY + 50}, {-20, poleY + 58}, {-20, poleY + 22},
                                      {-26, poleY + 18}});
            n.fill(mail, WoadLight, 0, Brown, 3.4);
        }
    }
    drawFigure(n, front, g, f, b);
}

void banner(Needle &n, double x, double g) {
    Local l(n, x, g, 1);
    n.stem(line({{0, 0}, {0, -170}}), Brown, 2.4);
    QPainterPath flag;
    flag.moveTo(0, -166);
    flag.lineTo(44, -160);
    flag.lineTo(36, -150);
    flag.lineTo(46, -140);
    flag.lineTo(0, -136);
    flag.closeSubpath();
    n.fill(flag, Madder, 0, Brown, 6);
    // The border's bird serves as the badge. It sets up its own origin inside the banner's, so (6,
    // -142) is counted from the foot of the pole.
    borderBird(n, 6, -142, 1, Brown);   // the raven
}

// Rises from the base g over x to x + w in whatever units the painter has now, so a building can
// call it inside its own transform. No random numbers are used: the same size gives the same fire.
void flames(Needle &n, double x, double g, double w, double h) {
    // One tongue for each 12 of width, but at least two: a torch 12 wide gets two and a roof fire
    // 62 wide gets five.
    const int tongues = std::max(2, int(w / 12));
    for (int i = 0; i < tongues; ++i) {
        const double cx = x + (i + 0.5) * w / tongues;
        // The remainder runs 0, 1, 2 and repeats, which makes the tongues 0.7, 0.85 and 1.0 of h
        // in turn.
        const double th = h * (0.7 + 0.3 * ((i * 7) % 3) / 2.0);
        QPainterPath t;
        t.moveTo(cx - 7, g);
        t.quadTo(cx - 9, g - th * 0.6, cx + (i % 2 ? 4 : -4), g - th);
        t.quadTo(cx + 10, g - th * 0.5, cx + 7, g);
        t.closeSubpath();
        n.fill(t, i % 2 ? Weld : Madder, 90, i % 2 ? Madder : Brown, 5);
    }
}

// A storm makes the waves higher and shorter and adds breaking crests. The three rows lie from g -
// 8 to g + 10, so the ones further down the picture cover those behind.
void waves(Needle &n, double x0, double x1, double g, bool storm) {
    const double amp = storm ? 5.5 : 3.0;
    const double ys[3] = {g - 8, g + 1, g + 10};
    const QColor cols[3] = {WoadLight, WoadDark, Green};
    for (int r = 0; r < 3; ++r) {
        QPolygonF w;
        // The phase comes from x itself and not from the distance to x0, so two stretches drawn
        // side by side in the same units follow one curve. Each row is shifted by 17 so that the
        // crests don't line up.
        for (double x = x0; x <= x1; x += 3) w << QPointF(x, ys[r] + amp * std::sin((x + r * 17) / (storm ? 9.0 : 13.0)));
        n.stem(w, cols[r], 2.2, 5);
    }
    if (storm) {
        for (double x = x0 + 20; x < x1 - 20; x += 46) {
            QPainterPath curl;
            curl.moveTo(x, g - 10);
            curl.cubicTo(x + 6, g - 30, x + 22, g - 28, x + 18, g - 16);
            n.stemPath(curl, WoadDark, 2.0);
        }
    }
}

void groundLine(Needle &n, double x0, double x1, double g) {
    QPolygonF w;
    // Taken from x itself, as in waves, so neighbouring stretches follow one line. The two ripples
    // add up to 3.7 at most, so the line's centre stays between g + 0.3 and g + 7.7, just under
    // feet that stand on g.
    for (double x = x0; x <= x1; x += 4) w << QPointF(x, g + 4 + 2.2 * std::sin(x / 37.0) + 1.5 * std::sin(x / 11.0));
    n.stem(w, GreenDark, 2.2, 5);
}

void borderBird(Needle &n, double x, double y, int f, const QColor &c) {
    Local l(n, x, y, f);
    n.stem(line({{-2, 0}, {-2, -6}}), Brown, 1.6, 3);
    n.stem(line({{4, 0}, {3, -6}}), Brown, 1.6, 3);
    QPainterPath body = ellipse({0, -11}, 10, 5.5);
    body.addPath(poly({{6, -14}, {12, -20}, {16, -18}, {12, -12}}));
    // The neck was added to the same path as the body and overlaps it; simplified() merges them,
    // so the outline goes round the bird instead of through its breast.
    n.fill(body.simplified(), c, 0, Brown, 5);
    n.fill(poly({{-4, -14}, {6, -14}, {-2, -26}, {-12, -24}}), shade(c, 0.7), 60, Brown, 5);   // wing
    n.stem(line({{16, -18}, {20, -17}}), Brown, 1.6, 3);
    n.stem(line({{-10, -11}, {-16, -6}}), shade(c, 0.7), 2.0, 3);
}

void borderBeast(Needle &n, double x, double y, int f, const QColor &c) {
    Local l(n, x, y, f);
    // The sign of lx splays the legs: feet of the front pair go 2 forward, those of the hind pair
    // 2 back.
    for (double lx : {-9.0, -5.0, 7.0, 11.0}) n.stem(line({{lx, -7}, {lx + (lx > 0 ? 2 : -2), 0}}), Brown, 1.6, 3);
    QPainterPath body = ellipse({0, -11}, 13, 5);
    body.addPath(poly({{9, -14}, {14, -22}, {20, -20}, {18, -14}}));
    n.fill(body.simplified(), c, 0, Brown, 5);
    n.stem(line({{-12, -12}, {-16, -20}, {-10, -24}}), shade(c, 0.7), 1.8, 3);   // curled tail
    n.stem(line({{14, -22}, {13, -26}}), Brown, 1.5, 3);
}

// A leaning bar 6 wide whose top is shifted right by 0.45 of its height. There is no mirrored
// form, so bars at both ends of a picture lean the same way.
void borderBar(Needle &n, double x, double yTop, double yBottom, const QColor &c) {
    const double slant = (yBottom - yTop) * 0.45;
    // Laid along the bar's length, couched across it.
    const double along = std::atan2(yTop - yBottom, slant) * 180.0 / M_PI;
    // The laying angle follows the lean, about -66 degrees for any height. A bar from 8 to 34 is
    // 26 high and its top moves 11.7 to the right.
    n.fill(poly({{x, yBottom}, {x + 6, yBottom}, {x + 6 + slant, yTop}, {x + slant, yTop}}), c, along, Brown, 5);
}

} // namespace tavrel::art

namespace tavrel::art {

using namespace wool;

// Draws one of three designs and varies colours, lean and in part the branching from the
// generator, so that trees of one style still differ. It moves the painter by itself, so each path
// through the switch must reach the restore at the end.
void dividerTree(Needle &n, double x, double g, int style, double h) {
    Rng &r = n.rng();
    QPainter &p = n.painter();
    p.save();
    p.translate(x, g);
    // Both colours and the lean are drawn before the style is looked at, so every style starts
    // from the same three draws.
    const QColor leafA = r.below(2) ? Green : GreenDark;
    const QColor leafB = r.below(2) ? WoadLight : Weld;
    const double lean = r.range(-6, 6);
    switch (style % 3) {
    case 0: {
        // Two stems twisted about each other, branches curling out into leaf lobes.
        QPolygonF a, b;
        const double top = -h * 0.58;
        for (double t = 0; t <= 1.0001; t += 0.04) {
            const double y = top * t;
            a << QPointF(lean * t + 6 * std::sin(t * 11), y);
            b << QPointF(lean * t - 6 * std::sin(t * 11), y);
        }
        n.stem(a, Brown, 3.0);
        n.stem(b, r.below(2) ? Madder : GreenDark, 3.0);
        // Five to seven branches, so the division by branches - 1 below is by 4 at the least.
        const int branches = 5 + r.below(3);
        for (int i = 0; i < branches; ++i) {
            // Spreads the branches evenly from -160 to -20 degrees, with -90 straight up, then
            // shifts each by up to 8. Five of them start from -160, -125, -90, -55 and -20.
            const double ang = -160 + 140.0 * i / (branches - 1) + r.range(-8, 8);
            const double rad = ang * M_PI / 180;
            const double len = h * r.range(0.26, 0.4);
            const QPointF base(lean, top);
            const QPointF tip = base + QPointF(std::cos(rad) * len * 0.85, std::sin(rad) * len);
            QPainterPath br;
            br.moveTo(base);
            br.quadTo(base + QPointF((tip.x() - base.x()) * 0.2, (tip.y() - base.y()) * 0.9), tip);
            n.stemPath(br, Brown, 2.0);
            QPainterPath leaf;
            // The leaf has its stalk at the origin and points up to -34, so turning and moving it
            // joins the stalk to the branch tip. The vein goes through the same transform and
            // therefore stays in the middle.
            leaf.moveTo(0, 0);
            leaf.cubicTo(-13, -8, -9, -30, 0, -34);
            leaf.cubicTo(9, -30, 13, -8, 0, 0);
            QTransform t;
            t.translate(tip.x(), tip.y());
            t.rotate(ang + 90);
            n.fill(t.map(leaf), i % 2 ? leafA : leafB, ang + 90, Brown, 5);
            n.stem(t.map(QPolygonF({QPointF(0, -2), QPointF(0, -28)})), shade(i % 2 ? leafA : leafB, 0.6), 1.3, 4);
        }
        break;
    }
    case 1: {
        // A palmette: a straight trunk, a fan of long leaves bending over.
        n.fill(QPainterPath([&] {
                   QPainterPath t;
                   t.addPolygon(QPolygonF({QPointF(-5, 0), QPointF(-3 + lean, -h * 0.55), QPointF(3 + lean, -h * 0.55), QPointF(5, 0)}));
                   t.closeSubpath();
                   return t;
               }()),
               Brown, 90, QColor(), 6);
        const QPointF top(lean, -h * 0.55);
        // Seven leaves, 30 degrees apart, from straight left over the top to straight right.
        for (int i = 0; i < 7; ++i) {
            const double ang = -180 + 180.0 * i / 6;
            const double rad = ang * M_PI / 180;
            // The sine makes the fan uneven without a random draw: the third leaf is about 0.42 of
            // h long and the sixth only about 0.18, so the left side is fuller.
            const double len = h * (0.3 + 0.12 * std::sin(i * 0.9));
            QPainterPath leaf;
            const QPointF tip = top + QPointF(std::cos(rad) * len, std::sin(rad) * len * 0.8 - 6);
            const QPointF droop = tip + QPointF(std::cos(rad) * 10, 16);
            leaf.moveTo(top);
            // The upper edge bows up by 10 on the way out and the lower one sags by 6 on the way
            // back, which gives the blade its width; between them the end hangs down past the tip.
            leaf.quadTo((top + tip) / 2 + QPointF(0, -10), tip);
            leaf.quadTo(droop, droop + QPointF(0, 4));
            leaf.quadTo((top + tip) / 2 + QPointF(0, 6), top);
            n.fill(leaf, i % 2 ? leafA : leafB, ang, Brown, 6);
        }
        break;
    }
    default: {
        // A tree whose crown bends over in a hook, with a knot of lobes at its end.
        QPainterPath trunk;
        // The foot stays at -6 to 6 while the upper points move with lean, so the tree bends
        // instead of sliding sideways.
        trunk.moveTo(-6, 0);
        trunk.cubicTo(-4, -h * 0.3, 8 + lean, -h * 0.55, 24 + lean, -h * 0.7);
        trunk.cubicTo(40 + lean, -h * 0.78, 38 + lean, -h * 0.58, 26 + lean, -h * 0.56);
        trunk.lineTo(20 + lean, -h * 0.6);
        trunk.cubicTo(4 + lean, -h * 0.5, 6, -h * 0.28, 6, 0);
        trunk.closeSubpath();
        n.fill(trunk, r.below(2) ? Madder : Brown, 80, Brown, 6);
        for (int i = 0; i < 5; ++i) {
            // Five steps of 1.25 radians come to 6.25, nearly a full turn, so the lobes form a
            // ring round the end of the hook.
            const QPointF c(20 + lean + 18 * std::cos(i * 1.25), -h * 0.7 + 16 * std::sin(i * 1.25) - 6);
            QPainterPath lobe;
            lobe.addEllipse(c, 10, 14);
            n.fill(lobe, i % 2 ? leafA : leafB, i * 30, Brown, 5);
        }
        break;
    }
    }
    n.stem(QPolygonF({QPointF(-14, 0), QPointF(14, 0)}), Brown, 2.4);
    p.restore();
}

// Stands on (x, y) and faces along f. Kinds 0 to 4 are special shapes, and any other number gives
// the walking beast. It takes no random draws itself, so the caller decides all the variety.
void borderCreature(Needle &n, double x, double y, int f, const QColor &c, int kind) {
    QPainter &p = n.painter();
    p.save();
    p.translate(x, y);
    p.scale(f, 1);
    // Hides the helper of the same name at the top within this function, and does the same job.
    auto poly = [](std::initializer_list<QPointF> pts) {
        QPainterPath pp;
        pp.addPolygon(QPolygonF(pts));
        pp.closeSubpath();
        return pp;
    };
    const QColor dark = shade(c, 0.7);
    switch (kind) {
    case 0:   // a bird with raised wings
    case 1: { // a bird looking back over its wing
        n.stem(QPolygonF({QPointF(-2, 0), QPointF(-2, -6)}), Brown, 1.6, 3);
        n.stem(QPolygonF({QPointF(4, 0), QPointF(3, -6)}), Brown, 1.6, 3);
        QPainterPath body;
        body.addEllipse(QPointF(0, -11), 10, 5.5);
        // One polygon serves for both birds: looking back, the neck has the same points with x
        // negated. The legs, body and tail are shared, so only the neck, wing and beak differ.
        if (kind == 0) body.addPath(poly({{6, -14}, {12, -20}, {16, -18}, {12, -12}}));
        else body.addPath(poly({{-6, -14}, {-12, -20}, {-16, -18}, {-12, -12}}));
        n.fill(body.simplified(), c, 0, Brown, 5);
        if (kind == 0) {
            n.fill(poly({{-4, -14}, {4, -14}, {10, -30}, {-2, -24}}), dark, 70, Brown, 5);
            n.stem(QPolygonF({QPointF(16, -18), QPointF(20, -17)}), Brown, 1.6, 3);
        } else {
            n.fill(poly({{-4, -14}, {8, -14}, {2, -24}, {-6, -22}}), dark, 50, Brown, 5);
            n.stem(QPolygonF({QPointF(-16, -18), QPointF(-20, -16)}), Brown, 1.6, 3);
        }
        n.stem(QPolygonF({QPointF(-10, -11), QPointF(-17, -5), QPointF(-13, -3)}), dark, 2.0, 3);
        break;
    }
    case 2: { // a beast leaping, forelegs raised
        QPainterPath body;
        body.addEllipse(QPointF(0, -13), 12, 5);
        body.addPath(poly({{8, -16}, {14, -25}, {20, -23}, {16, -15}}));
        n.stem(QPolygonF({QPointF(-8, -10), QPointF(-14, -1)}), Brown, 1.6, 3);
        n.stem(QPolygonF({QPointF(-4, -10), QPointF(-6, 0)}), Brown, 1.6, 3);
        n.stem(QPolygonF({QPointF(8, -12), QPointF(16, -8), QPointF(18, -12)}), Brown, 1.6, 3);
        // The body covers the tops of the legs stitched before it, and its threads are laid at a
        // slight angle, unlike the level threads of the standing beasts.
        n.fill(body.simplified(), c, 10, Brown, 5);
        n.stem(QPolygonF({QPointF(-11, -15), QPointF(-18, -22), QPointF(-14, -26), QPointF(-10, -22)}), dark, 1.8, 3);
        n.stem(QPolygonF({QPointF(15, -25), QPointF(15, -29)}), Brown, 1.5, 3);
        break;
    }
    case 3: { // a winged beast
        for (double lx : {-9.0, 8.0}) n.stem(QPolygonF({QPointF(lx, -7), QPointF(lx + 2, 0)}), Brown, 1.6, 3);
        QPainterPath body;
        body.addEllipse(QPointF(0, -11), 12, 5);
        body.addPath(poly({{8, -13}, {12, -22}, {18, -21}, {16, -13}}));
        n.fill(body.simplified(), c, 0, Brown, 5);
        n.fill(poly({{-4, -14}, {4, -14}, {-2, -27}, {-10, -25}, {-8, -19}}), dark, 60, Brown, 5);
        n.stem(QPolygonF({QPointF(-12, -10), QPointF(-20, -8), QPointF(-22, -14)}), dark, 1.8, 3);
        break;
    }
    case 4: { // a sprig of leaves
        n.stem(QPolygonF({QPointF(0, 0), QPointF(1, -12), QPointF(-1, -24)}), Brown, 1.6, 3);
        // Leaves at -6, -13 and -20 go right, left, right up the stalk; the middle one takes the
        // darker shade.
        for (int i = 0; i < 3; ++i) {
            QPainterPath leaf;
            const double yy = -6 - i * 7;
            const int side = i % 2 ? -1 : 1;
            leaf.addEllipse(QPointF(side * 6, yy), 5, 2.6);
            n.fill(leaf, i == 1 ? dark : c, 0, Brown, 4);
        }
        break;
    }
    // Has the same shapes and stitches as borderBeast, so a change to one needs the same change in
    // the other if they are to stay alike.
    default: { // a beast walking, tail curled
        for (double lx : {-9.0, -5.0, 7.0, 11.0})
            n.stem(QPolygonF({QPointF(lx, -7), QPointF(lx + (lx > 0 ? 2 : -2), 0)}), Brown, 1.6, 3);
        QPainterPath body;
        body.addEllipse(QPointF(0, -11), 13, 5);
        body.addPath(poly({{9, -14}, {14, -22}, {20, -20}, {18, -14}}));
        n.fill(body.simplified(), c, 0, Brown, 5);
        n.stem(QPolygonF({QPointF(-12, -12), QPointF(-16, -20), QPointF(-10, -24)}), dark, 1.8, 3);
        n.stem(QPolygonF({QPointF(14, -22), QPointF(13, -26)}), Brown, 1.5, 3);
        break;
    }
    }
    p.restore();
}

} // namespace tavrel::art

namespace tavrel::art {

using namespace wool;

// Small tales for the margin, drawn round (x, y) on the ground and mirrored by f. Only the
// ploughman and the sower take random draws; the two fables always have the same colours.
void borderScene(Needle &n, double x, double y, int f, int kind) {
    QPainter &p = n.painter();
    Rng &r = n.rng();
    p.save();
    p.translate(x, y);
    p.scale(f, 1);
    auto poly = [](std::initializer_list<QPointF> pts) {
        QPainterPath pp;
        pp.addPolygon(QPolygonF(pts));
        pp.closeSubpath();
        return pp;
    };
    const QColor dyes[5] = {Madder, WoadLight, Green, Weld, MadderLight};
    // Dresses a little man and passes back where his hands are. He is drawn in the scene's
    // mirrored coordinates, so he faces 1 and the hands fit the scene's other points without
    // conversion.
    auto smallMan = [&](const Pose &pose, double at) {
        Figure m;
        m.pose = pose;
        m.tunic = dyes[r.below(5)];
        m.hose = r.below(2) ? GreenDark : WoadDark;
        m.hair = Brown;
        m.hat = r.below(2) ? Headwear::Hood : Headwear::Hair;
        m.size = 0.23;
        return drawFigure(n, at, 0, 1, m);
    };
    // The remainder lets a caller count upwards and cycle through the four; 3 falls to the
    // default.
    switch (kind % 4) {
    case 0: { // a ploughman behind his ox
        for (double lx : {14.0, 18.0, 30.0, 34.0}) n.stem(QPolygonF({QPointF(lx, -7), QPointF(lx + 1, 0)}), Brown, 1.6, 3);
        QPainterPath ox;
        ox.addEllipse(QPointF(24, -11), 12, 5.5);
        ox.addPath(poly({{33, -14}, {40, -15}, {42, -8}, {35, -8}}));
        n.fill(ox.simplified(), dyes[r.below(5)], 0, Brown, 5);
        n.stem(QPolygonF({QPointF(37, -15), QPointF(35, -20), QPointF(39, -21)}), Buff, 1.4, 3);   // horn
        // The yoke-pole back to the plough, its share in the furrow.
        n.stem(QPolygonF({QPointF(14, -12), QPointF(-6, -5)}), Brown, 1.6, 4);
        n.fill(poly({{-6, -6}, {-2, -1}, {-10, 0}, {-12, -3}}), WoadDark, 0, Brown, 3);
        n.stem(QPolygonF({QPointF(-8, -3), QPointF(-16, -13)}), Brown, 1.6, 3);
        Pose walk = walkPose(r.unit());
        // The walking pose is altered before it is used: the arm goes forward to the plough's
        // handle at (-16, -13) and the back bends over it.
        walk.shF = 60;
        walk.lean = 18;
        smallMan(walk, -20);
        n.stem(QPolygonF({QPointF(-30, 1), QPointF(40, 1)}), GreenDark, 1.4, 5);
        break;
    }
    case 1: { // the fox looking up at the crow in the tree, a morsel in its beak
        n.stem(QPolygonF({QPointF(14, 0), QPointF(15, -14), QPointF(13, -22)}), Brown, 2.0, 3);
        // a is the side: the leaf on the left is centred at (7, -19) and the one on the right at
        // (21, -15).
        for (double a : {-1.0, 1.0}) {
            QPainterPath leaf;
            leaf.addEllipse(QPointF(14 + a * 7, -17 + a * 2), 5, 2.5);
            n.fill(leaf, Green, 0, Brown, 3);
        }
        QPainterPath crow;
        crow.addEllipse(QPointF(14, -25), 5, 3);
        crow.addEllipse(QPointF(18, -27), 2.2, 2.2);
        n.fill(crow.simplified(), WoadDark, 0, QColor(), 3);
        n.knot({21.5, -26.5}, Weld, 2.2);
        QPainterPath fox;
        fox.addEllipse(QPointF(-8, -8), 9, 3.8);
        fox.addPath(poly({{-1, -10}, {5, -17}, {8, -14}, {2, -7}}));
        for (double lx : {-14.0, -11.0, -3.0, 0.0}) n.stem(QPolygonF({QPointF(lx, -5), QPointF(lx, 0)}), Brown, 1.4, 3);
        // The fox's body follows its legs so as to cover their tops. The tail and ear come after
        // it and lie on top.
        n.fill(fox.simplified(), Madder, 0, Brown, 4);
        n.stem(QPolygonF({QPointF(-16, -9), QPointF(-24, -4), QPointF(-26, -10)}), MadderLight, 2.0, 3);
        n.stem(QPolygonF({QPointF(5, -17), QPointF(5, -21)}), Brown, 1.2, 2);
        break;
    }
    case 2: { // a sower flinging seed from his bag
        Pose walk = walkPose(r.unit());
        walk.shF = 110;
        walk.elF = 10;
        const Reach hand = smallMan(walk, -4);
        n.fill(poly({{-8, -16}, {-1, -16}, {-2, -9}, {-7, -9}}), Buff, 0, Brown, 3);   // the seed bag
        // The seeds start 4 beyond the front hand and go on in steps of 3.2, so they follow the
        // arm if the pose changes. Their height does not: it falls from -14 to -3, each seed
        // shifted by up to 1.5.
        for (int i = 0; i < 6; ++i) n.knot(QPointF(hand.front.x() + 4 + i * 3.2, -14 + i * 2.2 + r.range(-1.5, 1.5)) , Weld, 1.6);
        for (double bx : {22.0, 30.0}) {   // birds after the seed
            n.stem(QPolygonF({QPointF(bx - 3, -4), QPointF(bx, -2), QPointF(bx + 3, -4)}), WoadDark, 1.4, 2);
        }
        n.stem(QPolygonF({QPointF(-18, 1), QPointF(34, 1)}), GreenDark, 1.4, 5);
        break;
    }
    default: { // the wolf and the crane: the bird's long neck down the wolf's open jaws
        QPainterPath wolf;
        wolf.addEllipse(QPointF(-10, -10), 11, 4.5);
        wolf.addPath(poly({{-1, -12}, {6, -19}, {12, -15}, {6, -9}}));
        for (double lx : {-18.0, -14.0, -5.0, -2.0}) n.stem(QPolygonF({QPointF(lx, -6), QPointF(lx, 0)}), Brown, 1.5, 3);
        n.fill(wolf.simplified(), WoadLight, 0, Brown, 4);
        n.stem(QPolygonF({QPointF(-20, -11), QPointF(-27, -6)}), WoadDark, 1.8, 3);
        n.stem(QPolygonF({QPointF(7, -19), QPointF(6, -23)}), Brown, 1.2, 2);
        for (double lx : {22.0, 25.0}) n.stem(QPolygonF({QPointF(lx, 0), QPointF(lx, -10)}), Brown, 1.3, 3);
        QPainterPath crane;
        crane.addEllipse(QPointF(24, -13), 6, 3.5);
        n.fill(crane, Buff, 0, Brown, 3);
        n.stem(QPolygonF({QPointF(20, -15), QPointF(17, -22), QPointF(13, -16)}), Buff, 1.6, 3);
        // The bill goes on from the neck's end at (13, -16) to (10, -15), inside the wolf's
        // muzzle. It shows only because the wolf was filled first.
        n.stem(QPolygonF({QPointF(13, -16), QPointF(10, -15)}), Brown, 1.2, 2);
        break;
    }
    }
    p.restore();
}

} // namespace tavrel::art
