#include "platform/screensaverinstall.h"

#include "core/errors.h"
#include "core/saverinstall.h"
#include "core/xscreensaverconfig.h"
#include "platform/posixfiles.h"
#include "platform/paths.h"
#include "platform/desktopidle.h"
#include "platform/instanceguard.h"
#include "platform/process.h"
#include "platform/sessionbus.h"
#include "platform/waylandsession.h"

#include <QDBusMessage>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavrel {

namespace {

// Real files hold a few kilobytes; a few megabytes is far beyond any of them.
constexpr std::size_t MaxConfigSize = 4 * 1024 * 1024;

// The file's text, or empty when there is none; an existing file that cannot
// be read is an error, so that it is never replaced by a file without the
// user's settings.
std::string readConfig(const std::string &path)
{
    std::optional<std::string> text = readRegularFile(path, MaxConfigSize);
    if (text)
        return std::move(*text);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        throw Error("Cannot read " + path + ": it is not a regular file");
    return {};
}

// An autostart entry is a few hundred bytes.
constexpr std::size_t MaxEntrySize = 64 * 1024;

// The NUL-separated strings of a /proc file (cmdline, environ); empty when it
// cannot be read (the process ended, or is not ours to read).
std::vector<std::string> procStrings(const std::string &path)
{
    std::optional<std::string> text;
    try {
        text = readRegularFile(path, 1024 * 1024);
    } catch (const Error &) {
        return {};
    }
    std::vector<std::string> out;
    if (!text)
        return out;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\0', start);
        if (end == std::string::npos)
            end = text->size();
        out.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// This user's processes whose program is named `name` (argv[0]'s last part),
// with their arguments and environment read from /proc.
struct ProcessSeen {
    int pid = 0;
    std::vector<std::string> argv;
    std::vector<std::string> environ;
};
std::vector<ProcessSeen> processesNamed(const std::vector<std::string> &names)
{
    std::vector<ProcessSeen> found;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent *e = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == ::getpid())
            continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid())
            continue;
        std::vector<std::string> argv = procStrings(dir + "/cmdline");
        if (argv.empty())
            continue;
        const auto slash = argv[0].rfind('/');
        const std::string base = slash == std::string::npos ? argv[0] : argv[0].substr(slash + 1);
        if (std::find(names.begin(), names.end(), base) == names.end())
            continue;
        found.push_back({static_cast<int>(pid), std::move(argv), procStrings(dir + "/environ")});
    }
    ::closedir(proc);
    return found;
}

// The value of `name` in a process's environment, when set.
std::optional<std::string> envValue(const std::vector<std::string> &environ, const std::string &name)
{
    for (const std::string &var : environ) {
        if (var.size() > name.size() && var.compare(0, name.size(), name) == 0 && var[name.size()] == '=')
            return var.substr(name.size() + 1);
    }
    return std::nullopt;
}

std::string ownEnv(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// A process of the same X display, or of no known display (then it may be ours).
bool sameDisplay(const ProcessSeen &p)
{
    const std::optional<std::string> display = envValue(p.environ, "DISPLAY");
    return !display || ownEnv("DISPLAY").empty() || *display == ownEnv("DISPLAY");
}

// The idle sources the agent could use in this session.
IdleSourcesOffered offeredIdleSources(bool wayland)
{
    IdleSourcesOffered offered;
    if (std::optional<QDBusConnection> bus = sessionBus()) {
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
        ask << QStringLiteral("org.gnome.Mutter.IdleMonitor");
        const QDBusMessage reply = bus->call(ask, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            offered.mutterOwner = reply.arguments().first().toString().toStdString();
    }
    if (wayland) {
        if (const auto globals = waylandGlobals()) {
            for (const std::string &name : *globals) {
                offered.extIdleNotifier = offered.extIdleNotifier || name == "ext_idle_notifier_v1";
                offered.kdeIdle = offered.kdeIdle || name == "org_kde_kwin_idle";
            }
        }
    }
    return offered;
}

// Puts the agent's plan in place: the entry (left alone when its text would
// not change; an earlier version's entry is replaced), the swayidle daemons an
// earlier version started ended, then the agent of this session started.
void applyAgentPlan(const InstallPlan &plan)
{
    const std::string entryPath = autostartEntryPath();
    if (readRegularFile(entryPath, MaxEntrySize) != plan.autostartEntry) {
        std::error_code ec;
        std::filesystem::create_directories(configDir() + "/autostart", ec);
        if (ec)
            throw WriteError(entryPath);
        replaceFileAtomically(entryPath, plan.autostartEntry);
    }
    for (const int pid : replacedIdleDaemons(sessionIdleDaemons()))
        ::kill(pid, SIGTERM);
    if (plan.startAgent && !startDetached(plan.agentCommand))
        throw Error("The idle agent " + plan.agentCommand.front() + " could not be started");
}

} // namespace

std::string autostartEntryPath()
{
    return configDir() + "/autostart/" + AutostartFileName;
}

std::vector<RunningDaemon> sessionIdleDaemons()
{
    const std::string ownDisplay = ownEnv("WAYLAND_DISPLAY");
    std::vector<RunningDaemon> found;
    for (ProcessSeen &p : processesNamed({"swayidle"})) {
        // Another Wayland session of the same user has its own daemon.
        const std::optional<std::string> display = envValue(p.environ, "WAYLAND_DISPLAY");
        if (ownDisplay.empty() || (display && *display == ownDisplay))
            found.push_back({p.pid, std::move(p.argv)});
    }
    return found;
}

std::string idleAgentPath(const std::string &scrPath)
{
    const auto slash = scrPath.rfind('/');
    return (slash == std::string::npos ? std::string() : scrPath.substr(0, slash + 1)) + IdleAgentFileName;
}

std::string xscreensaverFilePath()
{
    return homeDir() + "/.xscreensaver";
}

bool scrFileExists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

InstallOutcome installScreenSaver(const std::string &scrPath)
{
    SessionFacts session;
    session.wayland = isWaylandSession();
    if (!session.wayland) {
        const auto daemons = processesNamed({"xscreensaver", "mate-screensaver", "xfce4-screensaver"});
        session.x11SaverDaemonRuns = std::any_of(daemons.begin(), daemons.end(), sameDisplay);
        session.mateOrXfceDesktop = currentDesktopIs("MATE") || currentDesktopIs("XFCE");
    }
    if (session.wayland || (!session.x11SaverDaemonRuns && !session.mateOrXfceDesktop))
        session.idle = offeredIdleSources(session.wayland);
    session.agentPath = idleAgentPath(scrPath);
    if (chooseIdleSource(session.idle) != IdleSource::None) {
        if (!scrFileExists(session.agentPath))
            throw Error("The idle agent " + session.agentPath + " that starts the saver is missing");
        // Held by the agent of this session: taking it for a moment tells.
        const InstanceGuard probe(idleAgentGuardName(ownEnv("WAYLAND_DISPLAY"), ownEnv("DISPLAY")));
        session.agentRuns = probe.alreadyRunning();
    }
    // xscreensaver 6 calls its settings window xscreensaver-settings; older
    // releases call it xscreensaver-demo.
    std::string xscreensaverSettings;
    for (const char *settings : {"xscreensaver-settings", "xscreensaver-demo"}) {
        if (!findInPath(settings).empty()) {
            xscreensaverSettings = settings;
            break;
        }
    }
    InstalledDaemons found;
    found.xscreensaver = !xscreensaverSettings.empty() || !findInPath("xscreensaver").empty();
    found.mate = !findInPath("mate-screensaver").empty();
    found.xfce = !findInPath("xfce4-screensaver").empty();
    const InstallPlan plan = planInstall(found, xscreensaverSettings, session);
    if (plan.route == InstallRoute::IdleAgent) {
        applyAgentPlan(plan);
        return InstallOutcome::Installed;
    }
    if (plan.route == InstallRoute::NoIdleSource)
        return InstallOutcome::NoIdleProtocol;
    if (plan.noDaemon)
        return InstallOutcome::NoDaemon;

    if (plan.xscreensaverFile) {
        const std::string path = xscreensaverFilePath();
        const std::string config = readConfig(path);
        replaceFileAtomically(path, registerDisplayMode(config, scrPath));
    }
    if (!plan.settingsProgram.empty())
        startDetached({plan.settingsProgram});
    return InstallOutcome::Installed;
}

} // namespace tavrel
