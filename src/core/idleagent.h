#pragma once
// The idle agent's rules: a small resident program of the session that starts
// the saver after the idle delay. It learns idle time from the session, arms
// one watch, starts the saver when it fires, and arms again once the user is
// back. The agent's front end carries out what IdleAgentActions is told and
// forwards what the session says; it decides nothing itself.
#include <string>
#include <string_view>

namespace tavrel {

// Where idle time comes from, best first.
enum class IdleSource {
    None,
    MutterMonitor,     // org.gnome.Mutter.IdleMonitor on the session bus (GNOME, Wayland and X11)
    ExtIdleNotifier,   // the Wayland compositor's ext_idle_notifier_v1 (KDE, newer wlroots)
    KdeIdle,           // the Wayland compositor's org_kde_kwin_idle (KDE, sway 1.7)
};

struct IdleSourcesOffered {
    // The bus name's owner, empty when nobody owns it: a new owner (the
    // compositor restarted) has none of the watches made with the old one.
    std::string mutterOwner;
    bool extIdleNotifier = false;
    bool kdeIdle = false;
};

IdleSource chooseIdleSource(const IdleSourcesOffered &offered);
const char *idleSourceName(IdleSource source);

class IdleAgentActions {
public:
    virtual ~IdleAgentActions() = default;
    // Watch for `delayMs` without input on `source`, dropping any watch of
    // another source or delay first.
    virtual void armIdle(IdleSource source, int delayMs) = 0;
    // Watch for the user's return (the Wayland notifications tell it by
    // themselves; Mutter needs a watch of its own).
    virtual void armActive(IdleSource source) = 0;
    // Drop every watch.
    virtual void disarm() = 0;
    virtual void startSaver() = 0;
    // End the agent: the session it served is gone, or has nothing to tell.
    virtual void quit(int exitCode, const std::string &message) = 0;
};

class IdleAgent final {
public:
    enum class State { Unarmed, Waiting, Idle };

    IdleAgent(IdleAgentActions &actions, int delayMs) : m_actions(actions), m_delayMs(delayMs) {}

    // What the session offers, at the start and whenever it changes. With no
    // source at the start the agent has nothing to do and ends; one that goes
    // later (GNOME's shell restarting) is waited for.
    void sourcesChanged(const IdleSourcesOffered &offered);
    // The idle watch fired: nobody has touched the computer for the delay.
    void idled();
    // The user is back.
    void resumed();
    // The settings file now says `delayMs`.
    void delayChanged(int delayMs);

    State state() const { return m_state; }
    IdleSource source() const { return m_source; }
    int delayMs() const { return m_delayMs; }

private:
    void arm();

    IdleAgentActions &m_actions;
    int m_delayMs;
    IdleSource m_source = IdleSource::None;
    std::string m_mutterOwner;
    bool m_started = false;   // sourcesChanged has run once
    State m_state = State::Unarmed;
};

// The agent's single-instance guard: one per session, named after the
// Wayland display, else the X display, else the session bus (a character a
// file name cannot hold becomes '_').
std::string idleAgentGuardName(std::string_view waylandDisplay, std::string_view x11Display);

inline constexpr const char *NoIdleSourceMessage = "tavrel-idle: this session tells no program when it is idle";

} // namespace tavrel
