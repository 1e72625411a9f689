/*
 * Decides whether and how the desktop is kept awake, and tracks one bus inhibition through shows,
 * hides and late answers. The caller sends the calls; this code only says when.
 */
#include "core/idleinhibit.h"

#include <utility>

namespace tavrel {

bool keepsDesktopAwake(SaverMode mode, bool hosted)
{
    return mode == ModeRun && !hosted;
}

WakeMethod chooseWakeMethod(const WakeMeans &offered)
{
    if (offered.waylandInhibitOffered)
        return WakeMethod::WaylandSurface;
    if (offered.busServiceOwned)
        return WakeMethod::SessionBus;
    if (offered.xscreensaverCommandFound)
        return WakeMethod::XScreenSaverCommand;
    return WakeMethod::None;
}

bool BusInhibition::shown()
{
    m_wanted = true;
    if (m_pending || m_cookie)
        return false;
    m_pending = true;
    return true;
}

std::optional<std::uint32_t> BusInhibition::hidden()
{
    m_wanted = false;
    // Emptying the member as it is returned means a second hide cannot hand the same cookie back
    // twice.
    return std::exchange(m_cookie, std::nullopt);
}

std::optional<std::uint32_t> BusInhibition::answered(std::optional<std::uint32_t> cookie)
{
    m_pending = false;
    if (!m_wanted)
        return cookie;
    m_cookie = cookie;
    return std::nullopt;
}

} // namespace tavrel
