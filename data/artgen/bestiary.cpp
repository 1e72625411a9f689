/*
 * Draws one animal through a Needle as layered outlines, lines and knots. creature() moves the
 * painter to the ground point, mirrors it if asked, and hands the kind to bird() or beast(), or
 * draws the wyvern itself. Each animal is drawn in its own space: it faces +x, stands on y = 0,
 * and rises into negative y. Beasts take their proportions from buildOf(), while birds derive
 * theirs from the kind inside bird(). The order of drawing is the order of depth, since later
 * shapes lie over earlier ones, so moving a block changes what hides what.
 */
#include "bestiary.h"

#include "shapes.h"

#include <cmath>

namespace tavrel::art {

using namespace wool;

namespace {

// A four-footed beast's build, in border units.
struct Build {
    double len = 24, depth = 10, leg = 9;   // body length and depth, leg length
    double neck = 6, neckUp = 55;           // neck length and how steeply it rises (degrees)
    double head = 6.5, snoutDown = 20;      // head length and its droop
    // Thickens the limbs and head without altering any length: leg width starts from 2.0 instead
    // of 1.6, and the head tapers from 3.4 to 2.4 instead of 2.8 to 1.6.
    bool heavy = false;
};

// Each row fills Build by position, so the numbers must stay in the order of its fields: len,
// depth, leg, neck, neckUp, head, snoutDown, heavy. A kind with no row keeps the defaults written
// in the struct, so it is still drawn, as a generic beast.
Build buildOf(Creature k) {
    Build b;
    switch (k) {
    case Creature::Lion: b = {24, 10, 9, 5, 60, 6.5, 10, false}; break;
    case Creature::Hound: b = {22, 7.5, 11, 6, 50, 7, 14, false}; break;
    case Creature::Boar: b = {24, 11, 6.5, 2, 15, 8, 30, true}; break;
    case Creature::Stag: b = {22, 8.5, 12, 8, 70, 6.5, 35, false}; break;
    case Creature::Goat: b = {20, 9, 9, 5, 65, 6, 30, false}; break;
    case Creature::Ox: b = {26, 12, 8, 3, 25, 7.5, 40, true}; break;
    case Creature::Wolf: b = {24, 8.5, 10, 5, 35, 7.5, 20, false}; break;
    case Creature::Colt: b = {24, 9, 12, 9, 60, 8, 45, false}; break;
    case Creature::Bear: b = {25, 12, 7.5, 4, 30, 7, 20, true}; break;
    case Creature::Camel: b = {22, 9, 13, 10, 40, 6.5, 10, false}; break;
    case Creature::Hare: b = {18, 8, 6, 3, 70, 5.5, 30, false}; break;
    case Creature::Fox: b = {22, 7, 8, 5, 40, 7, 10, false}; break;
    case Creature::Griffin: b = {22, 9, 9, 6, 70, 5.5, 10, false}; break;
    case Creature::WingedLion: b = {22, 9.5, 9, 5, 60, 6.5, 10, false}; break;
    default: break;
    }
    return b;
}

// Turns an angle in degrees, counted anticlockwise from +x, into an offset. The sine is negated
// because y grows downwards here: polar(90, 10) is (0, -10), straight up, and polar(180, 10) is
// (-10, 0), towards the tail.
QPointF polar(double deg, double len) {
    const double r = deg * M_PI / 180.0;
    return {std::cos(r) * len, -std::sin(r) * len};
}

// The lift is the angle of the line from root to tip, so 90 stands upright and more than 90 leans
// towards the tail. The size scales the length, 16 at size 1, and nearly all the other offsets
// with it.
void wing(Needle &n, QPointF root, double lift, const QColor &c, double size = 1.0) {
    // A raised wing of layered feathers.
    const QPointF tip = root + polar(lift, 16 * size);
    const QPainterPath w = smooth({root + QPointF(-5 * size, 1), root + QPointF(5 * size, 0), tip + polar(lift - 70, 4 * size),
                                   tip, tip + polar(lift + 80, 5 * size)},
                                  true);
    n.fill(w, c, lift, Brown, 4);
    // Two bars cross the wing at 45% and 75% of the way to the tip. They are built from lift - 90
    // and lift + 90, so they stay square to the wing at whatever angle it is raised.
    for (double t : {0.45, 0.75})
        n.stem(QPolygonF({root + (tip - root) * t + polar(lift - 90, 3 * size), root + (tip - root) * t + polar(lift + 90, 4 * size)}),
               shade(c, 0.6), 0.9, 2);
}

void beast(Needle &n, Creature k, const QColor &c, bool running, bool look) {
    const Build b = buildOf(k);
    const QColor dark = shade(c, 0.62);
    // The back lies one leg plus one body depth above the ground. For the hound, leg 11 and depth
    // 7.5 give top = -18.5 and bodyY = -14.75, and the belly comes out at top + depth = -11,
    // exactly the leg length.
    const double top = -(b.leg + b.depth);
    const double hx = b.len / 2 - 3, bx = -b.len / 2 + 3;   // fore and hind leg roots
    const double bodyY = top + b.depth / 2;
    // Legs: far pair first, a shade darker, then the body, then the near pair.
    auto legPair = [&](bool nearSide) {
        // The far pair is set 2.2 inwards at both ends, so its legs show between the near ones
        // instead of being hidden behind them.
        const double off = nearSide ? 0 : 2.2;
        const QColor lc = nearSide ? shade(c, 0.85) : dark;
        const double reach = running ? 7 : nearSide ? 2 : -1.5;
        // The legs start 2 below the middle of the body, inside its outline. The body therefore
        // covers the tops of the far pair, while the near pair, drawn last, overlaps it.
        const QPointF fr(hx - off, bodyY + 2), hr(bx + off, bodyY + 2);
        // At a run the feet are thrown outwards and leave the ground: the fore feet at y = -3, the
        // hind feet at -2. Standing feet rest on y = 0.
        const QPointF fFoot = running ? QPointF(hx + 9 - off, -3) : QPointF(hx + reach - off, 0);
        const QPointF hFoot = running ? QPointF(bx - 10 + off, -2) : QPointF(bx - reach + off, 0);
        // The joints are midpoints pushed off the straight line, the knee forwards and the hock
        // backwards, which gives the two legs their opposite bends.
        const QPointF fKnee = (fr + fFoot) / 2 + QPointF(running ? 2 : 0.5, 0);
        const QPointF hHock = (hr + hFoot) / 2 + QPointF(-2.2, 0.5);
        const double w = b.heavy ? 2.0 : 1.6;
        n.fill(tube({fr, fKnee, fFoot}, {w + 0.8, w, w * 0.8}), lc, 90, Brown, 3);
        n.fill(tube({hr, hHock, hFoot}, {w + 1.6, w, w * 0.8}), lc, 90, Brown, 3);
        for (QPointF foot : {fFoot, hFoot}) n.stem(QPolygonF({foot + QPointF(-1.2, 0.4), foot + QPointF(1.8, 0.4)}), Brown, 1.6, 2);
    };
    legPair(false);
    // The tail.
    const QPointF rump(-b.len / 2 + 1, bodyY - 1);
    switch (k) {
    case Creature::Lion:
    case Creature::WingedLion:
    case Creature::Griffin: {
        const QPainterPath t = smooth({rump, rump + QPointF(-5, 2), rump + QPointF(-6, -8), rump + QPointF(2, -13), rump + QPointF(8, -11)}, false);
        n.stemPath(t, dark, 1.5, 3);
        n.fill(smooth({rump + QPointF(7, -13), rump + QPointF(12, -10), rump + QPointF(8, -8)}, true), dark, 0, Brown, 3);
        break;
    }
    case Creature::Hound:
        n.stemPath(smooth({rump, rump + QPointF(-5, -4), rump + QPointF(-6, -11)}, false), dark, 1.5, 3);
        break;
    case Creature::Fox:
    case Creature::Wolf: {
        // The fox's tail streams out almost level, 15 back and 2 up; the wolf's hangs, 9 back and
        // 9 down.
        const QPointF end = rump + (k == Creature::Fox ? QPointF(-15, -2) : QPointF(-9, 9));
        n.fill(tube({rump, (rump + end) / 2 + QPointF(-1, -1), end}, {1.8, 3.2, 1.2}), k == Creature::Fox ? c : dark, 0, Brown, 3);
        if (k == Creature::Fox) n.knot(end, Buff, 2.4);
        break;
    }
    case Creature::Ox:
    case Creature::Colt:
    case Creature::Camel:
    case Creature::Goat: {
        const QPainterPath t = smooth({rump, rump + QPointF(-3, 4), rump + QPointF(-3, 12)}, false);
        n.stemPath(t, dark, k == Creature::Colt ? 2.6 : 1.4, 3);
        if (k == Creature::Ox) n.knot(rump + QPointF(-3, 13), dark, 2.6);
        break;
    }
    case Creature::Boar:
        n.stemPath(smooth({rump, rump + QPointF(-3, -1), rump + QPointF(-2, 2), rump + QPointF(-4, 3)}, false), dark, 1.2, 2);
        break;
    case Creature::Hare:
    case Creature::Stag:
    case Creature::Bear: n.knot(rump + QPointF(-1, -1), k == Creature::Hare ? Linen : dark, 3.2); break;
    default: break;
    }
    // Body.
    QPainterPath body = smooth({{-b.len / 2, bodyY}, {-b.len / 2 + 3, top - (k == Creature::Camel ? 0 : 0.5)},
                                {0, top + (k == Creature::Boar || k == Creature::Bear ? -1.5 : 0.8)}, {b.len / 2 - 2, top - 0.5},
                                {b.len / 2, bodyY}, {b.len / 2 - 3, top + b.depth}, {-b.len / 2 + 3, top + b.depth}},
                               true);
    // The hump is merged into the body path before filling, so that both share one outline with no
    // seam where they meet.
    if (k == Creature::Camel) body = body.united(smooth({{-6, top + 1}, {-1, top - 8}, {4, top + 1}}, true));
    // Neck and head.
    const double lookSign = look ? -1 : 1;
    // The neck root stays at the shoulder whichever way the beast looks; the neck and head alone
    // swing over.
    const QPointF neckRoot(b.len / 2 - 4, top + 2.5);
    // Looking back mirrors the angle about the vertical: the lion's 60 becomes 120.
    const double neckAngle = look ? 180 - b.neckUp : b.neckUp;
    const QPointF poll = neckRoot + polar(neckAngle, b.neck + 2);
    // The snout must droop in both directions, hence the change of sign: for the lion's droop of
    // 10, -10 points ahead and down, and 190 points back and down.
    const double headAngle = look ? 180 + b.snoutDown : -b.snoutDown;
    const QPointF nose = poll + polar(headAngle, b.head);
    const QPainterPath neck = tube({neckRoot, poll}, {b.depth * 0.36, b.depth * 0.26});
    const QPainterPath headShape = tube({poll, nose}, {b.heavy ? 3.4 : 2.8, b.heavy ? 2.4 : 1.6});
    const QColor coat = k == Creature::Griffin ? c : c;
    // Body and neck are filled as one path, so no outline cuts across the shoulder. The head
    // follows separately, over the end of the neck.
    n.fill(body.united(neck), coat, 0, Brown, 5);
    if (k == Creature::Lion || k == Creature::WingedLion) {
        // The mane, a ruff of curls about the neck.
        n.fill(smooth({neckRoot + QPointF(-3, 3), neckRoot + QPointF(-2, -5), poll + QPointF(-3 * lookSign, -3), poll + QPointF(3 * lookSign, -1),
                       poll + QPointF(2 * lookSign, 4), neckRoot + QPointF(4, 4)},
                      true),
               k == Creature::Lion ? shade(Weld, 0.85) : dark, neckAngle, Brown, 3);
        for (double t : {0.3, 0.6}) n.stem(QPolygonF({neckRoot + (poll - neckRoot) * t + QPointF(-2, 0), neckRoot + (poll - neckRoot) * t + QPointF(2, 1)}), Brown, 0.9, 2);
    }
    // This head is placed by fixed offsets from the poll, so the head length and droop in the
    // griffin's row have no effect on the drawing.
    if (k == Creature::Griffin) {
        // An eagle's head and a hooked beak on the lion's body.
        n.fill(smooth({poll + QPointF(-2.6, 2), poll + QPointF(0, -3), poll + QPointF(3.6 * lookSign, -1.6), poll + QPointF(2, 2.6)}, true), Weld, 0, Brown, 3);
        n.fill(smooth({poll + QPointF(3.4 * lookSign, -1.8), poll + QPointF(6.6 * lookSign, 0.4), poll + QPointF(4.2 * lookSign, 2.2), poll + QPointF(3 * lookSign, 0.6)}, true), Madder, 0, Brown, 2);
        n.knot(poll + QPointF(1.2 * lookSign, -0.8), Brown, 1.4);
    } else {
        n.fill(headShape, coat, headAngle, Brown, 3);
        n.knot(poll + polar(headAngle, b.head * 0.35) + QPointF(0, -1), Brown, 1.4);   // the eye
    }
    if (k == Creature::Boar) {
        // Six bristles, at t = 0.10, 0.24, 0.38, 0.52, 0.66 and 0.80 of the body's length, each
        // leaning 1.5 towards the tail.
        for (double t = 0.1; t < 0.9; t += 0.14) n.stem(QPolygonF({QPointF(-b.len / 2 + b.len * t, top - 0.6), QPointF(-b.len / 2 + b.len * t - 1.5, top - 3.8)}), dark, 1.1, 2);
        n.stem(QPolygonF({nose + QPointF(-2 * lookSign, 0.6), nose + QPointF(-0.4 * lookSign, -2.6)}), Linen, 1.3, 2);   // the tusk
    }
    // Ears, horns and antlers.
    const QPointF earAt = poll + QPointF(-0.6 * lookSign, -1.6);
    switch (k) {
    case Creature::Stag: {
        // One pass for each antler, with s moving the base 1.2 to either side. The beam leans away
        // from the snout and its two tines point towards it.
        for (double s : {-1.0, 1.0}) {
            const QPointF base = earAt + QPointF(s * 1.2, 0);
            const QPointF tip = base + QPointF(-3 * lookSign + s, -10);
            n.stem(QPolygonF({base, base + QPointF(-1 * lookSign, -5), tip}), Buff, 1.3, 2);
            n.stem(QPolygonF({base + QPointF(-1 * lookSign, -5), base + QPointF(2 * lookSign + s, -8)}), Buff, 1.1, 2);
            n.stem(QPolygonF({base + QPointF(-0.6 * lookSign, -2.6), base + QPointF(3 * lookSign, -4)}), Buff, 1.1, 2);
        }
        break;
    }
    case Creature::Goat:
        n.stemPath(smooth({earAt, earAt + QPointF(-4 * lookSign, -5), earAt + QPointF(-8 * lookSign, -3), earAt + QPointF(-9 * lookSign, 1)}, false), Buff, 1.6, 2);
        n.stem(QPolygonF({nose + QPointF(-1 * lookSign, 1), nose + QPointF(-1.6 * lookSign, 4.4)}), dark, 1.3, 2);   // the beard
        break;
    case Creature::Ox:
        n.stemPath(smooth({earAt + QPointF(-1, 0), earAt + QPointF(3 * lookSign, -4), earAt + QPointF(6 * lookSign, -5)}, false), Buff, 1.6, 2);
        break;
    case Creature::Hare:
        for (double s : {0.0, 1.6}) n.fill(tube({earAt + QPointF(-s * lookSign, 0), earAt + QPointF((-4 - s) * lookSign, -8)}, {1.2, 1.0}), c, 60, Brown, 2);
        break;
    case Creature::Bear:
        n.knot(earAt + QPointF(-1.4 * lookSign, 0.4), dark, 2.6);
        break;
    case Creature::Colt:
        // Four tufts of mane at t = 0, 0.25, 0.5 and 0.75 up the neck.
        for (double t = 0.0; t < 1.0; t += 0.25)
            n.stem(QPolygonF({neckRoot + (poll - neckRoot) * t + QPointF(-1.5, -1.5), neckRoot + (poll - neckRoot) * t + QPointF(-4.5 * lookSign, -2.4)}), dark, 1.3, 2);
        // The colt goes on to get the plain ear below. The cases that break above draw their own
        // horns or ears and must not reach it.
        [[fallthrough]];
    default:
        if (k != Creature::Griffin) n.fill(smooth({earAt, earAt + QPointF(-1.2 * lookSign, -4), earAt + QPointF(1.4 * lookSign, 0.4)}, true), dark, 90, Brown, 2);
        break;
    }
    if (k == Creature::Griffin || k == Creature::WingedLion) wing(n, QPointF(-2, top + 1), 110, k == Creature::Griffin ? Weld : shade(c, 1.15), 0.9);
    // The near legs come last, so they lie over the body and over a wing if there is one.
    legPair(true);
}

// Everything is stacked upwards from the legs: leg length sets the body's middle, the body or neck
// sets the head's centre, and the beak, eyes, comb and crest hang from that centre. Looking back
// turns the neck of a swan or crane, and otherwise just what sits on the head.
void bird(Needle &n, Creature k, const QColor &c, bool look) {
    const QColor dark = shade(c, 0.62);
    const double lookSign = look ? -1 : 1;
    // Legs first.
    const double legLen = k == Creature::Crane ? 10 : k == Creature::Swan ? 2 : k == Creature::Owl ? 2.5 : 5;
    for (double lx : {-1.6, 2.0})
        n.stem(QPolygonF({QPointF(lx, -legLen - 1), QPointF(lx + 0.6, 0)}), Weld, 1.1, 2);
    for (double lx : {-1.0, 2.6}) n.stem(QPolygonF({QPointF(lx - 1.6, 0.2), QPointF(lx + 2.4, 0.2)}), Weld, 1.1, 2);
    // The body's middle in height: -15 for the crane on its legs of 10, -7 for the swan on its
    // legs of 2.
    const double by = -legLen - (k == Creature::Owl ? 7 : 5);
    if (k == Creature::Peacock) {
        // The fan of the tail spread behind, each feather with its eye.
        const QPointF root(-4, by);
        QPainterPath fan = smooth({root, root + polar(100, 18), root + polar(125, 21), root + polar(150, 20), root + polar(175, 17), root + QPointF(-6, 2)}, true);
        n.fill(fan, Green, 130, Brown, 4);
        for (double a : {105.0, 125.0, 145.0, 165.0}) {
            // The larger dark knot has to come first, as the smaller bright one is set on top of
            // it to make the eye.
            n.knot(root + polar(a, 16), WoadDark, 3.2);
            n.knot(root + polar(a, 16), Weld, 1.4);
        }
    }
    if (k == Creature::Cock) {
        for (int i = 0; i < 3; ++i)
            n.stemPath(smooth({QPointF(-6, by - 1), QPointF(-11 - i, by - 8 + i * 2), QPointF(-14 - i, by - 1 + i * 3)}, false),
                       i == 1 ? Green : dark, 1.6, 3);
    }
    const bool upright = k == Creature::Owl || k == Creature::Eagle;
    const double bl = k == Creature::Swan ? 17 : k == Creature::Dove ? 11 : k == Creature::Crane ? 13 : upright ? 8 : 14;
    const double bh = k == Creature::Owl ? 9 : upright ? 7 : 5.2;
    QPainterPath body = smooth({{bl / 2, by - bh * 0.4}, {0, by - bh}, {-bl / 2, by - bh * 0.2}, {-bl / 2 - 5, by + 1.5}, {-bl / 2 + 2, by + 0.5},
                                {0, by + bh * 0.6}, {bl / 2 - 1, by + bh * 0.3}},
                               true);
    // The owl and the eagle replace the long body with an upright one. For the owl, by = -9.5 and
    // bh = 9, so it runs from -23.9 down to -2.3, and the head is centred at -26.5.
    if (upright) body = smooth({{0, by - bh * 1.6}, {3.6, by - bh}, {4, by}, {1, by + bh * 0.8}, {-3, by + bh * 0.8}, {-4, by - bh * 0.4}}, true);
    n.fill(body, c, upright ? 90 : 0, Brown, 4);
    // Neck and head.
    QPointF headC;
    if (k == Creature::Swan || k == Creature::Crane) {
        const QPointF root(bl / 2 - 2, by - 2);
        const std::vector<QPointF> neck = k == Creature::Swan
            ? std::vector<QPointF>{root, root + QPointF(4 * lookSign, -6), root + QPointF(0, -12), root + QPointF(3 * lookSign, -15)}
            : std::vector<QPointF>{root, root + QPointF(2 * lookSign, -6), root + QPointF(0, -11), root + QPointF(2 * lookSign, -14)};
        // One width for each point of the neck; a point added to either list above needs a width
        // here too.
        n.fill(tube(neck, {2.2, 1.5, 1.3, 1.4}), k == Creature::Swan ? c : shade(c, 1.1), 90, Brown, 3);
        // The neck's last point becomes the centre of the head, so reshaping the neck carries the
        // head and beak along.
        headC = neck.back();
    } else if (upright) {
        headC = QPointF(0.6, by - bh * 1.6 - 2.6);
    } else {
        headC = QPointF(bl / 2 + 1, by - bh - 1);
    }
    const double hr = k == Creature::Owl ? 4.6 : 2.8;
    QPainterPath hd;
    hd.addEllipse(headC, hr, hr * (k == Creature::Owl ? 0.9 : 0.95));
    n.fill(hd, k == Creature::Eagle ? Linen : c, 0, Brown, 2);
    const double beakLen = k == Creature::Crane ? 8 : k == Creature::Swan ? 4 : 3.4;
    const QPointF beakRoot = headC + QPointF(hr * 0.8 * lookSign, 0.2);
    n.fill(smooth({beakRoot + QPointF(0, -1.1), beakRoot + QPointF(beakLen * lookSign, k == Creature::Eagle ? 1.6 : 0.6), beakRoot + QPointF(0, 1.1)}, true),
           k == Creature::Raven ? Brown : Weld, 0, Brown, 2);
    if (k == Creature::Owl) {
        // The owl faces the viewer, with two eyes and two ear tufts set evenly about the head, so
        // looking back moves nothing but its beak.
        for (double s : {-1.6, 1.6}) {
            n.knot(headC + QPointF(s, -0.4), Weld, 2.6);
            n.knot(headC + QPointF(s, -0.4), Brown, 1.2);
            n.stem(QPolygonF({headC + QPointF(s * 1.6, -3.2), headC + QPointF(s * 2.6, -6)}), dark, 1.2, 2);
        }
    } else {
        n.knot(headC + QPointF(0.8 * lookSign, -0.6), Brown, 1.3);
    }
    if (k == Creature::Cock) n.fill(smooth({headC + QPointF(-2, -2), headC + QPointF(0, -5.6), headC + QPointF(2.6, -2.4)}, true), Madder, 0, Brown, 2);
    if (k == Creature::Peacock)
        for (double dx : {-1.0, 0.6, 2.0}) n.stem(QPolygonF({headC + QPointF(0, -2), headC + QPointF(dx * lookSign, -6)}), WoadDark, 0.9, 2);
    // The wing: raised on the eagle and the dove, folded on the rest.
    if (k == Creature::Eagle) {
        // The two wings spread evenly about the vertical, at 120 and 60 degrees, the rear one
        // darker.
        wing(n, QPointF(-1, by - bh), 120, dark, 0.85);
        wing(n, QPointF(1, by - bh), 60, shade(c, 1.1), 0.85);
    } else if (k == Creature::Dove || k == Creature::Raven) {
        // The raven shares this single raised wing; the sprig on the next line is the dove's
        // alone.
        wing(n, QPointF(-1, by - 1), 120, dark, 0.8);
        if (k == Creature::Dove) n.stem(QPolygonF({beakRoot + QPointF(2 * lookSign, 0.5), beakRoot + QPointF(6 * lookSign, 3)}), Green, 1.4, 2);
    } else if (k != Creature::Owl) {
        n.fill(smooth({QPointF(-bl / 2 + 1, by - 1), QPointF(bl / 4, by - bh * 0.7), QPointF(bl / 2 - 3, by), QPointF(-bl / 2 + 3, by + 2)}, true), dark, 0,
               Brown, 3);
    } else {
        for (double yy : {by - 3, by + 0.5}) n.stem(QPolygonF({QPointF(-2.6, yy), QPointF(0, yy + 1.4), QPointF(2.6, yy)}), dark, 0.9, 2);
    }
}

} // namespace

// The point (x, y) is where the feet stand. An f of 1 keeps the animal facing right and -1 turns
// it left; looking back is relative to that facing. Birds ignore running, and the wyvern ignores
// both running and look. A new bird must be added to the list of cases here, or it falls to the
// default and is drawn on four legs.
void creature(Needle &n, double x, double y, int f, Creature kind, const QColor &c, bool running, bool look) {
    QPainter &p = n.painter();
    p.save();
    p.translate(x, y);
    // Scaling after the move mirrors the animal about its own x. With x = 100 and f = -1, a point
    // at 9 lands on 91; in the other order it would land on -109.
    p.scale(f, 1);
    switch (kind) {
    case Creature::Wyvern: {
        // Two legs, raised wings and a knotted tail.
        const QColor dark = shade(c, 0.62);
        n.stemPath(smooth({{-6, -10}, {-14, -6}, {-18, -12}, {-13, -16}, {-10, -12}, {-16, -3}, {-20, -2}}, false), dark, 1.8, 3);
        // The legs start at y = -9, inside the body drawn next, which hides their tops.
        for (double lx : {-2.0, 3.0}) n.fill(tube({{lx, -9}, {lx + 1.4, -4.6}, {lx, 0}}, {2.0, 1.4, 1.2}), dark, 90, Brown, 3);
        const QPainterPath body = smooth({{-8, -10}, {-2, -15}, {6, -14}, {9, -9}, {2, -6}, {-6, -7}}, true);
        const QPainterPath neck = tube({{6, -13}, {10, -19}, {13, -21}}, {2.6, 1.8, 1.6});
        n.fill(body.united(neck), c, 0, Brown, 4);
        n.fill(smooth({{12, -23}, {18, -21.6}, {19, -19.4}, {12, -19}}, true), c, 0, Brown, 3);
        n.stem(QPolygonF({QPointF(19, -19.6), QPointF(22, -18), QPointF(20, -17)}), Madder, 1.1, 2);   // the forked tongue
        n.knot({14.6, -21.6}, Brown, 1.3);
        wing(n, QPointF(-1, -14), 105, shade(c, 1.15), 0.9);
        break;
    }
    case Creature::Eagle:
    case Creature::Peacock:
    case Creature::Crane:
    case Creature::Cock:
    case Creature::Swan:
    case Creature::Owl:
    case Creature::Dove:
    case Creature::Raven: bird(n, kind, c, look); break;
    default: beast(n, kind, c, running, look); break;
    }
    // Undoes the move and the mirroring for the caller, so each case must leave the switch by
    // break and not by return.
    p.restore();
}

} // namespace tavrel::art
