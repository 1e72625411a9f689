#pragma once
// Articulated figures and horses. A figure is drawn from a pose (joint angles
// of the torso, arms and legs) with its own clothing, colours, size and
// facing, so that no two figures are the same drawing. Angles are in degrees:
// 0 points straight down, 90 forward (the way the figure faces), 180 up.
#include "embroider.h"

namespace tavrel::art {

enum class Dress { Tunic, Mail, Robe, Habit, Gown };
enum class Headwear { Hair, Helmet, Crown, Mitre, Tonsure, Veil, Hood };
enum class Held { None, Spear, Sword, Axe, Bow, Staff, Crozier, Cross, Torch, Sceptre, Adze, Club, Bundle,
                  Hawk,      // perched on the fist
                  Spit,      // a roasting spit with meat on it
                  Keys };    // a lance with the keys hung from its point

struct Pose {
    double lean = 0;                  // torso from upright, forward positive
    double hipF = 8, kneeF = -6;      // front leg: thigh, shin relative to the thigh
    double hipB = -8, kneeB = -4;     // back leg
    double shF = 20, elF = 25;        // front arm: upper arm, forearm relative to it
    double shB = -14, elB = 10;       // back arm
    double head = 0;                  // head tilt, forward positive
    double seat = 0;                  // > 0: seated, hips this high above the ground
    bool lying = false;               // the body rests on the ground wherever it falls
    bool mounted = false;             // astride: the far leg is hidden by the horse
};

// Poses of everyday actions; `phase` in [0, 1) varies a stride or a swing.
Pose standPose(double phase = 0);
Pose walkPose(double phase);
Pose pointPose(double phase = 0);
Pose fightPose(double phase);        // weapon raised over the head
Pose thrustPose(double phase);       // spear forward
Pose fallPose(double phase);         // toppling backwards
Pose deadPose(double phase);         // lying on the ground
Pose kneelPose(double phase = 0);
Pose seatedPose(double seat, double phase = 0);
Pose carryPose(double phase);        // arms up to a load on the shoulder
Pose haulPose(double phase);         // leaning back on a rope
Pose rowPose(double phase);          // seated at an oar
Pose chopPose(double phase);         // axe swung overhead
Pose shootPose(double phase);        // bow drawn
Pose ridePose(double phase);         // astride a horse

struct Figure {
    Pose pose;
    Dress dress = Dress::Tunic;
    Headwear hat = Headwear::Hair;
    Held held = Held::None;           // in the front hand
    double heldAngle = 170;           // which way it points
    bool shield = false;              // on the back arm, in front of the body
    bool cloak = false;
    bool beard = false;
    QColor tunic, hose, cloakColour, shieldColour, hair;
    double size = 1.0;
    // The build: `stout` widens the body and limbs (0.8 slight .. 1.3 heavy),
    // `tall` lengthens the legs and body (0.9 .. 1.1).
    double stout = 1.0, tall = 1.0;
    bool threeQuarter = false;        // the face half turned to the onlooker
    bool moustache = false;
    QColor trim;                      // the band round hems and cuffs (none when invalid)
};

// Where a drawn figure's hands ended up, in the painter's coordinates.
struct Reach {
    QPointF front, back;
};

// Draws `fig` with its feet (or whatever rests lowest) on the ground line g at
// x, facing right for f = 1 and left for f = -1.
Reach drawFigure(Needle &n, double x, double g, int f, const Figure &fig);

enum class Gait { Stand, Walk, Trot, Gallop, Fall };
struct Horse {
    QColor coat, farLegs, cloth;
    Gait gait = Gait::Walk;
    double phase = 0;
    double size = 1.0;
    bool saddle = true;
    double tilt = 0;                  // a falling horse pitches forward
};

// Draws the horse with its hooves on g, and its rider (when given) astride it.
void drawHorse(Needle &n, double x, double g, int f, const Horse &h, const Figure *rider = nullptr);

} // namespace tavrel::art
