#include "platform/desktopidle.h"

#include "core/idledelay.h"
#include "platform/paths.h"
#include "platform/posixfiles.h"
#include "platform/process.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace tavrel {

namespace {

// Whether XDG_CURRENT_DESKTOP (a colon-separated list) names `desktop`.
bool desktopIs(const std::string &desktop)
{
    const char *env = std::getenv("XDG_CURRENT_DESKTOP");
    std::string list = env ? env : "";
    for (char &c : list)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, desktop) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::optional<int> desktopBlankDelay()
{
    if (desktopIs("GNOME")) {
        const std::optional<std::string> out =
            runAndCapture({"gsettings", "get", "org.gnome.desktop.session", "idle-delay"}, 3000);
        return out ? gnomeIdleDelayFromGsettings(*out) : std::nullopt;
    }
    if (desktopIs("KDE")) {
        std::optional<std::string> text;
        try {
            text = readRegularFile(configDir() + "/kscreenlockerrc", 1024 * 1024);
        } catch (const std::exception &) {
            text.reset();
        }
        return kdeLockDelayFromConfig(text.value_or(""));
    }
    return std::nullopt;
}

std::optional<int> systemIdleDelay()
{
    return std::nullopt;
}

void setSystemIdleDelay(int) {}

} // namespace tavrel
