/*
 * Checks which monitor gets the saver's panel and which others get a cover window. Each case lists
 * monitors in desktop order, with a mode, a hosted flag and the party that places the window, and
 * passes them to planMonitors. The plan answers with indexes into that list, so the order of the
 * monitors is part of each case.
 */
#include "core/monitors.h"

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

// Two monitors of different sizes side by side, as a desktop lists them.
constexpr Rect Left{0, 0, 1920, 1080};
// Begins at x = 1920, where Left ends, so the two share an edge without overlapping.
constexpr Rect Right{1920, 0, 1280, 1024};

// The first flag marks the primary monitor, the second the one the saver's window is on. The three
// helpers keep these two bare flags out of the table.
Monitor primary(Rect r) { return Monitor{r, true, false}; }
Monitor holding(Rect r) { return Monitor{r, false, true}; }
Monitor other(Rect r) { return Monitor{r, false, false}; }

constexpr auto ByProgram = WindowPlacer::ByProgram;
constexpr auto ByCompositor = WindowPlacer::ByCompositor;
constexpr auto ByCompositorChoice = WindowPlacer::ByCompositorChoice;

} // namespace

TEST(MonitorPlan, PanelOnOneMonitorCoversOnTheOthers)
{
    using Covers = std::vector<std::size_t>;
    // The order of preference depends on who places the window. ByProgram takes the primary, then
    // the window's monitor, then the first one. ByCompositor takes the window's monitor before the
    // primary. ByCompositorChoice accepts just the window's monitor and plans nothing until that
    // is known.
    struct Case {
        const char *name;
        std::vector<Monitor> monitors;
        SaverMode mode;
        bool hosted;
        WindowPlacer placement;
        std::optional<std::size_t> panel;
        // The panel's own monitor is never listed, nor one that overlaps it, as a cover there
        // would hide the panel. Touching is not overlapping: the monitor at x = -1280 with width
        // 1280 ends at 0, where the primary begins, and is covered.
        Covers covers;
    } const cases[] = {
        {"one monitor: the panel, no cover", {primary(Left)}, ModeRun, false, ByProgram, 0, {}},
        {"the primary listed second still gets the panel", {other(Left), primary(Right)}, ModeRun, false, ByProgram,
         1, {0}},
        {"placed by the program, the primary wins over the window's monitor",
         {holding(Left), primary(Right)}, ModeRun, false, ByProgram, 1, {0}},
        {"no primary: the monitor the window is on", {other(Left), holding(Right)}, ModeRun, false, ByProgram, 1, {0}},
        {"no primary, window nowhere yet: the first monitor", {other(Left), other(Right)}, ModeRun, false, ByProgram, 0,
         {1}},
        {"placed by the compositor, the panel stays where the window opened",
         {primary(Left), holding(Right)}, ModeRun, false, ByCompositor, 1, {0}},
        {"placed by the compositor, before it says where: the primary",
         {other(Left), primary(Right)}, ModeRun, false, ByCompositor, 1, {0}},
        {"on the compositor's choice, the panel where the window is shown, the primary covered",
         {primary(Left), holding(Right)}, ModeRun, false, ByCompositorChoice, 1, {0}},
        {"on the compositor's choice, before it says where: no panel and no cover on a guess",
         {primary(Left), other(Right)}, ModeRun, false, ByCompositorChoice, std::nullopt, {}},
        {"a monitor left of and above the primary, touching its edges, is covered",
         {other({-1280, -200, 1280, 1024}), primary(Left), other({0, -768, 1024, 768})}, ModeRun, false, ByProgram, 1,
         {0, 2}},
        {"a mirror of the panel's monitor gets no cover", {primary(Left), other(Left), other(Right)}, ModeRun, false,
         ByProgram, 0, {2}},
        {"a monitor spanning the panel's would hide it: no cover", {primary(Left), other(Right),
         other({0, 0, 3200, 1080})}, ModeRun, false, ByProgram, 0, {1}},
        {"two monitors showing the same area get one cover", {primary(Left), other(Right), other(Right)}, ModeRun,
         false, ByProgram, 0, {1}},
        {"a monitor with no area is passed over, as panel and as cover",
         {primary({0, 0, 0, 0}), other(Left), other({5000, 0, 1024, 0})}, ModeRun, false, ByProgram, 1, {}},
        {"no monitor at all: no panel, no cover", {}, ModeRun, false, ByProgram, std::nullopt, {}},
        {"the preview stays one window", {primary(Left), other(Right)}, ModePreview, false, ByProgram, std::nullopt,
         {}},
        {"a screen-saver daemon's window stays one window", {primary(Left), other(Right)}, ModeRun, true, ByProgram,
         std::nullopt, {}},
        {"the settings dialog covers nothing", {primary(Left), other(Right)}, ModeConfigure, false, ByProgram,
         std::nullopt, {}},
    };
    for (const Case &c : cases) {
        // Preview, settings and hosted runs must come back with no panel and no covers, however
        // many monitors are listed.
        const MonitorPlan plan = planMonitors(c.monitors, c.mode, c.hosted, c.placement);
        EXPECT_EQ(plan.panel, c.panel) << c.name;
        // The vectors are compared in order, so covers must be returned in list order and without
        // repeats.
        EXPECT_EQ(plan.covers, c.covers) << c.name;
    }
}
