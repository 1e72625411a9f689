/*
 * Works out rectangles and colours from plain values and keeps no state between calls.
 * frameEdges() turns a frame description into one-pixel strips by shrinking one ring inwards step
 * by step, with bevel colours mixed by overlay(). The other functions each adjust or clip a single
 * rectangle.
 */
#include "core/design.h"

#include <algorithm>

namespace tavrel::design {

Rect growLeftToFit(const Rect &place, int neededWidth)
{
    if (neededWidth <= place.width)
        return place;
    const int right = place.left + place.width;
    // The width is taken from the clamped edge, so the right edge holds even when the room runs
    // out: left 10, width 50, needed 80 gives left 0, width 60.
    const int left = std::max(0, right - neededWidth);
    return Rect{left, place.top, right - left, place.height};
}

Rect widenToFit(const Rect &place, int neededWidth)
{
    return Rect{place.left, place.top, std::max(place.width, neededWidth), place.height};
}

Color overlay(Color below, Color above, int opacity)
{
    const auto mix = [opacity](int under, int top) {
        // Adding 127 rounds to nearest: 128 under 255 at 150 gives 51817 / 255 = 203.
        return static_cast<std::uint8_t>((under * (255 - opacity) + top * opacity + 127) / 255);
    };
    return Color{mix(below.r, above.r), mix(below.g, above.g), mix(below.b, above.b)};
}

std::vector<FrameEdge> frameEdges(const PanelFrame &frame, int width, int height, Color background)
{
    std::vector<FrameEdge> edges;
    int l = 0, t = 0, r = width - 1, b = height - 1;   // the ring's outer edge, inclusive
    // A ring: top and left in `first`, bottom and right in `second`.
    const auto ring = [&](Color first, Color second) {
        if (r < l || b < t)
            return;
        edges.push_back({{l, t, r - l + 1, 1}, first});
        edges.push_back({{l, t, 1, b - t + 1}, first});
        edges.push_back({{l, b, r - l + 1, 1}, second});
        edges.push_back({{r, t, 1, b - t + 1}, second});
        ++l, ++t, --r, --b;
    };
    const Color light = overlay(background, White, BevelOpacity), dark = overlay(background, Black, BevelOpacity);
    const auto bevel = [&](Bevel kind) {
        if (kind == Bevel::None)
            return;
        for (int i = 0; i < frame.bevelWidth; ++i)
            ring(kind == Bevel::Raised ? light : dark, kind == Bevel::Raised ? dark : light);
    };
    if (frame.singleLine)
        ring(FrameLine, FrameLine);
    bevel(frame.outer);
    // The border draws nothing but moves the ring: with Panel1Frame the line is at 0, the outer
    // bevel at 1 and 2, the inner bevel from 4.
    l += frame.borderWidth, t += frame.borderWidth, r -= frame.borderWidth, b -= frame.borderWidth;
    bevel(frame.inner);
    return edges;
}

Rect clipToParent(const Rect &r, int parentWidth, int parentHeight)
{
    const int left = std::max(0, r.left), top = std::max(0, r.top);
    const int right = std::min(parentWidth, r.left + r.width), bottom = std::min(parentHeight, r.top + r.height);
    if (right <= left || bottom <= top)
        return Rect{left, top, 0, 0};
    return Rect{left, top, right - left, bottom - top};
}

} // namespace tavrel::design
