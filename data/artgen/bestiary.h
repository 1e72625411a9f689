#pragma once
// The beasts and birds of the borders, each kind its own drawing in a box about
// 40 x 24 with its feet at (x, y), facing right for f = 1 and left for f = -1.
#include "embroider.h"

namespace tavrel::art {

enum class Creature {
    Lion, Hound, Boar, Stag, Goat, Ox, Wolf, Colt, Bear, Camel, Hare, Fox,   // beasts
    Griffin, Wyvern, WingedLion,                                             // beasts of fable
    Eagle, Peacock, Crane, Cock, Swan, Owl, Dove, Raven,                     // birds
    Count
};
inline constexpr int CreatureKinds = int(Creature::Count);

// `running` stretches a beast's legs out at full tilt (the hunt); `look` turns
// its head back over its shoulder.
void creature(Needle &n, double x, double y, int f, Creature kind, const QColor &c, bool running = false,
              bool look = false);

} // namespace tavrel::art
