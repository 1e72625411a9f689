#pragma once
// Idle time from the Wayland compositor: ext_idle_notifier_v1 (KDE Plasma,
// newer wlroots compositors) or KDE's org_kde_kwin_idle (KDE, sway 1.7), on
// a connection of the idle agent's own. POSIX only.
#include "core/idleagent.h"

#include <functional>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace tavrel {

class WaylandIdleWatch final {
public:
    struct Events {
        std::function<void()> idled;
        std::function<void()> resumed;
    };

    // Connects to WAYLAND_DISPLAY and reads what the compositor offers;
    // connected() is false when there is no compositor to ask.
    explicit WaylandIdleWatch(Events events);
    ~WaylandIdleWatch();
    WaylandIdleWatch(const WaylandIdleWatch &) = delete;
    WaylandIdleWatch &operator=(const WaylandIdleWatch &) = delete;

    bool connected() const { return m_display != nullptr && !m_lost; }
    bool offersExtIdle() const { return m_extNotifier && m_seat; }
    bool offersKdeIdle() const { return m_kdeIdle && m_seat; }

    // One notification after `delayMs` without input on the seat, through
    // `source` (ExtIdleNotifier or KdeIdle); any earlier one is dropped.
    void watch(IdleSource source, int delayMs);
    void stop();

    int fd() const;
    // Sends what is queued and reads what arrived; false once the compositor
    // is gone.
    bool process();
    // Sends queued requests; call before waiting.
    bool flush();

    // The protocol listeners' entries.
    static void onGlobal(void *data, wl_registry *registry, unsigned name, const char *interface, unsigned version);
    static void onGlobalRemove(void *data, wl_registry *registry, unsigned name);
    static void onExtIdled(void *data, ext_idle_notification_v1 *n);
    static void onExtResumed(void *data, ext_idle_notification_v1 *n);
    static void onKdeIdle(void *data, org_kde_kwin_idle_timeout *t);
    static void onKdeResumed(void *data, org_kde_kwin_idle_timeout *t);

private:
    bool roundtrip();

    Events m_events;
    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    wl_seat *m_seat = nullptr;
    ext_idle_notifier_v1 *m_extNotifier = nullptr;
    org_kde_kwin_idle *m_kdeIdle = nullptr;
    ext_idle_notification_v1 *m_extNotification = nullptr;
    org_kde_kwin_idle_timeout *m_kdeTimeout = nullptr;
    bool m_lost = false;
};

} // namespace tavrel
