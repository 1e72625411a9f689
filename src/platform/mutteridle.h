#pragma once
// GNOME's idle time, from org.gnome.Mutter.IdleMonitor on the session bus
// (Mutter serves it on Wayland and X11 sessions alike), over a bus
// connection of the idle agent's own (sd-bus: no toolkit, no thread). POSIX only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <systemd/sd-bus.h>

namespace tavrel {

class MutterIdleMonitor final {
public:
    // What the bus tells; each called from process().
    struct Events {
        std::function<void(const std::string &owner)> ownerChanged;   // empty: nobody serves the name now
        std::function<void()> idled;                                   // the idle watch fired
        std::function<void()> active;                                  // the user-active watch fired
    };

    // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS, else the user's
    // bus in $XDG_RUNTIME_DIR); connected() tells whether it did.
    explicit MutterIdleMonitor(Events events);
    ~MutterIdleMonitor();
    MutterIdleMonitor(const MutterIdleMonitor &) = delete;
    MutterIdleMonitor &operator=(const MutterIdleMonitor &) = delete;

    bool connected() const { return m_bus != nullptr && !m_lost; }
    // The unique name serving org.gnome.Mutter.IdleMonitor now, or empty.
    const std::string &owner() const { return m_owner; }

    // Replaces the idle watch by one of `delayMs`; false when the call failed.
    bool watchIdle(int delayMs);
    // Adds a watch that fires once at the next input.
    bool watchActive();
    // Removes both watches (quietly where their owner is gone).
    void removeWatches();

    // For the agent's poll(): the descriptor and the events to wait for.
    int fd() const;
    short pollEvents() const;
    // Handles what arrived; false once the bus connection is lost.
    bool process();

private:
    static int onOwnerChanged(sd_bus_message *m, void *self, sd_bus_error *error);
    static int onWatchFired(sd_bus_message *m, void *self, sd_bus_error *error);
    void removeWatch(std::optional<std::uint32_t> &id);

    Events m_events;
    sd_bus *m_bus = nullptr;
    sd_bus_slot *m_ownerSlot = nullptr;
    sd_bus_slot *m_firedSlot = nullptr;
    std::string m_owner;
    std::optional<std::uint32_t> m_idleWatch, m_activeWatch;
    bool m_lost = false;
};

} // namespace tavrel
