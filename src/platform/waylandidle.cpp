/*
 * Holds a Wayland idle inhibitor on one window's surface, over the connection Qt already has open.
 * connect() borrows Qt's wl_display, finds the manager global by one round trip and returns an
 * object only if that succeeded, so inhibit() can use the manager unchecked. State owns the
 * protocol objects but not the display, so it must be destroyed while Qt's connection is still
 * open. Without TAVREL_WAYLAND the same members exist, but connect() returns nullptr.
 */
#include "platform/waylandidle.h"

#ifdef TAVREL_WAYLAND

#include "idle-inhibit-unstable-v1-client.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstring>

namespace tavrel {

// The manager and the registry live on an event queue of their own: Qt's
// queue and its reading thread never see their events, and the round trip
// that finds the global waits on this queue alone.
struct WaylandIdleInhibit::State {
    wl_display *display = nullptr;   // Qt's; not ours to close
    wl_event_queue *queue = nullptr;
    wl_registry *registry = nullptr;
    zwp_idle_inhibit_manager_v1 *manager = nullptr;
    zwp_idle_inhibitor_v1 *inhibitor = nullptr;

    // The inhibitor goes before its manager, and the queue last, since the objects attached to it
    // must be gone first. The flush sends the destroy requests now instead of whenever Qt next
    // writes. The null checks cover a State that connect() gave up on half built.
    ~State()
    {
        if (inhibitor)
            zwp_idle_inhibitor_v1_destroy(inhibitor);
        if (manager)
            zwp_idle_inhibit_manager_v1_destroy(manager);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_flush(display);
        if (queue)
            wl_event_queue_destroy(queue);
    }
};

namespace {

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *state = static_cast<WaylandIdleInhibit::State *>(data);
    // Only the first announcement is bound, so a repeated one cannot overwrite the pointer and
    // leak the manager.
    if (!state->manager && std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        state->manager = static_cast<zwp_idle_inhibit_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

// libwayland aborts on an event whose listener entry is null, so this one is present though it
// does nothing.
void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener RegistryListener = {global, globalRemove};

QPlatformNativeInterface *waylandNativeInterface()
{
    if (!qGuiApp || QGuiApplication::platformName() != u"wayland")
        return nullptr;
    return QGuiApplication::platformNativeInterface();
}

} // namespace

std::unique_ptr<WaylandIdleInhibit> WaylandIdleInhibit::connect()
{
    QPlatformNativeInterface *native = waylandNativeInterface();
    if (!native)
        return nullptr;
    auto *display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    if (!display)
        return nullptr;
    auto state = std::make_unique<State>();
    state->display = display;
    state->queue = wl_display_create_queue(display);
    if (!state->queue)
        return nullptr;
    // The registry is made through a wrapper so that it starts out on the private queue; setting
    // the queue on the display itself would redirect Qt's own events. The manager bound from the
    // registry inherits the queue.
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    if (!wrapper)
        return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), state->queue);
    state->registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    if (!state->registry)
        return nullptr;
    // State keeps its heap address when the unique_ptr moves into the object, so this pointer
    // stays valid.
    wl_registry_add_listener(state->registry, &RegistryListener, state.get());
    if (wl_display_roundtrip_queue(display, state->queue) < 0 || !state->manager)
        return nullptr;
    return std::unique_ptr<WaylandIdleInhibit>(new WaylandIdleInhibit(std::move(state)));
}

WaylandIdleInhibit::WaylandIdleInhibit(std::unique_ptr<State> state) : d(std::move(state)) {}

WaylandIdleInhibit::~WaylandIdleInhibit() = default;

bool WaylandIdleInhibit::inhibit(QWindow *window)
{
    // Dropped before the checks, so a false return also means that no inhibition is held.
    release();
    QPlatformNativeInterface *native = waylandNativeInterface();
    if (!native || !window || !window->handle())
        return false;
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
    if (!surface)
        return false;
    d->inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(d->manager, surface);
    wl_display_flush(d->display);
    return d->inhibitor != nullptr;
}

void WaylandIdleInhibit::release()
{
    if (!d->inhibitor)
        return;
    zwp_idle_inhibitor_v1_destroy(d->inhibitor);
    d->inhibitor = nullptr;
    wl_display_flush(d->display);
}

} // namespace tavrel

#else // built without Wayland: there is never a manager.

namespace tavrel {

struct WaylandIdleInhibit::State {};

std::unique_ptr<WaylandIdleInhibit> WaylandIdleInhibit::connect() { return nullptr; }
WaylandIdleInhibit::WaylandIdleInhibit(std::unique_ptr<State> state) : d(std::move(state)) {}
WaylandIdleInhibit::~WaylandIdleInhibit() = default;
bool WaylandIdleInhibit::inhibit(QWindow *) { return false; }
void WaylandIdleInhibit::release() {}

} // namespace tavrel

#endif
