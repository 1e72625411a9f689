#include "platform/screensaverinstall.h"

#include "core/errors.h"
#include "core/saverinstall.h"
#include "core/xscreensaverconfig.h"
#include "platform/posixfiles.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/waylandsession.h"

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

// Puts the Wayland route's plan in place: the entry (left alone when its text
// would not change), then the daemon of this session.
void applyIdlePlan(const InstallPlan &plan, const std::optional<std::string> &existingEntry)
{
    const std::string entryPath = autostartEntryPath();
    if (existingEntry != plan.autostartEntry) {
        std::error_code ec;
        std::filesystem::create_directories(configDir() + "/autostart", ec);
        if (ec)
            throw WriteError(entryPath);
        replaceFileAtomically(entryPath, plan.autostartEntry);
    }
    const DaemonSteps steps = planIdleDaemon(sessionIdleDaemons(), plan.idleDaemon);
    for (const int pid : steps.end)
        ::kill(pid, SIGTERM);
    if (steps.start && !startDetached(plan.idleDaemon))
        throw Error("swayidle could not be started");
}

} // namespace

std::string autostartEntryPath()
{
    return configDir() + "/autostart/" + AutostartFileName;
}

std::vector<RunningDaemon> sessionIdleDaemons()
{
    const char *ownDisplay = std::getenv("WAYLAND_DISPLAY");
    const std::string wanted = std::string("WAYLAND_DISPLAY=") + (ownDisplay ? ownDisplay : "");
    std::vector<RunningDaemon> found;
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
        if ((slash == std::string::npos ? argv[0] : argv[0].substr(slash + 1)) != "swayidle")
            continue;
        // Another Wayland session of the same user has its own daemon.
        bool sameSession = !ownDisplay;
        for (const std::string &var : procStrings(dir + "/environ")) {
            if (var.compare(0, 16, "WAYLAND_DISPLAY=") == 0) {
                sameSession = var == wanted;
                break;
            }
        }
        if (sameSession)
            found.push_back({static_cast<int>(pid), std::move(argv)});
    }
    ::closedir(proc);
    return found;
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
    if (isWaylandSession()) {
        WaylandFacts facts;
        facts.session = true;
        facts.idleProtocol = compositorTellsIdle();
        facts.swayidle = !findInPath("swayidle").empty();
        facts.programPath = scrPath;
        if (facts.idleProtocol && facts.swayidle)
            facts.existingEntry = readRegularFile(autostartEntryPath(), MaxEntrySize);
        const InstallPlan plan = planInstall({}, {}, facts);
        if (plan.route == InstallRoute::WaylandNoIdleProtocol)
            return InstallOutcome::NoIdleProtocol;
        if (plan.route == InstallRoute::WaylandNoSwayidle)
            return InstallOutcome::NoIdleDaemon;
        applyIdlePlan(plan, facts.existingEntry);
        return InstallOutcome::Installed;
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
    const InstallPlan plan = planInstall(found, xscreensaverSettings);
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
