#include "core/shortcutplan.h"

#include "core/uitexts.h"

namespace tavrel {

ShortcutPlan planShortcut(const ShortcutFacts &facts)
{
    const bool link = facts.format == ShortcutFormat::ShellLink;
    const char separator = link ? '\\' : '/';
    ShortcutPlan plan;
    plan.format = facts.format;
    plan.folderKnown = !facts.desktopFolder.empty();
    plan.folder = facts.desktopFolder;
    // A folder given with its separator (Windows' known folder) or without
    // (xdg's desktop folder) names the same place.
    while (plan.folder.size() > 1 && (plan.folder.back() == '/' || plan.folder.back() == '\\'))
        plan.folder.pop_back();
    const std::string name = std::string(uitext::ShortcutName) + (link ? ".lnk" : ".desktop");
    plan.path = plan.folderKnown ? plan.folder + separator + name : name;
    plan.target = facts.programPath;
    plan.arguments = "/s";
    // Windows accepts '/' in a path as well as '\'.
    const auto cut = facts.programPath.find_last_of(link ? "\\/" : "/");
    plan.workingFolder = cut == std::string::npos ? std::string(".") + separator : facts.programPath.substr(0, cut + 1);
    if (link) {
        plan.iconPath = facts.programPath;
        plan.iconIndex = 0;
    } else {
        plan.iconPath = plan.workingFolder + "tavrel.png";
    }
    return plan;
}

} // namespace tavrel
