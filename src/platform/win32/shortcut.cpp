// The desktop shortcut on Windows: a shell link (platform/shortcut.h).
#include "platform/shortcut.h"

#include "core/errors.h"
#include "platform/paths.h"
#include "platform/win32/shelllink.h"

namespace tavrel {

ShortcutFacts shortcutFacts()
{
    return ShortcutFacts{ShortcutFormat::ShellLink, executablePath(), desktopDir()};
}

void writeShortcut(const ShortcutPlan &plan)
{
    const win::ShortcutFields fields{plan.target, plan.arguments, plan.workingFolder, plan.iconPath, plan.iconIndex};
    if (!win::writeShortcut(plan.path, fields))
        throw WriteError(plan.path);
}

} // namespace tavrel
