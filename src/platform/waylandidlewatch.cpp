/*
 * Reports idle and resumed input through callbacks, on a Wayland connection it opens and closes
 * itself. The constructor collects the seat and the idle globals in one bounded round trip;
 * watch() then asks one of them for a notification. The owner waits on fd(), calling flush()
 * before and process() after, and process() runs the listeners that call m_events. A connection
 * error or an unanswered first round trip sets m_lost, which is never cleared: from then on
 * connected() is false and watch() asks for nothing.
 */
#include "platform/waylandidlewatch.h"

#include "ext-idle-notify-v1-client.h"
#include "kde-idle-client.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

namespace tavrel {

namespace {

// The registry's answer is awaited with a time limit: a compositor that
// accepts the connection but never answers must not hold the agent.
constexpr int FirstAnswerMs = 5000;

const wl_registry_listener RegistryListener = {&WaylandIdleWatch::onGlobal, &WaylandIdleWatch::onGlobalRemove};
const ext_idle_notification_v1_listener ExtListener = {&WaylandIdleWatch::onExtIdled, &WaylandIdleWatch::onExtResumed};
const org_kde_kwin_idle_timeout_listener KdeListener = {&WaylandIdleWatch::onKdeIdle, &WaylandIdleWatch::onKdeResumed};

void onSyncDone(void *data, wl_callback *, uint32_t)
{
    *static_cast<bool *>(data) = true;
}
const wl_callback_listener SyncListener = {onSyncDone};

} // namespace

WaylandIdleWatch::WaylandIdleWatch(Events events) : m_events(std::move(events))
{
    m_display = wl_display_connect(nullptr);
    if (!m_display)
        return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &RegistryListener, this);
    // On failure the display stays open for the destructor to close; m_lost alone makes
    // connected() false.
    if (!roundtrip())
        m_lost = true;
}

WaylandIdleWatch::~WaylandIdleWatch()
{
    if (!m_display)
        return;
    // Notifications go before the globals they came from, and every proxy before the disconnect,
    // which frees the display they use.
    stop();
    if (m_extNotifier)
        ext_idle_notifier_v1_destroy(m_extNotifier);
    if (m_kdeIdle)
        org_kde_kwin_idle_destroy(m_kdeIdle);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

// The compositor handles requests in order, so once the sync is answered, the globals asked for
// before it have reached onGlobal(). The deadline is fixed once and each turn waits only for the
// rest: after events at 1200 ms, the next poll() gets at most 3800 ms.
bool WaylandIdleWatch::roundtrip()
{
    bool done = false;
    wl_callback *sync = wl_display_sync(m_display);
    wl_callback_add_listener(sync, &SyncListener, &done);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FirstAnswerMs);
    const int fd = wl_display_get_fd(m_display);
    while (!done) {
        // EAGAIN means the socket buffer is full, not that the connection is broken.
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0 || wl_display_dispatch(m_display) < 0)
            break;
    }
    // Needed after a timeout too: the callback's listener holds the address of the local done.
    wl_callback_destroy(sync);
    return done;
}

void WaylandIdleWatch::onGlobal(void *data, wl_registry *registry, unsigned name, const char *interface, unsigned)
{
    auto *self = static_cast<WaylandIdleWatch *>(data);
    // The first seat wins: with several seats, only input on the one announced first is watched.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
        self->m_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && !self->m_extNotifier)
        self->m_extNotifier =
            static_cast<ext_idle_notifier_v1 *>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && !self->m_kdeIdle)
        self->m_kdeIdle =
            static_cast<org_kde_kwin_idle *>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

void WaylandIdleWatch::onGlobalRemove(void *, wl_registry *, unsigned) {}

void WaylandIdleWatch::onExtIdled(void *data, ext_idle_notification_v1 *)
{
    if (auto &f = static_cast<WaylandIdleWatch *>(data)->m_events.idled)
        f();
}

void WaylandIdleWatch::onExtResumed(void *data, ext_idle_notification_v1 *)
{
    if (auto &f = static_cast<WaylandIdleWatch *>(data)->m_events.resumed)
        f();
}

void WaylandIdleWatch::onKdeIdle(void *data, org_kde_kwin_idle_timeout *)
{
    if (auto &f = static_cast<WaylandIdleWatch *>(data)->m_events.idled)
        f();
}

void WaylandIdleWatch::onKdeResumed(void *data, org_kde_kwin_idle_timeout *)
{
    if (auto &f = static_cast<WaylandIdleWatch *>(data)->m_events.resumed)
        f();
}

void WaylandIdleWatch::watch(IdleSource source, int delayMs)
{
    stop();
    if (!connected())
        return;
    const auto timeout = static_cast<uint32_t>(delayMs);
    // A source the compositor does not offer, or any other value, matches neither branch; then
    // nothing is watched and the caller is not told.
    if (source == IdleSource::ExtIdleNotifier && offersExtIdle()) {
        m_extNotification = ext_idle_notifier_v1_get_idle_notification(m_extNotifier, timeout, m_seat);
        ext_idle_notification_v1_add_listener(m_extNotification, &ExtListener, this);
    } else if (source == IdleSource::KdeIdle && offersKdeIdle()) {
        m_kdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_kdeIdle, m_seat, timeout);
        org_kde_kwin_idle_timeout_add_listener(m_kdeTimeout, &KdeListener, this);
    }
    flush();
}

// Clearing the pointers lets stop() run repeatedly, as in watch() and then the destructor. A
// destroyed proxy gets no more events, so an old notification cannot call m_events afterwards.
// Nothing is flushed here; the requests leave with the next flush.
void WaylandIdleWatch::stop()
{
    if (m_extNotification) {
        ext_idle_notification_v1_destroy(m_extNotification);
        m_extNotification = nullptr;
    }
    if (m_kdeTimeout) {
        org_kde_kwin_idle_timeout_release(m_kdeTimeout);
        m_kdeTimeout = nullptr;
    }
}

int WaylandIdleWatch::fd() const
{
    return m_display ? wl_display_get_fd(m_display) : -1;
}

bool WaylandIdleWatch::flush()
{
    if (!connected())
        return false;
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
        m_lost = true;
        return false;
    }
    return true;
}

bool WaylandIdleWatch::process()
{
    if (!connected())
        return false;
    // Called when poll() saw the descriptor readable (or hung up): one read,
    // then everything it brought.
    if (wl_display_prepare_read(m_display) == 0) {
        if (wl_display_read_events(m_display) < 0) {
            m_lost = true;
            return false;
        }
    }
    // prepare_read refuses while events are still queued; then nothing was read, those events are
    // dispatched here, and unread data keeps the descriptor readable for the next poll().
    if (wl_display_dispatch_pending(m_display) < 0) {
        m_lost = true;
        return false;
    }
    return flush();
}

} // namespace tavrel
