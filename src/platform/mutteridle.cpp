/*
 * Keeps one idle watch and one user-active watch registered with the service that owns the
 * IdleMonitor name, and turns its signals into callbacks. The constructor subscribes to signals
 * first, then learns the owner's unique name; the watch calls are addressed to that name and
 * signals are accepted from it alone. Signals are handled only when the caller runs process(),
 * which it should do when fd() becomes ready for pollEvents(). When the owner changes, both watch
 * ids are forgotten, so the caller has to add its watches again, for instance from ownerChanged.
 */
#include "platform/mutteridle.h"

#include <cstdlib>
#include <poll.h>
#include <systemd/sd-bus.h>

namespace tavrel {

namespace {

constexpr const char *Name = "org.gnome.Mutter.IdleMonitor";
constexpr const char *Path = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char *Interface = "org.gnome.Mutter.IdleMonitor";

} // namespace

MutterIdleMonitor::MutterIdleMonitor(Events events) : m_events(std::move(events))
{
    // sd_bus_open_user follows DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus;
    // it never starts a bus of its own.
    if (sd_bus_open_user(&m_bus) < 0) {
        m_bus = nullptr;
        return;
    }
    sd_bus_match_signal(m_bus, &m_ownerSlot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameOwnerChanged", &MutterIdleMonitor::onOwnerChanged, this);
    // WatchFired goes to the watch's owner alone; the sender is checked
    // against the name's owner when it arrives.
    sd_bus_match_signal(m_bus, &m_firedSlot, nullptr, Path, Interface, "WatchFired", &MutterIdleMonitor::onWatchFired,
                        this);
    // Asked after the match above is in place, so a change of owner during the call is still
    // delivered by process(). When nobody owns the name the call fails and m_owner stays empty.
    sd_bus_message *reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (sd_bus_call_method(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetNameOwner", &error, &reply, "s", Name) >= 0) {
        const char *owner = nullptr;
        if (sd_bus_message_read(reply, "s", &owner) >= 0 && owner)
            m_owner = owner;
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
}

MutterIdleMonitor::~MutterIdleMonitor()
{
    if (!m_bus)
        return;
    if (!m_lost)
        removeWatches();
    sd_bus_slot_unref(m_ownerSlot);
    sd_bus_slot_unref(m_firedSlot);
    // The flush sends the RemoveWatch messages that removeWatches() only queued.
    sd_bus_flush_close_unref(m_bus);
}

bool MutterIdleMonitor::watchIdle(int delayMs)
{
    // The old watch goes first, so a false result leaves no idle watch at all.
    removeWatch(m_idleWatch);
    if (!connected() || m_owner.empty())
        return false;
    sd_bus_message *reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::uint32_t id = 0;
    // "t" makes sd-bus read a 64-bit argument, hence the cast of delayMs.
    const bool ok = sd_bus_call_method(m_bus, m_owner.c_str(), Path, Interface, "AddIdleWatch", &error, &reply, "t",
                                       static_cast<std::uint64_t>(delayMs)) >= 0
                    && sd_bus_message_read(reply, "u", &id) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    if (ok)
        m_idleWatch = id;
    return ok;
}

bool MutterIdleMonitor::watchActive()
{
    removeWatch(m_activeWatch);
    if (!connected() || m_owner.empty())
        return false;
    sd_bus_message *reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::uint32_t id = 0;
    const bool ok = sd_bus_call_method(m_bus, m_owner.c_str(), Path, Interface, "AddUserActiveWatch", &error, &reply,
                                       "") >= 0
                    && sd_bus_message_read(reply, "u", &id) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    if (ok)
        m_activeWatch = id;
    return ok;
}

void MutterIdleMonitor::removeWatch(std::optional<std::uint32_t> &id)
{
    // The id is cleared below even if nothing can be sent.
    if (id && connected() && !m_owner.empty()) {
        // No answer is awaited: a watch whose monitor is gone is gone with it.
        sd_bus_call_method_async(m_bus, nullptr, m_owner.c_str(), Path, Interface, "RemoveWatch", nullptr, nullptr,
                                 "u", *id);
    }
    id.reset();
}

void MutterIdleMonitor::removeWatches()
{
    removeWatch(m_idleWatch);
    removeWatch(m_activeWatch);
}

int MutterIdleMonitor::fd() const
{
    // poll() skips a negative descriptor, so -1 is harmless there.
    return m_bus ? sd_bus_get_fd(m_bus) : -1;
}

short MutterIdleMonitor::pollEvents() const
{
    const int events = m_bus ? sd_bus_get_events(m_bus) : 0;
    // sd-bus adds POLLOUT while output is queued; zero or an error code falls back to waiting for
    // input.
    return static_cast<short>(events > 0 ? events : POLLIN);
}

bool MutterIdleMonitor::process()
{
    if (!connected())
        return false;
    for (;;) {
        // A positive result means something was handled and more may be waiting, so the loop runs
        // until 0.
        const int r = sd_bus_process(m_bus, nullptr);
        if (r < 0) {
            m_lost = true;
            return false;
        }
        if (r == 0)
            break;
    }
    if (sd_bus_is_open(m_bus) <= 0) {
        // Nothing resets m_lost: from here on connected() is false and new watches are refused.
        m_lost = true;
        return false;
    }
    return true;
}

int MutterIdleMonitor::onOwnerChanged(sd_bus_message *m, void *self, sd_bus_error *)
{
    auto *monitor = static_cast<MutterIdleMonitor *>(self);
    const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) < 0 || !name || std::string(name) != Name)
        return 0;
    // The old owner's watches went with it.
    monitor->m_idleWatch.reset();
    // Cleared before the callback, so watches it adds for the new owner keep their ids.
    monitor->m_activeWatch.reset();
    monitor->m_owner = newOwner ? newOwner : "";
    if (monitor->m_events.ownerChanged)
        monitor->m_events.ownerChanged(monitor->m_owner);
    return 0;
}

int MutterIdleMonitor::onWatchFired(sd_bus_message *m, void *self, sd_bus_error *)
{
    auto *monitor = static_cast<MutterIdleMonitor *>(self);
    const char *sender = sd_bus_message_get_sender(m);
    std::uint32_t id = 0;
    if (!sender || monitor->m_owner != sender || sd_bus_message_read(m, "u", &id) < 0)
        return 0;
    // An empty optional equals no id, so a late signal for a removed watch is ignored.
    if (monitor->m_idleWatch == id) {
        if (monitor->m_events.idled)
            monitor->m_events.idled();
    } else if (monitor->m_activeWatch == id) {
        // A user-active watch fires once and is gone.
        monitor->m_activeWatch.reset();
        if (monitor->m_events.active)
            monitor->m_events.active();
    }
    return 0;
}

} // namespace tavrel
