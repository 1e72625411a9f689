#pragma once
// What the settings dialog's install button does on this desktop: which
// screen-saver daemons it registers the saver with, which settings window it
// opens, and what it says when there is none. Pure rules, no file access.
#include <string>

namespace tavrel {

// The screen-saver daemons found on this computer.
struct InstalledDaemons {
    bool xscreensaver = false;   // the daemon or its settings window
    bool mate = false;           // mate-screensaver
    bool xfce = false;           // xfce4-screensaver
};

struct InstallPlan {
    // Register the saver in ~/.xscreensaver as the current display mode.
    // (MATE's and Xfce's screen savers list it from the desktop entry an
    // installation puts in place; they run display modes only from system
    // folders, so a user's own registration would not run.)
    bool xscreensaverFile = false;
    // The settings window to open afterwards; empty for none.
    std::string settingsProgram;
    // True when no supported daemon is installed: nothing is written and the
    // user is told so.
    bool noDaemon = false;
};

// xscreensaver, when found, gets the registration it reads; the settings
// window opened is xscreensaver's when it is there, else MATE's, else Xfce's.
// xscreensaverSettings is the name of xscreensaver's settings window found
// (xscreensaver-settings, or xscreensaver-demo in older releases), or empty.
InstallPlan planInstall(const InstalledDaemons &found, const std::string &xscreensaverSettings);

// Shown in an "Information" box when no supported daemon is installed.
inline constexpr const char *NoScreenSaverDaemonMessage =
    "No screen saver program is installed to hand Tavrel.scr to. Install xscreensaver, "
    "mate-screensaver or xfce4-screensaver, then click again";

} // namespace tavrel
