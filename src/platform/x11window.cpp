/*
 * Answers questions about X windows by sending requests and waiting for replies, either on a
 * connection handed in or on a short-lived one opened from DISPLAY. The forms without a connection
 * open one, run the same code as the others and disconnect on return, so a failed connection ends
 * as an empty result, false or 0.
 */
#include "platform/x11window.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tavrel {

namespace {

struct ConnectionCloser {
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A connection of its own, for the questions asked where Qt has none.
Connection connectToDisplay(int *screenNumber)
{
    if (!std::getenv("DISPLAY"))
        return nullptr;
    Connection c(xcb_connect(nullptr, screenNumber));
    // xcb_connect returns an object even when it fails, so the error state decides. Returning null
    // still disconnects the failed one, through its owner.
    if (!c || xcb_connection_has_error(c.get()))
        return nullptr;
    return c;
}

std::uint32_t rootOf(xcb_connection_t *c, int screenNumber)
{
    // The setup data came with the connection, so this walk costs no round trip. Screen 1 on a
    // server with a single screen runs the iterator out (rem is 0) and gives 0.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : 0;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 asks the server to create the name if it is new. Each call waits for its own reply.
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

xcb_connection_t *qtX11Connection()
{
    if (!qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::optional<WindowSize> x11WindowSize(xcb_connection_t *c, std::uint32_t windowId)
{
    if (!c || windowId == 0 || xcb_connection_has_error(c))
        return std::nullopt;
    // Both requests go out before either answer is awaited. The attributes
    // request refuses a pixmap id, which GetGeometry alone would measure.
    const auto attributesCookie = xcb_get_window_attributes(c, windowId);
    const auto geometryCookie = xcb_get_geometry(c, windowId);
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesCookie, &error),
                                                         &std::free);
    std::free(error);
    error = nullptr;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &error), &std::free);
    std::free(error);
    if (!attributes || !geometry)
        return std::nullopt;
    return WindowSize{geometry->width, geometry->height};
}

std::optional<WindowSize> x11WindowSize(std::uint32_t windowId)
{
    if (windowId == 0)
        return std::nullopt;
    Connection c = connectToDisplay(nullptr);
    // A null connection is passed on as it is; the other form turns it into an empty result.
    return x11WindowSize(c.get(), windowId);
}

bool x11WindowAlive(std::uint32_t windowId)
{
    // Opens and closes a connection on each call, and a server that refuses it also gives false.
    return x11WindowSize(windowId).has_value();
}

std::uint32_t x11RootWindow(xcb_connection_t *c)
{
    if (!c || xcb_connection_has_error(c))
        return 0;
    // The screen the display name asks for (":0.1"), as xcb_connect chose it.
    int screen = 0;
    // A connection does not record which screen was chosen, so the number is read from DISPLAY
    // again: ":0.1" gives 1, ":0" gives 0. This holds only for a connection opened from that same
    // variable. The parser allocates `host`, which is freed unused.
    char *host = nullptr;
    int display = 0;
    if (const char *name = std::getenv("DISPLAY"); !name || !xcb_parse_display(name, &host, &display, &screen))
        screen = 0;
    std::free(host);
    return rootOf(c, screen);
}

std::uint32_t x11RootWindow()
{
    int screenNumber = 0;
    Connection c = connectToDisplay(&screenNumber);
    return c ? rootOf(c.get(), screenNumber) : 0;
}

void x11SkipTaskbar(xcb_connection_t *c, std::uint32_t windowId)
{
    if (!c || windowId == 0)
        return;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip[2] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Appending keeps states already in the property, where replacing would drop them. The 2
    // counts 32-bit atoms, not bytes.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, windowId, state, XCB_ATOM_ATOM, 32, 2, skip);
    // xcb only queues the change; without the flush it could wait for later traffic.
    xcb_flush(c);
}

} // namespace tavrel
