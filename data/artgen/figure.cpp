/*
 * Draws people and horses in profile through a Needle, working from joint angles. The pose
 * functions turn a phase number into a Pose; drawFigure() turns those angles into joint positions,
 * drops them onto the ground or a seat, then paints from the far limbs to the near ones and
 * returns where the hands ended up. drawHorse() builds its animal the same way and calls
 * drawFigure() for a rider inside its own painter transform, so the returned back hand can anchor
 * the reins. Shapes are built facing +x and mirrored by the facing factor. Both functions save the
 * Needle's painter on entry and restore it before they finish.
 */
#include "figure.h"

#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <QTransform>

namespace tavrel::art {

using namespace wool;

namespace {

// Limb lengths in figure units before Figure::size is applied. Thigh, Shin and Torso are also
// multiplied by Figure::tall; Upper, Fore and HeadR are not, so a tall figure gets longer legs and
// trunk but the same arms and head.
constexpr double Thigh = 27, Shin = 27, Torso = 40, Upper = 20, Fore = 19, HeadR = 8;

// Pose angles start from straight down and turn forward, with y growing downward as in the
// painter: 0 gives (0, 1), 90 gives (1, 0) forward and 180 gives (0, -1) up. Limb and held item
// angles in a Pose or Figure are read this way, which differs from the convention of along().
QPointF dir(double deg) {
    const double r = deg * M_PI / 180.0;
    return {std::sin(r), std::cos(r)};
}

// closeSubpath() matters when the path is outlined as well as filled, since it adds the edge from
// the last point back to the first.
QPainterPath polygon(std::initializer_list<QPointF> pts) {
    QPainterPath p;
    p.addPolygon(QPolygonF(pts));
    p.closeSubpath();
    return p;
}

// Ordinary screen angle in degrees from +x towards +y, so a line pointing straight down gives 90
// where dir() would call it 0. Coincident points give 0, because atan2(0, 0) does.
double along(QPointF a, QPointF b) { return std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI; }

} // namespace

// --- Poses -------------------------------------------------------------------

Pose standPose(double ph) {
    // Fields not set here keep the defaults of Pose. Hip and shoulder angles are absolute,
    // measured as in dir(); knee and elbow angles are added to the hip or shoulder above them, so
    // a negative knee swings the shin backwards.
    Pose p;
    p.hipF = 6 + 4 * ph;
    p.hipB = -6 - 3 * ph;
    p.shF = 12 + 20 * ph;
    p.elF = 30;
    return p;
}
Pose walkPose(double ph) {
    Pose p;
    // One factor scales both legs and the shoulders, so the stride opens and closes as a whole. At
    // ph = 1 the front thigh is at 26 degrees and the back one at -22; at ph = 0 s is 0.6 and they
    // close to 15.6 and -13.2.
    const double s = 0.6 + 0.4 * ph;
    p.lean = 4;
    // The front arm takes the opposite sign to the front leg, and the back arm to the back leg,
    // which gives the counter-swing of a walk.
    p.hipF = 26 * s;
    p.kneeF = -8;
    p.hipB = -22 * s;
    p.kneeB = -26 * s;
    p.shF = -18 * s;
    p.elF = 30;
    p.shB = 24 * s;
    p.elB = 20;
    return p;
}
Pose pointPose(double ph) {
    // Legs and any back arm defaults come from the standing pose with the same phase, so a change
    // to standPose() also moves this one. Only the front arm and the head are overridden.
    Pose p = standPose(ph);
    p.shF = 100 + 20 * ph;
    p.elF = 10;
    p.head = 6;
    return p;
}
Pose fightPose(double ph) {
    Pose p;
    p.lean = 8 + 6 * ph;
    p.hipF = 34;
    p.kneeF = -30;
    p.hipB = -26;
    p.kneeB = -6;
    // The weapon arm raised forward of the face, never across it.
    p.shF = 118 + 14 * ph;
    // Added to the shoulder this puts the forearm at 160 degrees for ph = 0, 20 short of straight
    // up. What the hand holds is aimed separately by Figure::heldAngle, so changing the arm
    // doesn't turn the weapon.
    p.elF = 42;
    p.shB = 60;
    p.elB = 30;
    return p;
}
Pose thrustPose(double ph) {
    // Keeps the lunge and back arm of fightPose() and lowers the front arm: the forearm runs from
    // 80 degrees at ph = 0, just below level, to 95 at ph = 1, just above it.
    Pose p = fightPose(ph);
    p.shF = 70 + 15 * ph;
    p.elF = 10;
    return p;
}
Pose fallPose(double ph) {
    Pose p;
    // Negative lean tips the torso backwards, from 40 degrees at ph = 0 to 65 at ph = 1, while the
    // front thigh rises from 60 to 80.
    p.lean = -40 - 25 * ph;
    p.hipF = 60 + 20 * ph;
    p.kneeF = -50;
    p.hipB = 20;
    p.kneeB = -70;
    p.shF = 150;
    p.elF = 20;
    p.shB = -140;
    p.elB = -20;
    p.head = -20;
    return p;
}
Pose deadPose(double ph) {
    Pose p;
    // Makes drawFigure() count head, shoulder and hip when it looks for the lowest part, and gives
    // the shoes a fixed turn. Without it the figure would be rested on feet and knees alone and
    // the trunk could sink below the ground.
    p.lying = true;
    // Near -90 the torso lies flat behind the hips; the thighs at 90 and 96 carry the body on in
    // the same line in front of them.
    p.lean = -90 + 6 * ph;
    p.hipF = 90;
    p.kneeF = -14 * ph;
    p.hipB = 96;
    p.kneeB = -30;
    p.shF = 20 + 60 * ph;
    p.elF = 10;
    p.shB = -90;
    p.elB = 0;
    p.head = -10;
    return p;
}
Pose kneelPose(double ph) {
    Pose p;
    p.lean = 14 + 8 * ph;
    p.hipF = 80;
    // Cancels the raised thigh and leaves the front shin at -8 degrees, almost upright, while the
    // back shin ends at -90, level with the ground behind the knee.
    p.kneeF = -88;
    p.hipB = 10;
    p.kneeB = -100;
    p.shF = 110 + 30 * ph;
    p.elF = 15;
    p.shB = 60;
    p.elB = 40;
    p.head = 12;
    return p;
}
Pose seatedPose(double seat, double ph) {
    Pose p;
    // Height of the hips above the ground line. It must be above zero to take effect: drawFigure()
    // treats zero or less as not seated and rests the figure on its feet or knees instead.
    p.seat = seat;
    p.hipF = 84;
    // Undoes the thigh's 84 degrees, so the front shin hangs straight down at ph = 0 and swings 10
    // degrees forward at ph = 1.
    p.kneeF = -84 + 10 * ph;
    p.hipB = 80;
    p.kneeB = -90;
    p.shF = 60 + 40 * ph;
    p.elF = 40;
    p.shB = 20;
    p.elB = 40;
    return p;
}
Pose carryPose(double ph) {
    // The walk supplies legs and lean; both arms are then replaced by fixed ones whose forearms
    // stand at 168 and 170 degrees, nearly straight up, so the load stays steady while the legs
    // move.
    Pose p = walkPose(ph);
    p.shF = 128;
    p.elF = 40;
    p.shB = 136;
    p.elB = 34;
    return p;
}
Pose haulPose(double ph) {
    Pose p;
    p.lean = -18 - 6 * ph;
    p.hipF = 40;
    p.kneeF = -10;
    p.hipB = -14;
    p.kneeB = -16;
    p.shF = 70;
    p.elF = 10;
    p.shB = 80;
    p.elB = 10;
    return p;
}
Pose rowPose(double ph) {
    // A fixed phase of 0 keeps the legs still while the stroke moves the body: lean goes from -10
    // to 12 and both arms swing 30 degrees further forward as ph goes from 0 to 1.
    Pose p = seatedPose(30, 0);
    p.lean = -10 + 22 * ph;
    p.shF = 60 + 30 * ph;
    p.elF = 10;
    p.shB = 70 + 30 * ph;
    p.elB = 10;
    return p;
}
Pose chopPose(double ph) {
    // Only the legs survive from fightPose(): the lean and both arms are overwritten, so the phase
    // moves the front shoulder and nothing else.
    Pose p = fightPose(ph);
    p.lean = 10;
    p.shF = 126 + 10 * ph;
    p.elF = 44;
    p.shB = 122;
    p.elB = 40;
    return p;
}
Pose shootPose(double ph) {
    Pose p;
    p.lean = 4;
    p.hipF = 24;
    p.kneeF = -6;
    p.hipB = -20;
    p.kneeB = -4;
    p.shF = 92 + 6 * ph;
    // A straight elbow holds the bow arm out at full length. The back hand set by shB and elB
    // matters too, because heldItem() draws the bowstring and arrow through it.
    p.elF = 0;
    p.shB = 92;
    p.elB = 70;
    return p;
}
Pose ridePose(double ph) {
    Pose p;
    p.lean = 4;
    // Any positive value selects the seated rule in drawFigure(), and 1 puts the hips one unit
    // above the given ground line. drawHorse() passes the saddle height as that line, so the hips
    // land on the saddle and the feet hang below it.
    p.seat = 1;
    p.hipF = 62;
    p.kneeF = -70;
    p.hipB = 62;
    p.kneeB = -70;
    p.shF = 70 + 20 * ph;
    p.elF = 30;
    p.shB = 40;
    p.elB = 40;
    // Makes drawFigure() leave out the back leg, which the horse would hide, and paint the front
    // leg after the tunic instead.
    p.mounted = true;
    return p;
}

// --- Figures -----------------------------------------------------------------

namespace {

// Draws the item in figure coordinates with the hand as its grip point. Most shapes are laid out
// along the direction of `angle`, read as in dir(); the staff group and the hawk ignore it and
// stay upright. `otherHand` matters only to the bow and `groundY` only to long staffs.
void heldItem(Needle &n, Held what, QPointF hand, double angle, double groundY, QPointF otherHand) {
    const QPointF d = dir(angle);
    // Square to the item. For an item held straight up, d = (0, -1) and nn = (1, 0), so blades
    // built on +nn face forward; for one held level forward they face down.
    const QPointF nn(-d.y(), d.x());
    switch (what) {
    case Held::None: break;
    case Held::Spear: {
        // The hand grips the shaft 34 units from its tail and 56 from its tip. The head reaches 9
        // further, so the whole weapon spans 99 units.
        const QPointF tail = hand - d * 34, tip = hand + d * 56;
        n.stem(QPolygonF({tail, tip}), Brown, 1.7, 6);
        n.fill(polygon({tip + d * 9, tip + nn * 3, tip - d * 3, tip - nn * 3}), WoadDark, angle, QColor());
        break;
    }
    case Held::Sword:
        n.stem(QPolygonF({hand, hand + d * 30}), WoadLight, 2.3, 5);
        n.stem(QPolygonF({hand + nn * 5 + d * 3, hand - nn * 5 + d * 3}), Weld, 2.0, 4);
        break;
    case Held::Axe: {
        const QPointF end = hand + d * 26;
        n.stem(QPolygonF({hand - d * 10, end}), Brown, 2.0, 5);
        n.fill(polygon({end - d * 2, end + nn * 9 - d * 6, end + nn * 10 + d * 5, end + d * 3}), WoadDark, angle,
               Brown, 4);
        break;
    }
    case Held::Adze: {
        const QPointF end = hand + d * 16;
        n.stem(QPolygonF({hand - d * 6, end}), Brown, 2.0, 4);
        n.fill(polygon({end, end + nn * 8 + d * 2, end + nn * 8 - d * 3}), WoadDark, angle, Brown, 4);
        break;
    }
    case Held::Club:
        n.stem(QPolygonF({hand - d * 6, hand + d * 24}), Brown, 3.0, 5);
        n.knot(hand + d * 24, Brown, 5);
        break;
    case Held::Bow: {
        QPainterPath bow;
        bow.moveTo(hand - nn * 26);
        // The control point lies 16 ahead of the hand, but a quadratic curve passes halfway to it,
        // so the belly of the bow bulges 8 units beyond the grip.
        bow.quadTo(hand + d * 16, hand + nn * 26);
        n.stemPath(bow, Brown, 2.2);
        // The string is bent through the other hand, so the draw follows from the pose: moving the
        // back arm changes how far the bow looks pulled.
        n.stem(QPolygonF({hand - nn * 26, otherHand, hand + nn * 26}), Buff, 1.0, 8);
        n.stem(QPolygonF({otherHand, hand + d * 10}), Brown, 1.2, 6);
        break;
    }
    case Held::Staff:
    case Held::Crozier:
    case Held::Cross:
    case Held::Sceptre: {
        const double len = what == Held::Sceptre ? 34 : 0;
        // A sceptre is short and moves with the hand, from 6 below it to 34 above. The other three
        // stand on the ground, so their length stretches or shrinks with the height of the hand: a
        // hand at y = -60 with groundY 0 gives a foot at -2 and a top at -106.
        const QPointF foot = what == Held::Sceptre ? hand + QPointF(0, 6) : QPointF(hand.x() + 2, groundY - 2);
        const QPointF top = what == Held::Sceptre ? hand - QPointF(-2, len) : QPointF(hand.x() - 1, hand.y() - 46);
        const QColor wood = what == Held::Staff ? Brown : Weld;
        n.stem(QPolygonF({foot, top}), wood, what == Held::Cross ? 2.8 : 2.2, 6);
        if (what == Held::Crozier) {
            QPainterPath hook;
            hook.moveTo(top);
            hook.cubicTo(top + QPointF(0, -12), top + QPointF(12, -12), top + QPointF(10, -2));
            n.stemPath(hook, Weld, 2.2);
        } else if (what == Held::Cross) {
            n.stem(QPolygonF({top + QPointF(-11, 10), top + QPointF(11, 10)}), Weld, 2.8, 5);
            n.knot(top + QPointF(0, 10), Madder, 4.2);
        } else if (what == Held::Sceptre) {
            n.fill(polygon({top + QPointF(0, -8), top + QPointF(5, -2), top + QPointF(0, 3), top + QPointF(-5, -2)}), Weld,
                   90, Brown, 4);
        }
        break;
    }
    case Held::Torch: {
        const QPointF end = hand + d * 16;
        n.stem(QPolygonF({hand - d * 6, end}), Brown, 2.2, 4);
        QPainterPath flame;
        flame.moveTo(end - nn * 4);
        flame.quadTo(end + d * 10 - nn * 5, end + d * 16);
        flame.quadTo(end + d * 8 + nn * 6, end + nn * 4);
        flame.closeSubpath();
        n.fill(flame, Madder, angle, Weld, 4);
        break;
    }
    case Held::Hawk: {
        // A hawk sitting upright on the fist, hooded head forward, tail down.
        QPainterPath bird;
        bird.addEllipse(hand + QPointF(0, -8), 4.2, 7.5);
        bird.addEllipse(hand + QPointF(2, -17), 3.4, 3.2);
        n.fill(bird.simplified(), Brown, 90, QColor(), 3);
        n.fill(polygon({hand + QPointF(-3, -12), hand + QPointF(2, -13), hand + QPointF(-1, -1), hand + QPointF(-5, -3)}),
               Weld, 80, QColor(), 3);   // the folded wing
        n.stem(QPolygonF({hand + QPointF(-2, -2), hand + QPointF(-5, 6)}), Brown, 2.0, 3);
        n.stem(QPolygonF({hand + QPointF(5, -18), hand + QPointF(7.5, -16)}), Weld, 1.4, 2);
        break;
    }
    case Held::Spit: {
        // The spit held out over the fire, joints of meat along its far end.
        const QPointF tail = hand - d * 10, tip = hand + d * 54;
        n.stem(QPolygonF({tail, tip}), Brown, 1.7, 6);
        // Distances from the hand along the spit, which ends at 54. The middle joint is matched by
        // its exact value below to get the lighter colour, so changing 36.0 here means changing it
        // there too.
        for (double t : {24.0, 36.0, 47.0}) {
            QPainterPath meat;
            meat.addEllipse(QPointF(0, 0), 6, 4.2);
            QTransform tr;
            // QTransform applies the last call first, so the ellipse turns about its own centre at
            // the origin and is then carried to its place on the spit. Swapping the calls would
            // swing it round the hand's coordinate origin.
            tr.translate((hand + d * t).x(), (hand + d * t).y());
            tr.rotate(angle + 90);
            n.fill(tr.map(meat), t == 36.0 ? MadderLight : Madder, angle, Brown, 3);
        }
        break;
    }
    case Held::Keys: {
        const QPointF tail = hand - d * 30, tip = hand + d * 60;
        n.stem(QPolygonF({tail, tip}), Brown, 1.7, 6);
        n.fill(polygon({tip + d * 9, tip + nn * 3, tip - d * 3, tip - nn * 3}), WoadDark, angle, QColor());
        // Two great keys on a ring below the head.
        const QPointF ring = tip - d * 4 + QPointF(0, 4);
        n.stemPath([&] {
            QPainterPath r;
            r.addEllipse(ring, 2.6, 2.6);
            return r;
        }(), Weld, 1.5, 2);
        for (double dx : {-4.0, 3.0}) {
            const QPointF bow = ring + QPointF(dx, 6), end = bow + QPointF(dx * 0.3, 16);
            QPainterPath b;
            b.addEllipse(bow, 3, 3);
            n.stemPath(b, Weld, 1.6, 2);
            n.stem(QPolygonF({bow + QPointF(0, 3), end}), Weld, 1.8, 3);
            n.stem(QPolygonF({end - QPointF(0, 3), end + QPointF(4, -3)}), Weld, 1.6, 2);
            n.stem(QPolygonF({end, end + QPointF(4, 0)}), Weld, 1.6, 2);
        }
        break;
    }
    case Held::Bundle:
        n.fill(polygon({hand + QPointF(-12, -8), hand + QPointF(12, -10), hand + QPointF(13, 2), hand + QPointF(-11, 4)}),
               Buff, 0, Brown, 4);
        break;
    }
}

} // namespace
namespace {

const QColor Flesh(232, 206, 178);

// A hand at the end of a forearm running along `d`: a fist round what it holds,
// a pointing finger, or an open hand.
enum class Grip { Fist, Point, Open };
// Draws the palm just beyond the wrist, then thumb and fingers for the grip. `d` may have any
// length, since it is normalised first; `scale` multiplies both the shape and the stitch sizes, so
// the proportions hold.
void hand(Needle &n, QPointF wrist, QPointF d, Grip grip, double scale = 1.0) {
    d = unitOf(d);
    QPointF nn(-d.y(), d.x());
    if (nn.y() > 0) nn = -nn;   // the thumb on the upper side
    const QPointF c = wrist + d * 2.6 * scale;
    QPainterPath palm;
    if (grip == Grip::Fist) {
        palm = smooth({c - d * 2.6 * scale + nn * 2.2 * scale, c + d * 2.4 * scale + nn * 2.6 * scale,
                       c + d * 3.2 * scale - nn * 1.6 * scale, c - d * 1.8 * scale - nn * 2.6 * scale}, true);
    } else {
        palm = smooth({c - d * 2.8 * scale + nn * 2.0 * scale, c + d * 2.8 * scale + nn * 1.8 * scale,
                       c + d * 3.2 * scale - nn * 1.4 * scale, c - d * 2.4 * scale - nn * 2.2 * scale}, true);
    }
    // The skin is painted flat by the painter and then outlined, unlike the clothes, which go
    // through Needle::fill().
    n.painter().fillPath(palm, Flesh);
    n.stemPath(palm, Brown, 1.1 * scale, 2.4 * scale);
    // The thumb, then the fingers.
    n.stem(QPolygonF({c + nn * 1.6 * scale, c + nn * 3.6 * scale + d * 2.2 * scale}), Brown, 1.1 * scale, 2.4 * scale);
    if (grip == Grip::Point) {
        n.stem(QPolygonF({c + d * 2.6 * scale, c + d * 8.4 * scale + nn * 0.6 * scale}), Brown, 1.2 * scale, 2.6 * scale);
    } else if (grip == Grip::Open) {
        // Finger angles in radians, about 20 degrees either side of the forearm. The same value
        // also shifts each finger's root sideways, so the fingers start slightly apart as well as
        // fanning out.
        for (double a : {-0.35, 0.0, 0.35}) {
            const QPointF fd = unitOf(d * std::cos(a) + nn * std::sin(a));
            n.stem(QPolygonF({c + d * 2.4 * scale + nn * a * 2 * scale, c + d * 2.4 * scale + fd * 4.4 * scale}), Brown,
                   1.0 * scale, 2.4 * scale);
        }
    } else {
        for (double k : {-1.0, 0.0, 1.0})
            n.stem(QPolygonF({c + d * 2.6 * scale + nn * k * 1.2 * scale, c + d * 3.4 * scale + nn * k * 1.1 * scale}),
                   Brown, 0.8 * scale, 1.2 * scale);
    }
}

// A shoe pointing forward from the ankle.
void shoe(Needle &n, QPointF ankle, double tilt) {
    // The outline is written with the ankle at the origin and the toe towards +x, so the tilt
    // pivots on the ankle. The sole lies a little over 3 units below it, which is the allowance
    // drawFigure() adds to a foot when finding the ground.
    QTransform t;
    t.translate(ankle.x(), ankle.y());
    t.rotate(tilt);
    const QPainterPath s = t.map(smooth({{-3.4, -1.8}, {2.6, -2.6}, {9.5, 1.8}, {6, 3.4}, {-3.2, 3.2}}, true));
    n.fill(s, shade(Brown, 1.1), tilt, QColor(), 4);
    n.stem(QPolygonF({t.map(QPointF(-3.4, 3.2)), t.map(QPointF(8.6, 2.8))}), shade(Brown, 0.7), 1.2, 3);
}

// The head in profile (or half turned) with its face, hair and headwear. `at`
// maps (forward, up) in head units to the painter's coordinates.
void head(Needle &n, const std::function<QPointF(double, double)> &at, const Figure &fig, double forward) {
    const QColor hair = fig.hair.isValid() ? fig.hair : Brown;
    const bool tq = fig.threeQuarter;
    // A half turned head shortens the nose from 10.2 to 8.6. The same flag adds a second eye,
    // moves the mouth's back corner and leaves out the ear.
    const double nose = tq ? 8.6 : 10.2;
    const QPainterPath face = smooth({at(-8, 0.5), at(-5, 7.2), at(1.5, 8.8), at(6.4, 5), at(7.4, 1.6), at(nose, -2.6),
                                      at(7.6, -3.6), at(7.9, -4.8), at(7.2, -5.6), at(7.4, -6.6), at(5.6, -9),
                                      at(1.2, -9.2), at(-3.6, -6.2), at(-7.2, -3.2)},
                                     true);
    n.painter().fillPath(face, Flesh);
    n.stemPath(face, Brown, 1.3, 2.6);
    // Eye with its lid and brow, the mouth, the ear.
    n.stem(QPolygonF({at(3.6, 1.6), at(5.0, 2.2), at(6.2, 1.4)}), Brown, 1.0, 1.6);
    n.knot(at(5.0, 1.2), WoadDark, 1.6);
    n.stem(QPolygonF({at(3.2, 3.4), at(6.8, 3.2)}), hair, 1.1, 2.4);
    if (tq) {
        n.stem(QPolygonF({at(-0.4, 1.6), at(1.0, 2.1), at(2.2, 1.5)}), Brown, 1.0, 1.6);
        n.knot(at(1.0, 1.2), WoadDark, 1.5);
    }
    n.stem(QPolygonF({at(tq ? 4.2 : 5.4, -5.2), at(7.4, -5.0)}), Madder, 1.2, 2.4);
    if (!tq) n.stemPath(smooth({at(-1.6, 1.6), at(-3.2, 0.4), at(-2.6, -2.4), at(-1.2, -1.8)}, false), Brown, 1.0, 2.0);
    // Hair under whatever is worn, then beard and moustache.
    const bool covered = fig.hat == Headwear::Helmet || fig.hat == Headwear::Hood || fig.hat == Headwear::Veil;
    if (!covered) {
        QPainterPath h = smooth({at(-8.6, -4.0), at(-9.0, 2.0), at(-5.6, 8.2), at(0.5, 9.6), at(5.0, 7.6), at(4.4, 5.8),
                                 at(0.6, 6.6), at(-2.6, 4.0), at(-4.4, 0.0), at(-6.0, -5.0)},
                                true);
        n.fill(h, hair, 20, Brown, 4);
        for (double k : {-5.0, -2.0, 1.0})
            n.stem(QPolygonF({at(k, 8.6), at(k - 3.2, 2.0)}), shade(hair, 0.7), 0.9, 2.4);
    }
    if (fig.beard) {
        const QPainterPath b = smooth({at(7.2, -6.0), at(6.8, -10.0), at(3.6, -13.0), at(0.2, -10.6), at(-2.4, -6.0),
                                       at(-1.4, -4.2), at(1.6, -7.0), at(5.0, -7.4)},
                                      true);
        n.fill(b, hair, 100, Brown, 4);
        for (double k : {1.0, 3.6})
            n.stem(QPolygonF({at(k + 1.6, -7), at(k, -12)}), shade(hair, 0.7), 0.9, 2.4);
    }
    if (fig.moustache || fig.beard)
        n.fill(smooth({at(5.2, -3.8), at(8.4, -3.9), at(8.2, -5.4), at(4.4, -6.8)}, true), shade(hair, 0.9), 0, QColor(), 3);
    switch (fig.hat) {
    case Headwear::Hair:
    case Headwear::Tonsure: break;
    case Headwear::Helmet: {
        // A conical helmet with its band, a nose guard down over the nose and
        // mail hanging at the nape.
        n.fill(smooth({at(-8.8, 0), at(-8.4, 3.6), at(-4.6, 11), at(0.6, 17.4), at(5.6, 10.4), at(8.6, 3.6), at(8.6, 0)}, true),
               WoadDark, 90 - forward, Brown, 4);
        n.stem(QPolygonF({at(-8.6, 1.6), at(8.6, 1.6)}), WoadLight, 1.8, 3);
        n.fill(polygon({at(6.4, 1.6), at(8.6, 1.6), at(8.8, -3.4), at(7.0, -3.4)}), WoadLight, 90, Brown, 3);
        n.fill(smooth({at(-8.6, 0.6), at(-9.4, -6), at(-5.2, -8.4), at(-3.2, -4)}, true), shade(WoadLight, 0.85), 90, Brown, 3);
        break;
    }
    case Headwear::Crown:
        n.fill(polygon({at(-6.6, 6), at(-6.8, 12.6), at(-4.6, 10), at(-2.2, 14.6), at(0.2, 10.4), at(2.6, 14.6), at(4.8, 10),
                        at(7, 12.6), at(6.8, 6)}),
               Weld, 90 - forward, Brown, 4);
        for (double k : {-4.0, 0.2, 4.4}) n.knot(at(k, 8), Madder, 1.8);
        break;
    case Headwear::Mitre:
        n.fill(smooth({at(-6.6, 5.6), at(-5.2, 16.4), at(-1, 13), at(3.4, 19.4), at(6.8, 12), at(6.6, 5.6)}, true), Weld,
               90 - forward, Brown, 4);
        n.stem(QPolygonF({at(0, 6), at(1.2, 15)}), Madder, 1.4, 3);
        break;
    case Headwear::Veil:
        n.fill(smooth({at(-10, -12), at(-10.2, 4), at(-4, 10.8), at(3, 10.8), at(7.6, 5.6), at(5, 3.8), at(-2, 4.4),
                       at(-4.4, -6), at(-2.4, -18)},
                      true),
               fig.cloakColour.isValid() ? fig.cloakColour : MadderLight, 100, Brown, 5);
        break;
    case Headwear::Hood:
        n.fill(smooth({at(-10.4, -9), at(-10, 5), at(-2, 11.8), at(5.4, 9.6), at(8, 5), at(5, 3.6), at(-2.2, 4.2),
                       at(-4.4, -4), at(-3.6, -9.8)},
                      true),
               shade(fig.tunic, 0.8), 100, Brown, 5);
        break;
    }
    if (fig.hat == Headwear::Tonsure)
        n.fill(smooth({at(-8.6, -3), at(-9, 3.6), at(-6, 7.2), at(-4.6, 4.6), at(-6, -1), at(-6.2, -5)}, true), hair, 20,
               Brown, 3);
}

} // namespace

// Draws one person with the ground point at (x, g). `f` multiplies the x scale, so it should be 1
// or -1: 1 faces +x and -1 mirrors the figure. The returned hands are in the caller's coordinates,
// so things held or tied can be joined to them afterwards.
Reach drawFigure(Needle &n, double x, double g, int f, const Figure &fig) {
    const Pose &p = fig.pose;
    const double tall = fig.tall, st = fig.stout;
    // Joints with the hip at the origin.
    QPointF hip(0, 0);
    // Positive lean tips the torso forward: with lean 8 this is dir(172), about (0.14, -0.99).
    const QPointF up = dir(180 - p.lean);
    QPointF shoulder = hip + up * Torso * tall;
    QPointF neck = shoulder + up * 4;
    QPointF headC = neck + dir(180 - p.lean - p.head) * HeadR;
    // Each joint is the one above it plus a limb along its absolute angle. The shin adds hip and
    // knee: hipF = 26 with kneeF = -8 puts the thigh at 26 degrees and the shin at 18.
    QPointF kneeF = hip + dir(p.hipF) * Thigh * tall, footF = kneeF + dir(p.hipF + p.kneeF) * Shin * tall;
    QPointF kneeB = hip + dir(p.hipB) * Thigh * tall, footB = kneeB + dir(p.hipB + p.kneeB) * Shin * tall;
    QPointF elbowF = shoulder + dir(p.shF) * Upper, handF = elbowF + dir(p.shF + p.elF) * Fore;
    QPointF elbowB = shoulder + dir(p.shB) * Upper, handB = elbowB + dir(p.shB + p.elB) * Fore;
    // Rest the lowest part on the ground (or the hips on the seat).
    double low;
    if (p.seat > 0) {
        low = p.seat;
    } else {
        // With y growing downward the largest value is the lowest part. For walkPose(1) at tall =
        // 1 the front foot is at about 49.9, plus 3 for the shoe, and the back one at 43.1 plus 3,
        // so low is 52.9: the front foot stands and the back one hangs nearly 7 above the ground.
        // Knees count too, for kneeling and falling.
        low = std::max({footF.y() + 3, footB.y() + 3, kneeF.y(), kneeB.y()});
        // The allowances stand for body thickness, since the joints are points: a head radius, 5
        // at the shoulder and 6 at the hip.
        if (p.lying) low = std::max({low, headC.y() + HeadR, shoulder.y() + 5, hip.y() + 6});
    }
    const QPointF shift(0, -low);
    // Every joint has to move by the same amount; one added to the skeleton but not to this list
    // would stay behind at the unshifted height. Directions such as `up` need no shift.
    for (QPointF *q : {&hip, &shoulder, &neck, &headC, &kneeF, &footF, &kneeB, &footB, &elbowF, &handF, &elbowB, &handB})
        *q += shift;

    QPainter &pa = n.painter();
    pa.save();
    pa.translate(x, g);
    // A negative x factor mirrors the figure, so the code below can take +x as forward. The ground
    // is now y = 0 and one unit is a figure unit scaled by fig.size.
    pa.scale(f * fig.size, fig.size);

    const bool longDress = fig.dress == Dress::Robe || fig.dress == Dress::Habit || fig.dress == Dress::Gown;
    const bool mail = fig.dress == Dress::Mail;
    const QColor sleeve = mail ? shade(fig.tunic, 0.95) : fig.tunic;
    const QColor hose = fig.hose.isValid() ? fig.hose : GreenDark;
    const QPointF side = QPointF(up.y(), -up.x());   // forward, across the torso

    // Fills one sleeve as a tube narrowing from shoulder to wrist, with widths scaled by stoutness
    // but not length. It always starts from the shared shoulder, so both arms hang from one point.
    auto arm = [&](QPointF el, QPointF hd, const QColor &c) {
        const QPainterPath a = tube({shoulder, el, hd}, {4.8 * st, 3.7 * st, 2.7 * st});
        n.fill(a, c, along(shoulder, hd), Brown, 6);
        // Folds at the elbow and a cuff band.
        const QPointF d = unitOf(hd - el), nn(-d.y(), d.x());
        n.stem(QPolygonF({el + nn * 2.6 * st - d * 1.5, el - nn * 1.4 * st + d * 2.0}), shade(c, 0.7), 1.0, 3);
        if (fig.trim.isValid() && !mail)
            n.stem(QPolygonF({hd - d * 2.2 + nn * 2.8 * st, hd - d * 2.2 - nn * 2.8 * st}), fig.trim, 1.5, 3);
    };
    auto grip = [&](Held h, QPointF el, QPointF hd) {
        if (h != Held::None) return Grip::Fist;
        const QPointF d = hd - el;
        // An empty hand points when the forearm rises more than 4 units or reaches more than 12
        // sideways. With a forearm of 19 that means beyond about 39 degrees from straight down; a
        // lower arm gets an open hand. The first test catches an arm raised straight up, whose
        // sideways reach is near zero.
        return d.y() < -4 || std::abs(d.x()) > 12 ? Grip::Point : Grip::Open;
    };
    // The back arm and the back leg, a shade darker: they are further away.
    arm(elbowB, handB, shade(sleeve, 0.82));
    hand(n, handB, handB - elbowB, fig.shield ? Grip::Fist : grip(Held::None, elbowB, handB));
    auto leg = [&](QPointF knee, QPointF foot, bool back) {
        const QColor c = back ? shade(hose, 0.82) : hose;
        // An extra point 42 percent down the shin, slightly wider than the knee, gives the leg its
        // calf.
        const QPointF calf = knee + (foot - knee) * 0.42;
        const QPainterPath l = tube({hip, knee, calf, foot}, {6.4 * st, 4.2 * st, 4.4 * st, 2.8 * st});
        n.fill(l, c, along(hip, foot), Brown, 5);
        // Cross-gartering up the shin.
        const QPointF s = foot - knee;
        // Dividing by at least 1 avoids a division by zero if knee and foot ever coincide.
        const QPointF nn = QPointF(-s.y(), s.x()) / std::max(1.0, std::hypot(s.x(), s.y()));
        for (double t : {0.3, 0.55, 0.8}) {
            const QPointF c0 = knee + s * t;
            n.stem(QPolygonF({c0 + nn * 3.6 * st - s * 0.07, c0 - nn * 3.6 * st + s * 0.07}), back ? shade(Brown, 1.3) : Weld,
                   1.1, 3);
        }
        // An upright shin gives along() = 90 and a level shoe. A shin reaching forward at 18
        // degrees gives 72, so the shoe tilts by -18 * 0.4 = -7.2 and the toe lifts. The clamp
        // keeps the tilt within 12 degrees either way.
        shoe(n, foot, p.lying ? -60 : std::clamp(along(knee, foot) - 90, -30.0, 30.0) * 0.4);
    };
    if (!p.mounted) leg(kneeB, footB, true);
    // A cloak falling from the shoulders behind, fastened with a brooch.
    const QPointF brooch = shoulder + side * 5 - up * 3;
    if (fig.cloak) {
        // A long dress takes the longest drop even when seated; otherwise sitting shortens the
        // cloak from 36 to 26 below the hips.
        const double drop = longDress ? 46 : p.seat > 0 ? 26 : 36;
        const QPointF hemBack = hip - side * 20 + QPointF(0, drop), hemFront = hip - side * 2 + QPointF(0, drop + 2);
        const QPainterPath c = smooth({brooch, shoulder + up * 2, shoulder - side * 10 + up * 1, (shoulder + hip) / 2 - side * 15,
                                       hemBack, (hemBack + hemFront) / 2 + QPointF(0, 3), hemFront, hip - side * 2,
                                       (shoulder + hip) / 2},
                                      true);
        n.fill(c, fig.cloakColour, along(shoulder, hemBack), Brown, 7);
        for (double k : {0.3, 0.6})
            n.stem(QPolygonF({shoulder - side * (4 + 6 * k), shoulder - side * (6 + 14 * k) + (hemBack - shoulder) * 0.4,
                              hemBack + (hemFront - hemBack) * k - QPointF(0, 2)}),
                   shade(fig.cloakColour, 0.72), 1.1, 4);
    }
    // The tunic or robe: shoulders to the hem, flaring over the legs.
    {
        // The hem follows the legs: a long dress stops 90 percent of the way from hip to foot, a
        // tunic just past the knee. The two hem ends therefore spread with the stride.
        const QPointF hemF = longDress ? hip + (footF - hip) * 0.9 : hip + (kneeF - hip) * 1.02;
        const QPointF hemB = longDress ? hip + (footB - hip) * 0.9 : hip + (kneeB - hip) * 1.02;
        const double flare = longDress ? 9 : 7;
        // Seated figures get no flare, so the cloth stays over the thighs instead of standing out
        // beyond the knees.
        const QPointF fwd = p.seat > 0 ? QPointF(0, 0) : QPointF(flare, 0);
        const QPointF waist = hip + up * 14;
        std::vector<QPointF> pts = {shoulder + side * 3.5 + up * 1.5, shoulder + side * 9 * st - up * 1,
                                    shoulder + side * 10.6 * st - up * 9, waist + side * 8.6 * st, hip + side * 10.4 * st,
                                    hemF + fwd + QPointF(0, 2)};
        // The hem falls in shallow folds.
        const QPointF a = hemF + fwd + QPointF(0, 2), b = hemB - fwd + QPointF(0, 2);
        // Three points between the ends, hanging 3.5, 1.0 and 3.5 below the straight line, make
        // the scalloped edge. The trim band further down repeats this rhythm about 2 units higher,
        // so the two must be changed together.
        for (int k = 1; k < 4; ++k) pts.push_back(a + (b - a) * (k / 4.0) + QPointF(0, (k % 2) ? 3.5 : 1.0));
        pts.insert(pts.end(), {b, hip - side * 10.4 * st, waist - side * 8.6 * st, shoulder - side * 10.6 * st - up * 9,
                               shoulder - side * 8.5 * st - up * 0.5, shoulder - side * 3 + up * 1.5});
        const QPainterPath body = smooth(pts, true);
        n.fill(body, fig.tunic, mail ? 0.0 : along(hip, shoulder), Brown, mail ? 3.6 : 8);
        if (mail) {
            // The rings of the mail, row on row.
            pa.save();
            pa.setClipPath(body, Qt::IntersectClip);
            pa.setPen(QPen(shade(fig.tunic, 0.55), 0.55));
            pa.setBrush(Qt::NoBrush);
            const QRectF box = body.boundingRect();
            int row = 0;
            for (double yy = box.top(); yy < box.bottom(); yy += 2.8, ++row)
                for (double xx = box.left() + (row & 1) * 1.5; xx < box.right(); xx += 3.0)
                    pa.drawEllipse(QPointF(xx, yy), 1.1, 0.9);
            pa.restore();
        } else {
            // Folds from the belt down to the hem.
            for (int k = 0; k < 3; ++k) {
                const double u = (k + 0.6) / 3.4;
                const QPointF top = waist - up * 3 + side * (u - 0.5) * 12 * st;
                const QPointF bottom = b + (a - b) * u + QPointF(0, -2);
                n.stem(QPolygonF({top, (top + bottom) / 2 + side * 1.4, bottom}), shade(fig.tunic, 0.68), 1.0, 4);
            }
        }
        const QPointF belt = hip + up * 12;
        // Among the long dresses only the habit is belted; robe and gown hang loose.
        if (!longDress || fig.dress == Dress::Habit)
            n.stem(QPolygonF({belt - side * 9.6 * st, belt + side * 9.6 * st}), shade(fig.tunic, 0.5), 2.0, 4);
        // A gown gets a hem band even without a trim colour, in Weld; other clothes need a valid
        // trim.
        if (fig.trim.isValid() || fig.dress == Dress::Gown) {
            QPolygonF hem;
            for (int k = 0; k <= 4; ++k) hem << a + (b - a) * (k / 4.0) + QPointF(0, (k % 2) ? 1.5 : -1.0);
            n.stem(hem, fig.trim.isValid() ? fig.trim : Weld, 1.8, 4);
        }
        // The neck opening.
        n.stem(QPolygonF({shoulder - side * 2 + up * 1, shoulder + side * 1 - up * 4, shoulder + side * 4 + up * 1}),
               shade(fig.tunic, 0.55), 1.0, 3);
    }
    // Drawn after the tunic, which would otherwise cover the clasp at the shoulder.
    if (fig.cloak) n.knot(brooch, Weld, 3.6);
    // The front leg of a rider hangs down the horse's near side, over the tunic.
    if (p.mounted) leg(kneeF, footF, false);
    // The neck and head.
    n.fill(tube({neck - up * 4, neck + up * 2}, {2.6 * st, 2.4 * st}), Flesh, 90, QColor(), 3);
    {
        // The head's own axes, up and forward, tilted by torso lean plus head angle. With both at
        // zero they are (0, -1) and (1, 0), so at(10.2, -2.6) in head() lies 10.2 ahead of the
        // head centre and 2.6 below it.
        const QPointF hu = dir(180 - p.lean - p.head), hf = dir(90 - p.lean - p.head);
        head(n, [&](double fw, double u) { return headC + hf * fw + hu * u; }, fig, p.lean + p.head);
    }
    // The shield on the back arm, held before the body.
    if (fig.shield) {
        const QPointF top = handB + QPointF(0, -22) + side * 2;
        const QPainterPath s = smooth({top + QPointF(-11, 5), top + QPointF(0, -3), top + QPointF(11, 5), top + QPointF(6, 26),
                                       top + QPointF(0, 46), top + QPointF(-6, 26)},
                                      true);
        const QColor sc = fig.shieldColour.isValid() ? fig.shieldColour : Madder;
        n.fill(s, sc, 90, Brown, 7);
        n.stemPath(s.translated(0, 0), Weld, 1.2, 3);
        // Its device: a cross or a winding beast, and the boss.
        if (int(sc.red() + sc.blue()) % 2)
            n.stem(QPolygonF({top + QPointF(-7, 8), top + QPointF(-2, 14), top + QPointF(3, 10), top + QPointF(5, 20),
                              top + QPointF(0, 30)}),
                   shade(sc, 0.5), 1.6, 3);
        else {
            n.stem(QPolygonF({top + QPointF(0, 2), top + QPointF(0, 38)}), Weld, 1.6, 4);
            n.stem(QPolygonF({top + QPointF(-8, 13), top + QPointF(8, 13)}), Weld, 1.6, 4);
        }
        n.knot(top + QPointF(0, 13), Weld, 3.4);
        for (double k : {-1.0, 1.0}) n.knot(top + QPointF(k * 7, 6), Brown, 1.4);
    }
    // The front arm, what its hand holds and the hand round it.
    const QPointF fore = handF - elbowF;
    // The item goes down first, then the sleeve, then the fist, so the fingers close over the
    // shaft. The ground is passed as 0 because the painter's origin is already there, and the back
    // hand is passed for the bowstring.
    heldItem(n, fig.held, handF, fig.heldAngle, 0, handB);
    arm(elbowF, handF, sleeve);
    hand(n, handF, fore, grip(fig.held, elbowF, handF));
    pa.restore();
    // Repeats by hand the translate and scale set above, since the joints are still in figure
    // units. Any change to that transform must be made here too.
    auto world = [&](QPointF q) { return QPointF(x + f * fig.size * q.x(), g + fig.size * q.y()); };
    return {world(handF), world(handB)};
}

// --- Horses ------------------------------------------------------------------

void drawHorse(Needle &n, double x, double g, int f, const Horse &h, const Figure *rider) {
    // Draws the horse far side first: far legs, tail, body, harness, near legs, then the rider or
    // loose reins. `rider` may be null. As with figures, (x, g) is the base point and `f` mirrors.
    QPainter &pa = n.painter();
    pa.save();
    pa.translate(x, g);
    pa.scale(f * h.size, h.size);
    if (h.tilt != 0) {
        // Moves the turning point to 30 units above the base before rotating and moves it back
        // after, so the horse pitches about its middle and not about the ground. A positive tilt
        // lowers the nose whichever way it faces.
        pa.translate(0, -30);
        pa.rotate(h.tilt);
        pa.translate(0, 30);
    }
    // Legs: (upper, lower relative) for near fore, far fore, near hind, far hind.
    struct LegPose { double a, b; };
    // The first angle is absolute as in dir(), the second is added to it. The near fore at a walk
    // with ph = 0 is {30, -75}: the upper leg reaches forward at 30 and the lower one folds back
    // to -45.
    LegPose legs[4];
    double lift = 0;
    const double ph = h.phase;
    switch (h.gait) {
    case Gait::Stand: legs[0] = {4, -2}; legs[1] = {-4, 2}; legs[2] = {-6, 8}; legs[3] = {4, 6}; break;
    case Gait::Walk:
        legs[0] = {30 + 10 * ph, -75};
        legs[1] = {-8, 4};
        legs[2] = {-18, 12};
        legs[3] = {10 + 6 * ph, 4};
        break;
    case Gait::Trot:
        legs[0] = {36, -60};
        legs[1] = {-14, 6};
        legs[2] = {14, 20};
        legs[3] = {-26, 20};
        lift = 4;
        break;
    case Gait::Gallop:
    // A falling horse has the legs, neck and tail of the gallop; the tilt is what can set it
    // apart.
    case Gait::Fall:
        legs[0] = {70 + 10 * ph, -50};
        legs[1] = {52, -70};
        legs[2] = {-62 - 6 * ph, 20};
        legs[3] = {-48, 34};
        lift = 10;
        break;
    }
    const bool gallop = h.gait == Gait::Gallop || h.gait == Gait::Fall;
    // Lift is subtracted because up is negative y. The trunk, harness, saddle and rider below use
    // the same amount, so a new part attached to the body must include it as well.
    const QPointF fore(22, -62 - lift), hind(-26, -64 - lift);
    const QColor near = shade(h.coat, 0.9);
    const QColor far = h.farLegs.isValid() ? h.farLegs : shade(h.coat, 0.7);
    const QColor mane = shade(h.coat, 0.45);
    // A leg: forearm or gaskin, cannon, pastern and hoof, with the knee or hock.
    auto drawLeg = [&](QPointF top, LegPose lp, const QColor &c, bool hindLeg) {
        const QPointF joint = top + dir(lp.a) * 24;
        const QPointF fetlock = joint + dir(lp.a + lp.b) * 22;
        // The pastern turns 28 degrees forward from the cannon above it, and the hoof is built
        // along that line, so both follow whatever the leg does.
        const QPointF pastern = fetlock + dir(lp.a + lp.b + 28) * 6;
        const QPainterPath l = tube({top, joint, fetlock, pastern},
                                    {hindLeg ? 8.0 : 6.6, hindLeg ? 3.8 : 3.6, 2.9, 2.5});
        n.fill(l, c, along(top, fetlock), Brown, 5);
        const QPointF d = unitOf(pastern - fetlock), nn(-d.y(), d.x());
        n.fill(polygon({pastern - nn * 3 - d * 0.6, pastern + nn * 3 - d * 0.6, pastern + nn * 3.6 + d * 4.4,
                        pastern - nn * 3.2 + d * 4.4}),
               shade(Brown, 0.8), along(fetlock, pastern) + 90, QColor(), 3);
        n.knot(fetlock, shade(c, 0.7), 3.2);
    };
    // The far pair is offset towards the middle of the body and drawn before the barrel, which
    // covers the tops of the legs. The near pair waits until after the saddle.
    drawLeg(fore + QPointF(-5, 0), legs[1], far, false);
    drawLeg(hind + QPointF(5, 0), legs[3], far, true);
    // The tail, in strands streaming out at the gallop and hanging at rest.
    const QPointF dock(-42, -80 - lift);
    for (int k = 0; k < 4; ++k) {
        const double s = k * 2.2;
        // The offset grows by 2.2 per strand, up to 6.6, and fans the four strands out from one
        // root. Gallop strands run mainly backwards, resting ones mainly down.
        const QPainterPath t = gallop ? smooth({dock, dock + QPointF(-12, 2 + s), dock + QPointF(-22, 10 + s * 1.6), dock + QPointF(-26, 24 + s)}, false)
                                      : smooth({dock, dock + QPointF(-10, 8 + s * 0.4), dock + QPointF(-12 - s * 0.6, 26), dock + QPointF(-10 - s, 44 - s)}, false);
        n.stemPath(t, k % 2 ? shade(mane, 1.25) : mane, 2.2, 4.2);
    }
    // Body, neck and head, filled along their length.
    const double l = lift;
    const QPainterPath barrel = smooth({{38, -76 - l}, {22, -88 - l}, {0, -82 - l}, {-24, -88 - l}, {-40, -84 - l}, {-46, -70 - l},
                                        {-38, -56 - l}, {-8, -52 - l}, {20, -54 - l}, {36, -62 - l}},
                                       true);
    const std::vector<QPointF> neckLine = gallop
        ? std::vector<QPointF>{{22, -78 - l}, {38, -92 - l}, {54, -100 - l}, {62, -100 - l}}
        : std::vector<QPointF>{{20, -78 - l}, {34, -96 - l}, {47, -106 - l}, {54, -108 - l}};
    const QPainterPath neckShape = tube(neckLine, {11.5, 8.5, 6.2, 5.2});
    const QPointF poll = neckLine.back();
    const QPointF muzzle = poll + (gallop ? QPointF(21, 12) : QPointF(16, 22));
    const QPainterPath headShape = tube({poll, (poll + muzzle) / 2 + QPointF(0.5, -0.5), muzzle}, {5.8, 5.0, 3.6});
    // Body and neck are merged before filling, so no outline crosses where they join. The head
    // stays separate and is filled along its own slope.
    n.fill(barrel.united(neckShape), h.coat, 0, Brown, 10);
    n.fill(headShape, h.coat, along(poll, muzzle), Brown, 6);
    // Muscles and joints drawn in: shoulder and haunch lines.
    n.stemPath(smooth({{26, -80 - l}, {20, -70 - l}, {24, -58 - l}}, false), shade(h.coat, 0.7), 1.1, 4);
    n.stemPath(smooth({{-20, -84 - l}, {-32, -74 - l}, {-30, -60 - l}}, false), shade(h.coat, 0.7), 1.1, 4);
    // The mane along the crest, ears, eye, nostril and mouth.
    const QPainterPath crest = smooth(neckLine, false);
    // Eleven tufts, from t = 0.05 to 0.95. The tangent comes from two points 0.02 either side,
    // clamped because pointAtPercent() takes values from 0 to 1 only.
    for (double t = 0.05; t < 0.98; t += 0.09) {
        const QPointF c = crest.pointAtPercent(t);
        const QPointF d = unitOf(crest.pointAtPercent(std::min(1.0, t + 0.02)) - crest.pointAtPercent(std::max(0.0, t - 0.02)));
        QPointF nn(-d.y(), d.x());
        // Flipped to point upward, so the tufts grow from the crest and not from the throat.
        if (nn.y() > 0) nn = -nn;
        // Follows the narrowing neck, whose tube runs from 11.5 to 5.2 wide: this gives 8.25 at
        // the middle and about 5.3 at the last tuft. Rooting at w - 2 starts the hair just inside
        // the edge.
        const double w = 11.5 - 6.5 * t;
        n.stem(QPolygonF({c + nn * (w - 2), c + nn * (w + 4) - d * 6}), mane, 2.4, 4);
    }
    const QPointF hd = unitOf(muzzle - poll), hn(hd.y(), -hd.x());
    n.fill(polygon({poll + hn * 2 - hd * 1, poll + hn * 11 - hd * 3, poll + hn * 3 + hd * 4}), shade(h.coat, 0.8), 0, Brown, 3);
    n.knot(poll + hd * 6 + hn * 2.6, Brown, 2.4);
    n.knot(muzzle + hd * 0.6 + hn * 2.2, Brown, 1.8);
    n.stem(QPolygonF({muzzle - hn * 2.6 - hd * 1.5, muzzle - hn * 1.0 + hd * 1.0}), Brown, 1.0, 2);
    // Harness: headstall, noseband and bit, breast band with pendants, the
    // saddle with its cloth, pommel and cantle, stirrup and girth.
    const QColor strap = Madder;
    n.stem(QPolygonF({poll + hn * 4 + hd * 1, poll - hn * 5 + hd * 3}), strap, 1.5, 3);
    n.stem(QPolygonF({muzzle + hn * 4.6 - hd * 5, muzzle - hn * 4.4 - hd * 4}), strap, 1.5, 3);
    // The reins at the end of the function are tied to this point as well.
    const QPointF bit = muzzle - hd * 3 - hn * 2;
    n.knot(bit, Weld, 2.2);
    n.stem(QPolygonF({{22, -86 - l}, {34, -70 - l}, {30, -56 - l}}), strap, 1.8, 4);
    for (double t : {0.3, 0.6, 0.9}) n.knot(QPointF(22, -86 - l) + (QPointF(34, -70 - l) - QPointF(22, -86 - l)) * t + QPointF(2, 3), Weld, 2.6);
    if (h.saddle) {
        const QColor cloth = h.cloth.isValid() ? h.cloth : Madder;
        n.fill(smooth({{-20, -84 - l}, {8, -86 - l}, {6, -64 - l}, {-18, -64 - l}}, true), cloth, 90, Brown, 5);
        n.stem(QPolygonF({{-18, -67 - l}, {5, -67 - l}}), Weld, 1.4, 3);
        n.fill(smooth({{-20, -90 - l}, {-18, -98 - l}, {-13, -88 - l}, {2, -87 - l}, {8, -94 - l}, {10, -86 - l}, {-18, -84 - l}}, true),
               Brown, 0, QColor(), 4);
        n.stem(QPolygonF({{-6, -62 - l}, {-5, -52 - l}}), strap, 1.6, 3);   // girth
        n.stem(QPolygonF({{-20, -78 - l}, {-36, -74 - l}, {-42, -64 - l}}), strap, 1.5, 4);   // crupper
        // An empty saddle shows a hanging stirrup; a mounted one leaves that place to the rider's
        // leg.
        if (!rider) {
            n.stem(QPolygonF({{-4, -86 - l}, {-3, -62 - l}}), Brown, 1.1, 4);
            n.stemPath(smooth({{-6, -62 - l}, {-3, -56 - l}, {0, -62 - l}}, true), WoadDark, 1.3, 3);
        }
    }
    drawLeg(fore, legs[0], near, false);
    drawLeg(hind, legs[2], near, true);
    if (rider) {
        // Astride: hips on the saddle, the near leg down the horse's side.
        Figure r = *rider;
        // The painter already carries the horse's scale and facing, so the rider is drawn at size
        // 1 and facing 1; using his own size too would multiply the scales.
        r.size = 1.0;
        // The saddle serves as the rider's ground line. The pose needs a positive seat, as
        // ridePose() sets, or his feet would be placed at saddle height. The hands come back in
        // horse coordinates, which is why the reins can join `bit` directly and must be drawn
        // before the restore.
        const Reach reach = drawFigure(n, -4, -86 - lift, 1, r);
        // The reins normally sag through a point above the neck. With a spear at 120 degrees or
        // lower, that is up to 30 above level, they run straight from hand to bit.
        if (r.held != Held::Spear || r.heldAngle > 120) {
            n.stem(QPolygonF({reach.back, QPointF(30, -92 - lift), bit}), Brown, 1.2, 5);
        } else {
            n.stem(QPolygonF({reach.back, bit}), Brown, 1.2, 5);
        }
    } else {
        // Without a rider the reins lie back along the neck to the front of the saddle.
        n.stem(QPolygonF({bit, QPointF(24, -90 - lift), QPointF(8, -86 - lift)}), Brown, 1.2, 5);
    }
    pa.restore();
}

} // namespace tavrel::art
