/*
 * Finds the desktop's own blank or lock delay. XDG_CURRENT_DESKTOP selects the source: a gsettings
 * query for GNOME, a configuration file for KDE, and no value for other desktops. GNOME is tested
 * first, so it wins if both are listed.
 */
#include "platform/desktopidle.h"

#include "core/idledelay.h"
#include "platform/paths.h"
#include "platform/posixfiles.h"
#include "platform/process.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace tavrel {

bool currentDesktopIs(const char *desktop)
{
    const char *env = std::getenv("XDG_CURRENT_DESKTOP");
    std::string list = env ? env : "", wanted = desktop;
    // Both sides are upper-cased, making the match case-insensitive; the unsigned char cast is
    // needed because toupper() is undefined for negative values.
    for (std::string *s : {&list, &wanted})
        for (char &c : *s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        // Compares a whole list element: "ubuntu:GNOME" matches GNOME, "GNOME-Classic" does not.
        if (list.compare(start, end - start, wanted) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::optional<int> desktopBlankDelay()
{
    if (currentDesktopIs("GNOME")) {
        const std::optional<std::string> out =
            runAndCapture({"gsettings", "get", "org.gnome.desktop.session", "idle-delay"}, 3000);
        return out ? gnomeIdleDelayFromGsettings(*out) : std::nullopt;
    }
    if (currentDesktopIs("KDE")) {
        std::optional<std::string> text;
        try {
            text = readRegularFile(configDir() + "/kscreenlockerrc", 1024 * 1024);
        } catch (const std::exception &) {
            text.reset();
        }
        // A read that throws or yields nothing reaches the parser as empty text, so the parser
        // decides the result then too.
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
