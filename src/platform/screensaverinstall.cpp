#include "platform/screensaverinstall.h"

#include "core/errors.h"
#include "core/saverinstall.h"
#include "core/xscreensaverconfig.h"
#include "platform/posixfiles.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/stat.h>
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

} // namespace

std::string xscreensaverFilePath()
{
    return homeDir() + "/.xscreensaver";
}

bool scrFileExists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool installScreenSaver(const std::string &scrPath)
{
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
        return false;

    if (plan.xscreensaverFile) {
        const std::string path = xscreensaverFilePath();
        const std::string config = readConfig(path);
        replaceFileAtomically(path, registerDisplayMode(config, scrPath));
    }
    if (!plan.settingsProgram.empty())
        startDetached({plan.settingsProgram});
    return true;
}

} // namespace tavrel
