#include "core/saverinstall.h"

namespace tavrel {

InstallPlan planInstall(const InstalledDaemons &found, const std::string &xscreensaverSettings)
{
    InstallPlan plan;
    plan.xscreensaverFile = found.xscreensaver;
    plan.noDaemon = !found.xscreensaver && !found.mate && !found.xfce;
    if (found.xscreensaver)
        plan.settingsProgram = xscreensaverSettings;
    else if (found.mate)
        plan.settingsProgram = "mate-screensaver-preferences";
    else if (found.xfce)
        plan.settingsProgram = "xfce4-screensaver-preferences";
    return plan;
}

} // namespace tavrel
