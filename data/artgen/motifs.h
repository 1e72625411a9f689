#pragma once
// The vocabulary of the tapestry's scenes. Every motif is drawn in local units
// with its foot at (x, g) on the ground line, facing right for f = 1 and left
// for f = -1.
#include "embroider.h"

namespace tavrel::art {

enum class Who { King, Lord, Soldier, Archer, Bishop, Monk, Woman, Child, Worker, Jarl, Cook };

void enthroned(Needle &n, double x, double g, int f, Who who);
enum class Beast { Hound, Sheep, Cow, Pig };
void beast(Needle &n, double x, double g, int f, Beast b, const QColor &coat);

enum class ShipKind { Crew, Horses, Empty, Beached, Building, Cross, Launch };
void ship(Needle &n, double x, double g, int f, double w, ShipKind kind, bool storm = false, bool lantern = false);

void hall(Needle &n, double x, double g, double w);
void church(Needle &n, double x, double g, bool ruined, bool bell);
void castle(Needle &n, double x, double g, bool siege);
void house(Needle &n, double x, double g, bool burning);
void townWall(Needle &n, double x, double g, double w);
// A wooden watch-tower of posts and planks on an earth rampart with its ditch.
void tower(Needle &n, double x, double g, double w);
// A fence of sharpened stakes with a gate and the roof of a hall behind it; under
// siege, ladders stand against it and thrown torches burn at the gate.
void palisade(Needle &n, double x, double g, double w, bool siege);
void tree(Needle &n, double x, double g, int variant, double h = 200);
void feastTable(Needle &n, double x, double g, double w);
void cart(Needle &n, double x, double g, int f);
void cookFire(Needle &n, double x, double g);
void porters(Needle &n, double x, double g, int f, bool bell);
void banner(Needle &n, double x, double g);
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
// A small scene in the border, about 70 x 26, feet at (x, y): kind 0..3 (a
// ploughman and his ox, the fox and the crow, a sower, the wolf and the crane).
void borderScene(Needle &n, double x, double y, int f, int kind);

} // namespace tavrel::art
