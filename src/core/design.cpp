#include "core/design.h"

#include <algorithm>

namespace tavrel::design {

Rect growLeftToFit(const Rect &place, int neededWidth)
{
    if (neededWidth <= place.width)
        return place;
    const int right = place.left + place.width;
    const int left = std::max(0, right - neededWidth);
    return Rect{left, place.top, right - left, place.height};
}

Rect widenToFit(const Rect &place, int neededWidth)
{
    return Rect{place.left, place.top, std::max(place.width, neededWidth), place.height};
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
