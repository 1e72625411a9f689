#include "figure.h"

#include <algorithm>
#include <cmath>

namespace tavrel::art {

using namespace wool;

namespace {

constexpr double Thigh = 27, Shin = 27, Torso = 40, Upper = 20, Fore = 19, HeadR = 8;

QPointF dir(double deg) {
    const double r = deg * M_PI / 180.0;
    return {std::sin(r), std::cos(r)};
}

QPainterPath polygon(std::initializer_list<QPointF> pts) {
    QPainterPath p;
    p.addPolygon(QPolygonF(pts));
    p.closeSubpath();
    return p;
}

// A limb as a tapered band between two joints, laid in the limb's direction.
QPainterPath limb(QPointF a, QPointF b, double wa, double wb) {
    const QPointF d = b - a;
    const double l = std::max(0.01, std::hypot(d.x(), d.y()));
    const QPointF nn(-d.y() / l, d.x() / l);
    return polygon({a + nn * wa, b + nn * wb, b - nn * wb, a - nn * wa});
}

double along(QPointF a, QPointF b) { return std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI; }

} // namespace

// --- Poses -------------------------------------------------------------------

Pose standPose(double ph) {
    Pose p;
    p.hipF = 6 + 4 * ph;
    p.hipB = -6 - 3 * ph;
    p.shF = 12 + 20 * ph;
    p.elF = 30;
    return p;
}
Pose walkPose(double ph) {
    Pose p;
    const double s = 0.6 + 0.4 * ph;
    p.lean = 4;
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
    p.elF = 42;
    p.shB = 60;
    p.elB = 30;
    return p;
}
Pose thrustPose(double ph) {
    Pose p = fightPose(ph);
    p.shF = 70 + 15 * ph;
    p.elF = 10;
    return p;
}
Pose fallPose(double ph) {
    Pose p;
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
    p.lying = true;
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
    p.seat = seat;
    p.hipF = 84;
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
    Pose p = seatedPose(30, 0);
    p.lean = -10 + 22 * ph;
    p.shF = 60 + 30 * ph;
    p.elF = 10;
    p.shB = 70 + 30 * ph;
    p.elB = 10;
    return p;
}
Pose chopPose(double ph) {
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
    p.elF = 0;
    p.shB = 92;
    p.elB = 70;
    return p;
}
Pose ridePose(double ph) {
    Pose p;
    p.lean = 4;
    p.seat = 1;
    p.hipF = 62;
    p.kneeF = -70;
    p.hipB = 62;
    p.kneeB = -70;
    p.shF = 70 + 20 * ph;
    p.elF = 30;
    p.shB = 40;
    p.elB = 40;
    return p;
}

// --- Figures -----------------------------------------------------------------

namespace {

void heldItem(Needle &n, Held what, QPointF hand, double angle, double groundY, QPointF otherHand) {
    const QPointF d = dir(angle);
    const QPointF nn(-d.y(), d.x());
    switch (what) {
    case Held::None: break;
    case Held::Spear: {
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
        bow.quadTo(hand + d * 16, hand + nn * 26);
        n.stemPath(bow, Brown, 2.2);
        n.stem(QPolygonF({hand - nn * 26, otherHand, hand + nn * 26}), Buff, 1.0, 8);
        n.stem(QPolygonF({otherHand, hand + d * 10}), Brown, 1.2, 6);
        break;
    }
    case Held::Staff:
    case Held::Crozier:
    case Held::Cross:
    case Held::Sceptre: {
        const double len = what == Held::Sceptre ? 34 : 0;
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
    case Held::Bundle:
        n.fill(polygon({hand + QPointF(-12, -8), hand + QPointF(12, -10), hand + QPointF(13, 2), hand + QPointF(-11, 4)}),
               Buff, 0, Brown, 4);
        break;
    }
}

} // namespace

Reach drawFigure(Needle &n, double x, double g, int f, const Figure &fig) {
    const Pose &p = fig.pose;
    // Joints with the hip at the origin.
    QPointF hip(0, 0);
    const QPointF up = dir(180 - p.lean);
    QPointF shoulder = hip + up * Torso;
    QPointF neck = shoulder + up * 4;
    QPointF headC = neck + dir(180 - p.lean - p.head) * HeadR;
    QPointF kneeF = hip + dir(p.hipF) * Thigh, footF = kneeF + dir(p.hipF + p.kneeF) * Shin;
    QPointF kneeB = hip + dir(p.hipB) * Thigh, footB = kneeB + dir(p.hipB + p.kneeB) * Shin;
    QPointF elbowF = shoulder + dir(p.shF) * Upper, handF = elbowF + dir(p.shF + p.elF) * Fore;
    QPointF elbowB = shoulder + dir(p.shB) * Upper, handB = elbowB + dir(p.shB + p.elB) * Fore;
    // Rest the lowest part on the ground (or the hips on the seat).
    double low;
    if (p.seat > 0) {
        low = p.seat;
    } else {
        low = std::max({footF.y(), footB.y(), kneeF.y(), kneeB.y()});
        if (p.lying) low = std::max({low, headC.y() + HeadR, shoulder.y() + 5, hip.y() + 6});
    }
    const QPointF shift(0, -low);
    for (QPointF *q : {&hip, &shoulder, &neck, &headC, &kneeF, &footF, &kneeB, &footB, &elbowF, &handF, &elbowB, &handB})
        *q += shift;

    QPainter &pa = n.painter();
    pa.save();
    pa.translate(x, g);
    pa.scale(f * fig.size, fig.size);

    const bool longDress = fig.dress == Dress::Robe || fig.dress == Dress::Habit || fig.dress == Dress::Gown;
    const QColor sleeve = fig.dress == Dress::Mail ? shade(fig.tunic, 0.95) : fig.tunic;
    const QColor hose = fig.hose.isValid() ? fig.hose : GreenDark;
    const QPointF side = QPointF(up.y(), -up.x());   // forward, across the torso

    // The back arm and the back leg, a shade darker: they are further away.
    n.fill(limb(shoulder, elbowB, 4.4, 3.8).united(limb(elbowB, handB, 3.8, 3.0)), shade(sleeve, 0.82),
           along(shoulder, handB) + 90, Brown, 6);
    auto leg = [&](QPointF knee, QPointF foot, bool back) {
        const QColor c = back ? shade(hose, 0.82) : hose;
        n.fill(limb(hip, knee, 5.4, 4.2).united(limb(knee, foot, 4.2, 3.2)), c, along(hip, foot) + 90, Brown, 5);
        // Garter bands round the shin.
        const QPointF s = foot - knee;
        for (double t : {0.35, 0.65}) {
            const QPointF c0 = knee + s * t, nn = QPointF(-s.y(), s.x()) / std::max(1.0, std::hypot(s.x(), s.y()));
            n.stem(QPolygonF({c0 + nn * 3.4 + s * 0.04, c0 - nn * 3.4 - s * 0.04}), Brown, 1.3, 4);
        }
        // The shoe, pointing forward.
        n.stem(QPolygonF({foot - QPointF(2, 0), foot + QPointF(8, 1)}), Brown, 3.0, 4);
    };
    leg(kneeB, footB, true);
    leg(kneeF, footF, false);
    // A cloak falling from the shoulders behind.
    if (fig.cloak) {
        const QPointF hem = hip + QPointF(-6, longDress ? 44 : 30);
        n.fill(polygon({shoulder + side * 2, shoulder - side * 9, hem - side * 14, hem - side * 2}), fig.cloakColour, 80,
               Brown, 7);
    }
    // The tunic or robe: shoulders to the hem, flaring over the legs.
    {
        const QPointF hemF = longDress ? hip + (footF - hip) * 0.9 : hip + (kneeF - hip) * 0.95;
        const QPointF hemB = longDress ? hip + (footB - hip) * 0.9 : hip + (kneeB - hip) * 0.95;
        const double flare = longDress ? 8 : 6;
        const QPointF fwd = p.seat > 0 ? side * 0 : QPointF(flare, 0);
        QPainterPath body;
        const QPointF waist = hip + up * 14;
        body.moveTo(shoulder + side * 10.5 + up * 1);
        body.quadTo(shoulder + side * 11.5 - up * 6, waist + side * 9);
        body.quadTo(hip + side * 10.5, hip + side * 12);
        body.lineTo(hemF + fwd + QPointF(0, 2));
        body.quadTo((hemF + hemB) / 2 + QPointF(0, 5), hemB - fwd + QPointF(0, 2));
        body.quadTo(hip - side * 10.5, waist - side * 9);
        body.quadTo(shoulder - side * 11.5 - up * 6, shoulder - side * 10.5 + up * 1);
        body.closeSubpath();
        const bool mail = fig.dress == Dress::Mail;
        n.fill(body, fig.tunic, mail ? 0.0 : along(hip, shoulder) + 90, Brown, mail ? 3.6 : 8);
        if (!longDress || fig.dress == Dress::Habit) {
            const QPointF w0 = hip + up * 12;
            n.stem(QPolygonF({w0 - side * 10, w0 + side * 10}), shade(fig.tunic, 0.55), 2.0, 4);
        }
        if (fig.dress == Dress::Gown) {
            // A border stitched round the hem.
            n.stem(QPolygonF({hemB - fwd + QPointF(0, -2), hemF + fwd + QPointF(0, -2)}), Weld, 1.8, 4);
        }
    }
    // The neck and head.
    n.stem(QPolygonF({neck - up * 3, neck + up * 2}), Brown, 1.6, 3);
    {
        QPainterPath h;
        h.addEllipse(headC, HeadR * 0.9, HeadR);
        pa.fillPath(h, shade(Linen, 1.02));
        n.stemPath(h, Brown, 1.8, 3.5);
        const QPointF fwdH = dir(90 - p.lean - p.head);
        n.knot(headC + fwdH * 3.6 - dir(180 - p.lean - p.head) * 1.2, Brown, 1.7);   // eye
        n.stem(QPolygonF({headC + fwdH * 7.4, headC + fwdH * 9.6 + QPointF(0, 2)}), Brown, 1.4, 3);   // nose
        if (fig.beard)
            n.fill(polygon({headC + fwdH * 6 + QPointF(0, 4), headC + fwdH * 5 + QPointF(0, 13), headC + QPointF(-2, 8)}),
                   fig.hair.isValid() ? fig.hair : Brown, 90, QColor());
        const QColor hair = fig.hair.isValid() ? fig.hair : Brown;
        const QPointF hu = dir(180 - p.lean - p.head), hf = fwdH;
        auto at = [&](double fw, double u) { return headC + hf * fw + hu * u; };
        switch (fig.hat) {
        case Headwear::Hair:
            n.fill(polygon({at(-8, -2), at(-7, 6), at(0, 9.5), at(6, 6), at(2, 4), at(-3, 3), at(-6, -4)}), hair, 20, Brown, 4);
            break;
        case Headwear::Helmet:
            n.fill(polygon({at(-9, 1), at(0, 17), at(9, 1), at(9, -1), at(-9, -1)}), WoadDark, 90, Brown, 4);
            n.stem(QPolygonF({at(6.5, 0), at(7.5, -7)}), WoadDark, 2.0, 4);   // nasal
            break;
        case Headwear::Crown:
            n.fill(polygon({at(-7, 4), at(-7, 13), at(-3.5, 9), at(0, 15), at(3.5, 9), at(7, 13), at(7, 4)}), Weld, 90, Brown, 4);
            n.fill(polygon({at(-8, -2), at(-7, 4), at(7, 4), at(-2, 2)}), hair, 20, QColor());
            break;
        case Headwear::Mitre:
            n.fill(polygon({at(-7, 5), at(-5, 18), at(0, 12), at(5, 18), at(7, 5)}), Weld, 90, Brown, 4);
            break;
        case Headwear::Tonsure:
            n.stem(QPolygonF({at(-8, 3), at(-5, 7.5), at(0, 8.5), at(5, 7.5), at(8, 3)}), hair, 2.4, 4);
            break;
        case Headwear::Veil:
            n.fill(polygon({at(-9, -10), at(-9, 4), at(0, 10.5), at(7, 6), at(4, 3), at(-4, 2), at(-5, -8), at(-3, -22)}),
                   fig.cloakColour.isValid() ? fig.cloakColour : MadderLight, 90, Brown, 5);
            break;
        case Headwear::Hood:
            n.fill(polygon({at(-10, -8), at(-9, 6), at(0, 11), at(8, 6), at(4, 3), at(-4, 1), at(-4, -8)}),
                   shade(fig.tunic, 0.8), 90, Brown, 5);
            break;
        }
    }
    // The shield on the back arm, held before the body.
    if (fig.shield) {
        const QPointF top = handB + QPointF(0, -22) + side * 2;
        QPainterPath s;
        s.moveTo(top + QPointF(-10, 5));
        s.quadTo(top + QPointF(0, -3), top + QPointF(10, 5));
        s.lineTo(top + QPointF(0, 46));
        s.closeSubpath();
        n.fill(s, fig.shieldColour.isValid() ? fig.shieldColour : Madder, 90, Brown, 7);
        n.stem(QPolygonF({top + QPointF(-6, 10), top + QPointF(0, 16), top + QPointF(6, 10)}), Weld, 1.4, 4);
        n.knot(top + QPointF(0, 16), Weld, 3.0);
    }
    // The front arm and what its hand holds.
    n.fill(limb(shoulder, elbowF, 4.4, 3.8).united(limb(elbowF, handF, 3.8, 3.0)), sleeve, along(shoulder, handF) + 90,
           Brown, 6);
    n.knot(handF, Brown, 3.0);
    n.knot(handB, shade(Brown, 0.9), 2.6);
    heldItem(n, fig.held, handF, fig.heldAngle, 0, handB);
    pa.restore();
    auto world = [&](QPointF q) { return QPointF(x + f * fig.size * q.x(), g + fig.size * q.y()); };
    return {world(handF), world(handB)};
}

// --- Horses ------------------------------------------------------------------

void drawHorse(Needle &n, double x, double g, int f, const Horse &h, const Figure *rider) {
    QPainter &pa = n.painter();
    pa.save();
    pa.translate(x, g);
    pa.scale(f * h.size, h.size);
    if (h.tilt != 0) {
        pa.translate(0, -30);
        pa.rotate(h.tilt);
        pa.translate(0, 30);
    }
    // Legs: (thigh, shin relative) for near fore, far fore, near hind, far hind.
    struct LegPose { double a, b; };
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
    case Gait::Fall:
        legs[0] = {70 + 10 * ph, -50};
        legs[1] = {52, -70};
        legs[2] = {-62 - 6 * ph, 20};
        legs[3] = {-48, 34};
        lift = 10;
        break;
    }
    const QPointF fore(22, -58 - lift), hind(-24, -58 - lift);
    const double L1 = 24, L2 = 28;
    const QColor near = shade(h.coat, 0.85);
    const QColor far = h.farLegs.isValid() ? h.farLegs : shade(h.coat, 0.7);
    auto drawLeg = [&](QPointF top, LegPose lp, const QColor &c) {
        const QPointF knee = top + dir(lp.a) * L1;
        const QPointF hoof = knee + dir(lp.a + lp.b) * L2;
        n.fill(limb(top, knee, 4.2, 3.0).united(limb(knee, hoof, 3.0, 2.4)), c, along(top, hoof) + 90, Brown, 5);
        n.knot(hoof, Brown, 4.2);
    };
    drawLeg(fore + QPointF(-4, 0), legs[1], far);
    drawLeg(hind + QPointF(4, 0), legs[3], far);
    // Tail, body and neck.
    const QPointF rump(-34, -66 - lift);
    QPainterPath tail;
    tail.moveTo(rump);
    tail.cubicTo(rump + QPointF(-14, 0), rump + QPointF(-18, 18), rump + QPointF(-12, 36 - lift * 0.5));
    n.stemPath(tail, shade(h.coat, 0.5), 3.2, 5);
    n.stemPath(tail.translated(2, 1), shade(h.coat, 0.6), 2.0, 5);
    QPainterPath body;
    body.addEllipse(QPointF(-2, -66 - lift), 36, 15);
    const double up = h.gait == Gait::Gallop ? -6 : 0;
    body.addPath(polygon({{18, -74 - lift}, {30, -94 - lift + up}, {40, -106 - lift + up}, {48, -104 - lift + up},
                          {62, -84 - lift + up}, {58, -78 - lift + up}, {46, -84 - lift + up}, {34, -62 - lift}}));
    body = body.simplified();
    n.fill(body, h.coat, 6, Brown, 10);
    // Mane in short strokes, ear, eye and nostril.
    for (double t = 0; t < 1.0; t += 0.16) {
        const QPointF a(22 + 20 * t, -80 - lift - 24 * t + up * t);
        n.stem(QPolygonF({a, a + QPointF(-7, -3)}), shade(h.coat, 0.5), 2.2, 4);
    }
    n.stem(QPolygonF({{42, -106 - lift + up}, {40, -114 - lift + up}}), Brown, 2.2, 4);
    n.knot({48, -96 - lift + up}, Brown, 2.4);
    n.knot({58, -82 - lift + up}, Brown, 1.6);
    // Harness: bridle, reins, breast band and the saddle with its cloth and stirrup.
    const QColor strap = Madder;
    n.stem(QPolygonF({{44, -104 - lift + up}, {50, -84 - lift + up}, {60, -80 - lift + up}}), strap, 1.6, 4);
    n.stem(QPolygonF({{46, -92 - lift + up}, {56, -92 - lift + up}}), strap, 1.4, 4);
    n.stem(QPolygonF({{26, -82 - lift}, {34, -66 - lift}, {30, -54 - lift}}), strap, 1.8, 4);
    if (h.saddle) {
        n.fill(polygon({{-18, -80 - lift}, {8, -80 - lift}, {6, -62 - lift}, {-16, -62 - lift}}),
               h.cloth.isValid() ? h.cloth : Madder, 90, Brown, 5);
        n.fill(polygon({{-16, -82 - lift}, {-12, -88 - lift}, {4, -84 - lift}, {10, -90 - lift}, {8, -80 - lift}, {-16, -79 - lift}}),
               Brown, 0, QColor(), 4);
        n.stem(QPolygonF({{-6, -64 - lift}, {-5, -52 - lift}}), strap, 1.4, 4);   // girth
        n.stem(QPolygonF({{-16, -72 - lift}, {-30, -66 - lift}, {-34, -58 - lift}}), strap, 1.4, 4);   // crupper
    }
    drawLeg(fore, legs[0], near);
    drawLeg(hind, legs[2], near);
    if (rider) {
        // Astride: hips on the saddle, the near leg down the horse's side.
        Figure r = *rider;
        r.size = 1.0;
        const Reach reach = drawFigure(n, -4, -80 - lift, 1, r);
        if (r.held != Held::Spear || r.heldAngle > 120) {
            n.stem(QPolygonF({reach.back, QPointF(30, -88 - lift), QPointF(54, -84 - lift + up)}), Brown, 1.2, 5);
        } else {
            n.stem(QPolygonF({reach.back, QPointF(54, -84 - lift + up)}), Brown, 1.2, 5);
        }
    } else {
        n.stem(QPolygonF({{54, -84 - lift + up}, {24, -86 - lift}, {8, -82 - lift}}), Brown, 1.2, 5);
    }
    pa.restore();
}

} // namespace tavrel::art
