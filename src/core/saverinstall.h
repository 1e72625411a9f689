#pragma once
// What the settings dialog's install button does on this desktop: which
// screen-saver daemons it registers the saver with, which settings window it
// opens, and what it says when there is none. Pure rules, no file access.
#include <optional>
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

// The program file the install label hands over: Tavrel.scr in the program's
// folder (`programDir` ends with its separator), whatever the running file is called.
std::string installProgramPath(const std::string &programDir);

// How handing the program file to the desktop went.
enum class InstallOutcome {
    Installed,   // registered, and the desktop's screen-saver settings opened
    NoDaemon,    // no screen-saver program to hand it to; nothing written
    Refused,     // the desktop refused the registration
};

enum class InstallAction {
    Install,           // hand installProgramPath() over, then ask again with the outcome
    ShowInformation,   // an "Information" box with `text`; nothing is started
    ReportError,       // the program's error report with `text`
    Done,              // nothing more to do
};
struct InstallStep {
    InstallAction action = InstallAction::Done;
    std::string text;
};

// What a click on the install label does. At the click (no outcome yet): the
// install when the program file exists (a file, not a folder), else the
// information that it is not found. Once the install was tried: the
// information that no screen-saver program is installed, or the error report
// "Unable to write to <refusedTarget>" when the desktop refused it.
InstallStep installLabelStep(bool programFileExists, std::optional<InstallOutcome> outcome = std::nullopt,
                             const std::string &refusedTarget = {});

} // namespace tavrel
