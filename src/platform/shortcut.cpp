#include "platform/shortcut.h"

#include "core/desktopentry.h"
#include "core/errors.h"
#include "platform/posixfiles.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace tavrel {

ShortcutFacts shortcutFacts()
{
    return ShortcutFacts{ShortcutFormat::DesktopEntry, executablePath(), desktopDir()};
}

void writeShortcut(const ShortcutPlan &plan)
{
    // A launcher for a program file that is gone could start nothing.
    struct stat st {};
    if (::stat(plan.target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error("The program file " + plan.target + " is no longer there, so no launcher was written for it");
    std::error_code ec;
    std::filesystem::create_directories(plan.folder, ec);
    if (ec)
        throw WriteError(plan.path);
    // The launcher is the program's own file: a symbolic link in its place is
    // replaced, never followed, and the new file is executable as far as the
    // umask allows.
    replaceFileAtomically(plan.path, launcherText(plan),
                          {ReplaceOptions::Links::Replace, 0777, /*keepExisting=*/false});
    // GNOME's file manager runs a desktop launcher only when it is marked
    // trusted; elsewhere gio is missing or the mark is ignored.
    startDetached({"gio", "set", plan.path, "metadata::trusted", "true"});
}

} // namespace tavrel
