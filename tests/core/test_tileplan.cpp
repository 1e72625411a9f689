#include "core/tileplan.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavrel;

namespace {

struct SpanCase {
    const char *what;
    int width, scale, viewLeft, viewWidth;
    TileSpan visible, wanted, kept;
};

TEST(TileGrid, SpansForAView)
{
    // Tiles of 256 picture columns at either scale; 4096 pixels wanted ahead
    // on the right at scale 1 (sixteen tiles), half as many at scale 2 (the
    // same memory), one more tile either side kept.
    const SpanCase cases[] = {
        {"start of a section", 17700, 1, 0, 1905, {0, 7}, {0, 23}, {0, 24}},
        {"view on a tile edge", 17700, 1, 1024, 1024, {4, 7}, {4, 23}, {3, 24}},
        {"one column into the next tile", 17700, 1, 1025, 1024, {4, 8}, {4, 24}, {3, 25}},
        {"end of the picture", 17700, 1, 16500, 1905, {64, 69}, {64, 69}, {63, 69}},
        {"view past the end", 17700, 1, 17700, 500, {}, {}, {}},
        {"view partly left of the picture", 17700, 1, -12, 100, {0, 0}, {0, 16}, {0, 17}},
        {"2x: half the columns ahead", 35400, 2, 2048, 3810, {8, 22}, {8, 30}, {7, 31}},
        {"narrow last tile", 1030, 1, 1000, 100, {3, 4}, {3, 4}, {2, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TileGrid g(c.width, c.scale);
        EXPECT_EQ(g.visible(c.viewLeft, c.viewWidth), c.visible);
        EXPECT_EQ(g.wanted(c.viewLeft, c.viewWidth), c.wanted);
        EXPECT_EQ(g.kept(c.viewLeft, c.viewWidth), c.kept);
    }
    const TileGrid g(1030, 1);
    EXPECT_EQ(g.tileCount(), 5);
    EXPECT_EQ(g.tileRight(4) - g.tileLeft(4), 6);
}

TEST(TileGrid, RefillBatchesTheMissingTilesAndWaitsUntilDue)
{
    const TileGrid g(17700, 1);
    std::set<int> held;
    auto isHeld = [&](int t) { return held.count(t) != 0; };
    // Nothing held: every wanted tile in one pass.
    EXPECT_EQ(g.refill(0, 1905, isHeld), (TileSpan{0, 23}));
    for (int t = 0; t <= 23; ++t)
        held.insert(t);
    EXPECT_TRUE(g.refill(0, 1905, isHeld).empty());
    // Moving right: not due while the next eight tiles past the view are held...
    EXPECT_TRUE(g.refill(2048, 1905, isHeld).empty());   // visible 8..15, urgent up to 23
    // ...then the whole lookahead at once.
    EXPECT_EQ(g.refill(2560, 1905, isHeld), (TileSpan{24, 33}));
    // A jump far away: everything wanted there.
    EXPECT_EQ(g.refill(10000, 1905, isHeld), (TileSpan{39, 62}));
}

// The view moves across the picture and back, as auto-scroll and the scroll
// bar move it; the tiles held follow the rules (drop outside kept(), decode
// refill(), decode the visible ones when painting needs them).
TEST(TileGrid, TraversalLeavesNoTileBehind)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const int width = 21451 * scale, view = 1905;
        const TileGrid g(width, scale);
        std::set<int> held;
        std::size_t most = 0;
        auto step = [&](int left) {
            const int l = left * scale, w = view * scale;
            const TileSpan keep = g.kept(l, w);
            std::erase_if(held, [&](int t) { return !keep.contains(t); });
            const TileSpan fill = g.refill(l, w, [&](int t) { return held.count(t) != 0; });
            for (int t = fill.first; t <= fill.last; ++t)
                held.insert(t);
            const TileSpan vis = g.visible(l, w);
            for (int t = vis.first; t <= vis.last; ++t)
                ASSERT_TRUE(held.count(t)) << "tile " << t << " not held at " << left;
            for (int t : held)
                ASSERT_TRUE(keep.contains(t)) << "tile " << t << " left behind at " << left;
            most = std::max(most, held.size());
        };
        for (int left = -12; left < 21451; left += 7)
            step(left);
        for (int left = 21451; left > 0; left -= 300)
            step(left);
        step(0);
        // Memory follows the view: never more than the view and its margins.
        EXPECT_LE(most, std::size_t(view * scale / g.tileWidth() + 2 + g.aheadTiles() + 2));
    }
}

// The columns a section is opened for: where the view is once the section
// model has placed the picture after the load.
TEST(TileGrid, ViewLeftAfterEachLoad)
{
    const struct {
        const char *what;
        Section section;
        int position;
        bool forward;
        int left;
    } cases[] = {
        {"B just past the split", Section::B, SectionSplit + 1, true, SectionSplit + 1 - SectionBOrigin},
        {"B prefetched before the split", Section::B, SectionSplit - 1500, true, 12},
        {"B resumed further on", Section::B, 20000, true, 20000 - SectionBOrigin},
        {"A by the wrap", Section::A, WrapPosition + 1, true, 0},
        {"A prefetched before the wrap", Section::A, WrapPosition - 1500, true, 0},
        {"A stepped back into", Section::A, SectionSplit - 2, false, SectionSplit - 2},
        {"A prefetched while stepping back", Section::A, SectionSplit + 900, false, SectionSplit},
        {"A resumed", Section::A, 5000, true, 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sectionViewLeft(c.section, c.position, c.forward), c.left);
    }
}

} // namespace
