#pragma once
// What the settings dialog's install button does on this desktop: which
// screen-saver daemons it registers the saver with, which settings window it
// opens, and what it says when there is none; on the other desktops, the
// program's own idle agent that starts the saver, and the autostart entry
// that starts the agent with the session. Pure rules, no file access.
#include "core/idleagent.h"

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// The screen-saver daemons found on this computer.
struct InstalledDaemons {
    bool xscreensaver = false;   // the daemon or its settings window
    bool mate = false;           // mate-screensaver
    bool xfce = false;           // xfce4-screensaver
};

// What the platform found out about the session the dialog runs in.
struct SessionFacts {
    bool wayland = false;            // WAYLAND_DISPLAY or WAYLAND_SOCKET is set, or XDG_SESSION_TYPE is "wayland"
    // An X11 session's own screen saver: xscreensaver's, MATE's or Xfce's
    // daemon runs in it, or the desktop is MATE or Xfce (XDG_CURRENT_DESKTOP).
    bool x11SaverDaemonRuns = false;
    bool mateOrXfceDesktop = false;
    IdleSourcesOffered idle;         // what the idle agent could learn idle time from
    std::string agentPath;           // the idle agent beside the program
    bool agentRuns = false;          // an agent already serves this session
};

enum class InstallRoute {
    X11Daemons,         // xscreensaver, MATE's or Xfce's screen saver
    IdleAgent,          // the program's own idle agent: its autostart entry, and the agent started now
    NoIdleSource,       // a Wayland compositor that tells no program about idle time
};

struct InstallPlan {
    InstallRoute route = InstallRoute::X11Daemons;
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

    // The idle agent's route: the autostart entry's whole text, and the
    // agent's command line, started now unless one already serves the session.
    std::string autostartEntry;
    std::vector<std::string> agentCommand;
    bool startAgent = false;
};

// An X11 session whose own screen saver is xscreensaver's, MATE's or Xfce's
// keeps it: xscreensaver, when found, gets the registration it reads; the
// settings window opened is xscreensaver's when it is there, else MATE's, else
// Xfce's. xscreensaverSettings is the name of xscreensaver's settings window
// found (xscreensaver-settings, or xscreensaver-demo in older releases), or
// empty. Any other session whose desktop tells idle time (GNOME and KDE on
// Wayland or X11, wlroots compositors) gets the idle agent, even where
// xscreensaver is merely installed: its daemon would not run there. A
// Wayland session without an idle source gets nothing; an X11 session
// without one falls back to the X11 daemons. Throws Error when the agent's
// path cannot be written into a desktop entry (not UTF-8).
InstallPlan planInstall(const InstalledDaemons &found, const std::string &xscreensaverSettings,
                        const SessionFacts &session = {});

// The autostart entry's file name, in $XDG_CONFIG_HOME/autostart. An entry of
// an earlier version (which ran swayidle) had the same name and is replaced.
inline constexpr const char *AutostartFileName = "tavrel-screensaver.desktop";
// The idle agent's file name, beside Tavrel.scr.
inline constexpr const char *IdleAgentFileName = "tavrel-idle";

// The autostart entry that starts the idle agent at agentPath with the
// session. Throws Error naming the path when it is not UTF-8 text.
std::string autostartEntryText(const std::string &agentPath);

// The shell command an earlier version had swayidle run (through sh -c) to
// start the saver: exec 'PATH' /s --on-idle, the path in single quotes.
std::string idleSaverCommand(const std::string &programPath);

// A swayidle of this session found running, with its arguments.
struct RunningDaemon {
    int pid = 0;
    std::vector<std::string> argv;
};
// The swayidle daemons an earlier version started for the saver (any copy's
// Tavrel.scr): the agent replaces them. Daemons of other commands are left alone.
std::vector<int> replacedIdleDaemons(const std::vector<RunningDaemon> &running);

// Shown in an "Information" box when no supported daemon is installed.
inline constexpr const char *NoScreenSaverDaemonMessage =
    "No screen saver program is installed to hand Tavrel.scr to. Install xscreensaver, "
    "mate-screensaver or xfce4-screensaver, then click again";
// Shown on a Wayland session whose compositor tells programs nothing about idle time.
inline constexpr const char *NoIdleProtocolMessage =
    "This Wayland desktop does not tell programs when the computer is idle, so nothing can start "
    "Tavrel.scr as a screen saver here and nothing was installed. Start the saver from the menu entry's "
    "action \"Start the screen saver\"";

// The program file the install label hands over: Tavrel.scr in the program's
// folder (`programDir` ends with its separator), whatever the running file is called.
std::string installProgramPath(const std::string &programDir);

// How handing the program file to the desktop went. A refusal is an error
// the install throws (WriteError, naming what could not be written).
enum class InstallOutcome {
    Installed,        // registered, and the desktop's screen-saver settings opened (or the idle agent started)
    NoDaemon,         // no screen-saver program to hand it to; nothing written
    NoIdleProtocol,   // a Wayland desktop without idle notification; nothing written
};

enum class InstallAction {
    Install,           // hand installProgramPath() over, then ask again with the outcome
    ShowInformation,   // an "Information" box with `text`; nothing is started
    Done,              // nothing more to do
};
struct InstallStep {
    InstallAction action = InstallAction::Done;
    std::string text;
};

// What a click on the install label does. At the click (no outcome yet): the
// install when the program file exists (a file, not a folder), else the
// information that it is not found. Once the install was tried: the
// information that no screen-saver program is installed (or, on Wayland, that
// the desktop tells no idle time).
InstallStep installLabelStep(bool programFileExists, std::optional<InstallOutcome> outcome = std::nullopt);

} // namespace tavrel
