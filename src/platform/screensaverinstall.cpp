#include "platform/screensaverinstall.h"

#include "core/errors.h"
#include "core/saverinstall.h"
#include "core/xscreensaverconfig.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

namespace {

// The file's text, or empty when there is none; an existing file that cannot
// be read is an error, so that it is never replaced by a file without the
// user's settings.
std::string readConfig(const std::string &path, mode_t *mode)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        throw Error("Cannot read " + path + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error("Cannot read " + path + ": it is not a regular file");
    }
    *mode = st.st_mode & 07777;
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw Error("Cannot read " + path + ": " + std::strerror(err));
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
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
        mode_t mode = 0644;
        const std::string config = readConfig(path, &mode);
        writeFileAtomically(path, registerDisplayMode(config, scrPath), mode);
    }
    if (!plan.settingsProgram.empty())
        startDetached({plan.settingsProgram});
    return true;
}

} // namespace tavrel
