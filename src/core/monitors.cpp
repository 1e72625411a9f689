/*
 * Decides which monitor gets the panel and which get covers, as indexes into the caller's list.
 * planMonitors finds one candidate for each criterion, lets the placement rule rank them, then
 * walks the list again to collect covers around the chosen panel. Nothing is kept between calls,
 * so a changed monitor list simply needs a new plan.
 */
#include "core/monitors.h"

#include <algorithm>

namespace tavrel {

namespace {

bool hasArea(const Rect &r) { return r.width > 0 && r.height > 0; }

// The strict comparisons let monitors share an edge: one spanning x 0 to 1920 and a neighbour
// starting at 1920 do not overlap, so the neighbour can still get a cover.
bool overlap(const Rect &a, const Rect &b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

// The first monitor with an area for which `pick` holds.
template <class Pick>
std::optional<std::size_t> first(const std::vector<Monitor> &monitors, Pick pick)
{
    // A monitor without an area is passed over even when it is marked primary, and the search goes
    // on to the next match.
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (hasArea(monitors[i].rect) && pick(monitors[i]))
            return i;
    }
    return std::nullopt;
}

} // namespace

bool asksForPanelMonitor(WindowPlacer placement) { return placement != WindowPlacer::ByCompositorChoice; }

MonitorPlan planMonitors(const std::vector<Monitor> &monitors, SaverMode mode, bool hosted, WindowPlacer placement)
{
    MonitorPlan plan;
    if (mode != ModeRun || hosted)
        return plan;
    const auto primary = first(monitors, [](const Monitor &m) { return m.primary; });
    const auto holding = first(monitors, [](const Monitor &m) { return m.holdsWindow; });
    const auto any = first(monitors, [](const Monitor &) { return true; });
    // ByProgram ranks the primary first, ByCompositor the monitor holding the window; both fall
    // back to the first monitor with an area. ByCompositorChoice has no fallback, so its plan
    // stays empty until a monitor holds the window.
    if (placement == WindowPlacer::ByProgram)
        plan.panel = primary ? primary : holding ? holding : any;
    else if (placement == WindowPlacer::ByCompositorChoice)
        plan.panel = holding;
    else
        plan.panel = holding ? holding : primary ? primary : any;
    if (!plan.panel)
        return plan;
    const Rect &panel = monitors[*plan.panel].rect;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect &r = monitors[i].rect;
        if (i == *plan.panel || !hasArea(r) || overlap(r, panel))
            continue;
        // Compares with the covers already taken, so the earlier index wins. Only identical
        // rectangles are merged; two that partly overlap each other both get covers.
        const bool sameAsCovered = std::any_of(plan.covers.begin(), plan.covers.end(),
                                               [&](std::size_t c) { return monitors[c].rect == r; });
        if (!sameAsCovered)
            plan.covers.push_back(i);
    }
    return plan;
}

} // namespace tavrel
