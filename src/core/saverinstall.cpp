#include "core/saverinstall.h"

#include "core/errors.h"
#include "core/uitexts.h"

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

std::string installProgramPath(const std::string &programDir)
{
    return programDir + "Tavrel.scr";
}

InstallStep installLabelStep(bool programFileExists, std::optional<InstallOutcome> outcome,
                             const std::string &refusedTarget)
{
    if (!programFileExists)
        return {InstallAction::ShowInformation, uitext::ScrNotFound};
    if (!outcome)
        return {InstallAction::Install, {}};
    switch (*outcome) {
    case InstallOutcome::NoDaemon: return {InstallAction::ShowInformation, NoScreenSaverDaemonMessage};
    case InstallOutcome::Refused: return {InstallAction::ReportError, WriteError(refusedTarget).what()};
    case InstallOutcome::Installed: break;
    }
    return {InstallAction::Done, {}};
}

} // namespace tavrel
