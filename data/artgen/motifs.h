#pragma once
// The vocabulary of the tapestry's scenes. Every motif is drawn in local units
// with its foot at (x, g) on the ground line, facing right for f = 1 and left
// for f = -1; `s` scales it.
#include "embroider.h"

namespace tavrel::art {

enum class Who { King, Lord, Soldier, Archer, Bishop, Monk, Woman, Child, Worker, Jarl, Cook };

struct Stance {
    bool pointing = false;   // forward arm raised to speak or point
    bool lance = true;       // soldiers and riders carry a spear
    bool lowered = false;    // riders: lance couched for the charge
    bool shield = true;
};

void person(Needle &n, double x, double g, Who who, int f, const QColor &tunic, Stance pose = {}, double s = 1.0);
void kneeling(Needle &n, double x, double g, int f, const QColor &tunic);
void fallen(Needle &n, double x, double g, int f, const QColor &tunic);
void enthroned(Needle &n, double x, double g, int f, Who who);
void horse(Needle &n, double x, double g, int f, const QColor &coat, bool rider, Who who, const QColor &tunic,
           Stance pose = {}, double tilt = 0.0);
enum class Beast { Hound, Sheep, Cow, Pig };
void beast(Needle &n, double x, double g, int f, Beast b, const QColor &coat);

enum class ShipKind { Crew, Horses, Empty, Beached, Building, Cross };
void ship(Needle &n, double x, double g, int f, double w, ShipKind kind, bool storm = false, bool lantern = false);

void hall(Needle &n, double x, double g, double w);
void church(Needle &n, double x, double g, bool ruined, bool bell);
void castle(Needle &n, double x, double g, bool siege);
void house(Needle &n, double x, double g, bool burning);
void townWall(Needle &n, double x, double g, double w);
void tree(Needle &n, double x, double g, int variant, double h = 200);
void feastTable(Needle &n, double x, double g, double w);
void cart(Needle &n, double x, double g, int f);
void cookFire(Needle &n, double x, double g);
void porters(Needle &n, double x, double g, int f, bool bell);
void crossBearer(Needle &n, double x, double g, int f);
void banner(Needle &n, double x, double g);
void mound(Needle &n, double x0, double x1, double g, double h);
void flames(Needle &n, double x, double g, double w, double h);

void waves(Needle &n, double x0, double x1, double g, bool storm);
void groundLine(Needle &n, double x0, double x1, double g);

// Border ornament: a bird or a small beast in a box about 40 x 24 with its feet at (x, y).
void borderBird(Needle &n, double x, double y, int f, const QColor &c);
void borderBeast(Needle &n, double x, double y, int f, const QColor &c);
// A tree between two episodes, in one of three styles, about h tall.
void dividerTree(Needle &n, double x, double g, int style, double h);
// A border creature in a box about 40 x 26, feet at (x, y): kind 0..5 (birds,
// beasts, a winged beast, a sprig).
void borderCreature(Needle &n, double x, double y, int f, const QColor &c, int kind);
void borderBar(Needle &n, double x, double yTop, double yBottom, const QColor &c);

} // namespace tavrel::art
