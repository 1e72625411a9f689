#pragma once
// What the settings dialog's install button does on this desktop: which
// screen-saver daemons it registers the saver with, which settings window it
// opens, and what it says when there is none; on a Wayland session, the idle
// daemon (swayidle) that starts the saver and the autostart entry that starts
// that daemon with the session. Pure rules, no file access.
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

// What the platform found out about a Wayland session.
struct WaylandFacts {
    bool session = false;        // WAYLAND_DISPLAY or WAYLAND_SOCKET is set, or XDG_SESSION_TYPE is "wayland"
    bool idleProtocol = false;   // the compositor lists ext_idle_notifier_v1 or org_kde_kwin_idle
    bool swayidle = false;       // swayidle is installed
    std::string programPath;     // the Tavrel.scr the daemon is to start
    // The text of the autostart entry already in place, when there is one: its
    // idle time is kept, so that a timeout edited there survives a click.
    std::optional<std::string> existingEntry;
};

enum class InstallRoute {
    X11Daemons,              // xscreensaver, MATE's or Xfce's screen saver
    WaylandIdle,             // the autostart entry, and its daemon started now
    WaylandNoIdleProtocol,   // the compositor tells no program about idle time (GNOME)
    WaylandNoSwayidle,       // it does, but swayidle is not installed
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

    // The Wayland route: the autostart entry's whole text, and the daemon it
    // runs as an argument list (its Exec), started now when not running.
    std::string autostartEntry;
    std::vector<std::string> idleDaemon;
};

// On an X11 session: xscreensaver, when found, gets the registration it
// reads; the settings window opened is xscreensaver's when it is there, else
// MATE's, else Xfce's. xscreensaverSettings is the name of xscreensaver's
// settings window found (xscreensaver-settings, or xscreensaver-demo in older
// releases), or empty.
// On a Wayland session no X11 daemon could run the saver: where the
// compositor tells about idle time and swayidle is installed, the autostart
// entry for programPath (with the existing entry's idle time, else
// DefaultIdleSeconds); otherwise a route that writes nothing. Throws Error
// when programPath cannot be written into a desktop entry (not UTF-8).
InstallPlan planInstall(const InstalledDaemons &found, const std::string &xscreensaverSettings,
                        const WaylandFacts &wayland = {});

// The idle time after which swayidle starts the saver, in seconds, when the
// autostart entry gives none: ten minutes.
inline constexpr int DefaultIdleSeconds = 600;
// The autostart entry's file name, in $XDG_CONFIG_HOME/autostart.
inline constexpr const char *AutostartFileName = "tavrel-screensaver.desktop";

// The shell command swayidle runs (through sh -c) to start the saver:
// exec 'PATH' /s, the path in single quotes (a quote in it as '\''), so
// that no character of a folder name is read by the shell.
std::string idleSaverCommand(const std::string &programPath);

// The autostart entry that starts swayidle with the session, swayidle then
// starting programPath with "/s" after idleSeconds without input. Throws Error
// naming the path when it is not UTF-8 text.
std::string autostartEntryText(const std::string &programPath, int idleSeconds);

// The idle time in an autostart entry's text ("timeout N" in its Exec), when
// it gives a usable one (1 to MaxIdleSeconds).
std::optional<int> entryIdleSeconds(const std::string &entryText);
// swayidle counts in milliseconds in an int: longer times would overflow.
inline constexpr int MaxIdleSeconds = 2147483;

// A swayidle of this session found running, with its arguments.
struct RunningDaemon {
    int pid = 0;
    std::vector<std::string> argv;
};
struct DaemonSteps {
    std::vector<int> end;   // the pids to end: daemons of the saver that differ from the plan, or duplicates
    bool start = false;     // start the planned daemon
};
// What to do about the idle daemon: a running one that runs a Tavrel.scr
// (any copy's) is the saver's; one with exactly the planned arguments (its
// argv[0] aside, a bare name or a path) is kept
// and nothing is started, any other of the saver's is ended (an older idle
// time or program path) and the planned one started. Daemons of other
// commands are left alone.
DaemonSteps planIdleDaemon(const std::vector<RunningDaemon> &running, const std::vector<std::string> &planned);

// Shown in an "Information" box when no supported daemon is installed.
inline constexpr const char *NoScreenSaverDaemonMessage =
    "No screen saver program is installed to hand Tavrel.scr to. Install xscreensaver, "
    "mate-screensaver or xfce4-screensaver, then click again";
// Shown on a Wayland session whose compositor tells programs nothing about idle time.
inline constexpr const char *NoIdleProtocolMessage =
    "This Wayland desktop does not tell programs when the computer is idle, so nothing can start "
    "Tavrel.scr as a screen saver here and nothing was installed. Start the saver from the menu entry's "
    "action \"Start the screen saver\"";
// Shown on a Wayland session with an idle protocol but without swayidle.
inline constexpr const char *NoIdleDaemonMessage =
    "Tavrel.scr is started on an idle Wayland desktop through swayidle, which is not installed. "
    "Install swayidle, then click again";

// The program file the install label hands over: Tavrel.scr in the program's
// folder (`programDir` ends with its separator), whatever the running file is called.
std::string installProgramPath(const std::string &programDir);

// How handing the program file to the desktop went. A refusal is an error
// the install throws (WriteError, naming what could not be written).
enum class InstallOutcome {
    Installed,        // registered, and the desktop's screen-saver settings opened (or the idle daemon started)
    NoDaemon,         // no screen-saver program to hand it to; nothing written
    NoIdleProtocol,   // a Wayland desktop without idle notification; nothing written
    NoIdleDaemon,     // a Wayland desktop with it, but no swayidle; nothing written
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
// the desktop tells no idle time, or that swayidle is missing).
InstallStep installLabelStep(bool programFileExists, std::optional<InstallOutcome> outcome = std::nullopt);

} // namespace tavrel
