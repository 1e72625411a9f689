/*
 * Answers questions about the Wayland session: whether there is one, judged from the environment
 * alone, and which interfaces its compositor offers. waylandGlobals() opens a connection of its
 * own for each call, gathers the registry's names until a sync is answered and closes it again.
 * The two compositor queries search that list, and both take a missing answer as a no.
 */
#include "platform/waylandsession.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#ifdef TAVREL_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

namespace tavrel {

#ifdef TAVREL_WAYLAND_CLIENT
namespace {

void onGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    static_cast<std::vector<std::string> *>(data)->emplace_back(interface);
}

void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener RegistryListener = {onGlobal, onGlobalRemove};

void onSyncDone(void *data, wl_callback *, uint32_t)
{
    *static_cast<bool *>(data) = true;
}

const wl_callback_listener SyncListener = {onSyncDone};

// Reads and dispatches events until *done or the time is up; false on a
// connection error or timeout. wl_display_roundtrip would wait for ever on a
// compositor that does not answer.
bool dispatchUntil(wl_display *display, const bool *done, std::chrono::steady_clock::time_point deadline)
{
    const int fd = wl_display_get_fd(display);
    while (!*done) {
        // prepare_read succeeds only with an empty queue, so queued events are dispatched first,
        // and one of them may set *done. After it succeeds, each way out must read or cancel, or
        // the announced read is left pending.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return false;
            if (*done)
                return true;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r <= 0) {
            wl_display_cancel_read(display);
            // The next turn works out the remaining time anew: of 2000 ms, a signal at 500 ms
            // leaves a wait of 1500 ms.
            if (r < 0 && errno == EINTR)
                continue;
            return false;
        }
        if (wl_display_read_events(display) < 0)
            return false;
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

} // namespace
#endif

bool isWaylandSession()
{
    const char *display = std::getenv("WAYLAND_DISPLAY");
    const char *type = std::getenv("XDG_SESSION_TYPE");
    // An empty WAYLAND_DISPLAY counts as unset, while WAYLAND_SOCKET counts as soon as it exists.
    return (display && *display) || std::getenv("WAYLAND_SOCKET")
           || (type && std::strcmp(type, "wayland") == 0);
}

std::optional<std::vector<std::string>> waylandGlobals(int timeoutMs)
{
#ifndef TAVREL_WAYLAND_CLIENT
    (void)timeoutMs;
    return std::nullopt;
#else
    // Taken before connecting, so time spent there counts too. With timeoutMs 0 the time is up
    // before the first poll(), and the result is nullopt.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return std::nullopt;
    std::vector<std::string> names;
    bool done = false;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &names);
    // The compositor sends every global before it answers a sync issued after
    // the registry request.
    wl_callback *sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &SyncListener, &done);
    const bool answered = dispatchUntil(display, &done, deadline);
    // Destroyed even after a timeout: the listeners hold the addresses of the locals names and
    // done.
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    // A partial list is dropped, so a name absent from a returned list was not offered when the
    // compositor answered.
    if (!answered)
        return std::nullopt;
    return names;
#endif
}

bool compositorDrawsWindowFrames(int timeoutMs)
{
    const auto names = waylandGlobals(timeoutMs);
    return names && std::find(names->begin(), names->end(), "zxdg_decoration_manager_v1") != names->end();
}

bool compositorTellsIdle(int timeoutMs)
{
    const auto names = waylandGlobals(timeoutMs);
    if (!names)
        return false;
    return std::any_of(names->begin(), names->end(), [](const std::string &n) {
        return n == "ext_idle_notifier_v1" || n == "org_kde_kwin_idle";
    });
}

} // namespace tavrel
