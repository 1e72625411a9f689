#include "core/idleagent.h"

namespace tavrel {

IdleSource chooseIdleSource(const IdleSourcesOffered &offered)
{
    // Mutter offers no Wayland idle protocol, and on its X11 sessions it is
    // the only one that knows; elsewhere the newer protocol first.
    if (!offered.mutterOwner.empty())
        return IdleSource::MutterMonitor;
    if (offered.extIdleNotifier)
        return IdleSource::ExtIdleNotifier;
    if (offered.kdeIdle)
        return IdleSource::KdeIdle;
    return IdleSource::None;
}

const char *idleSourceName(IdleSource source)
{
    switch (source) {
    case IdleSource::MutterMonitor: return "org.gnome.Mutter.IdleMonitor";
    case IdleSource::ExtIdleNotifier: return "ext_idle_notifier_v1";
    case IdleSource::KdeIdle: return "org_kde_kwin_idle";
    case IdleSource::None: break;
    }
    return "none";
}

void IdleAgent::arm()
{
    if (m_source == IdleSource::None) {
        m_actions.disarm();
        m_state = State::Unarmed;
        return;
    }
    m_actions.armIdle(m_source, m_delayMs);
    m_state = State::Waiting;
}

void IdleAgent::sourcesChanged(const IdleSourcesOffered &offered)
{
    const IdleSource source = chooseIdleSource(offered);
    const bool first = !m_started;
    m_started = true;
    if (first && source == IdleSource::None) {
        m_actions.quit(2, NoIdleSourceMessage);
        return;
    }
    const bool newOwner = source == IdleSource::MutterMonitor && offered.mutterOwner != m_mutterOwner;
    m_mutterOwner = offered.mutterOwner;
    if (!first && source == m_source && !newOwner)
        return;
    m_source = source;
    arm();
}

void IdleAgent::idled()
{
    if (m_state == State::Unarmed)
        return;
    // Started again after the user came back and went idle once more: the
    // saver's own single-instance rule ends a second copy while one shows.
    m_actions.startSaver();
    m_state = State::Idle;
    m_actions.armActive(m_source);
}

void IdleAgent::resumed()
{
    if (m_state != State::Idle)
        return;
    // Mutter's idle watch and the Wayland notifications fire again after the
    // next idle period by themselves: nothing to arm but the state.
    m_state = State::Waiting;
}

void IdleAgent::delayChanged(int delayMs)
{
    if (delayMs == m_delayMs)
        return;
    m_delayMs = delayMs;
    if (m_state != State::Unarmed)
        arm();
}

std::string idleAgentGuardName(std::string_view waylandDisplay, std::string_view x11Display)
{
    std::string key = !waylandDisplay.empty() ? "wayland-" + std::string(waylandDisplay)
                      : !x11Display.empty()   ? "x11-" + std::string(x11Display)
                                              : std::string("bus");
    for (char &c : key) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '.';
        if (!plain)
            c = '_';
    }
    return "TavrelIdle-" + key;
}

} // namespace tavrel
