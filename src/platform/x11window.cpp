#include "platform/x11window.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tavrel {

namespace {

struct ConnectionCloser {
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// A connection of its own for each question: these are asked rarely (start-up
// of a preview, a watch every second or so), and Qt's connection is not ours
// to send raw requests on when Qt runs offscreen.
Connection connectToDisplay(int *screenNumber)
{
    if (!std::getenv("DISPLAY"))
        return nullptr;
    Connection c(xcb_connect(nullptr, screenNumber));
    if (!c || xcb_connection_has_error(c.get()))
        return nullptr;
    return c;
}

} // namespace

std::optional<WindowSize> x11WindowSize(std::uint32_t windowId)
{
    if (windowId == 0)
        return std::nullopt;
    Connection c = connectToDisplay(nullptr);
    if (!c)
        return std::nullopt;
    // Both requests go out before either answer is awaited. The attributes
    // request refuses a pixmap id, which GetGeometry alone would measure.
    const auto attributesCookie = xcb_get_window_attributes(c.get(), windowId);
    const auto geometryCookie = xcb_get_geometry(c.get(), windowId);
    xcb_generic_error_t *error = nullptr;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c.get(), attributesCookie, &error), &std::free);
    std::free(error);
    error = nullptr;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c.get(), geometryCookie, &error), &std::free);
    std::free(error);
    if (!attributes || !geometry)
        return std::nullopt;
    return WindowSize{geometry->width, geometry->height};
}

bool x11WindowAlive(std::uint32_t windowId)
{
    if (windowId == 0)
        return false;
    Connection c = connectToDisplay(nullptr);
    if (!c)
        return false;
    // GetWindowAttributes fails with BadWindow for a pixmap id too, unlike
    // GetGeometry, which takes any drawable.
    xcb_generic_error_t *error = nullptr;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), windowId), &error),
        &std::free);
    std::free(error);
    return reply != nullptr;
}

std::uint32_t x11RootWindow()
{
    int screenNumber = 0;
    Connection c = connectToDisplay(&screenNumber);
    if (!c)
        return 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : 0;
}

} // namespace tavrel
