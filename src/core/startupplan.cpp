#include "core/startupplan.h"

#include "core/errors.h"
#include "core/idleinhibit.h"
#include "core/inttext.h"

namespace tavrel {

StartupPlan planStartup(const CommandLine &cl)
{
    StartupPlan plan;
    plan.singleInstance = !cl.hosted;
    if (cl.hosted)
        plan.window = StartWindow::DaemonWindow;
    else if (cl.mode == ModeConfigure || cl.mode == ModeConfigureNoArgs)
        plan.window = StartWindow::SettingsDialog;
    else if (cl.mode == ModePreview)
        plan.window = StartWindow::Preview;
    else
        plan.window = StartWindow::FullScreen;

    if (plan.window == StartWindow::Preview) {
        // The host's handle must be a number: otherwise the start-up itself fails.
        try {
            plan.previewHost = static_cast<std::uint32_t>(StrToInt(cl.previewArg.value_or("")));
        } catch (const Error &e) {
            plan.startupError = e.what();
        }
    }
    const bool inAnotherWindow = plan.window == StartWindow::Preview || plan.window == StartWindow::DaemonWindow;
    plan.errors = inAnotherWindow ? ErrorOutlet::StandardError : ErrorOutlet::Box;
    plan.takesInput = !inAnotherWindow;
    plan.keepsDesktopAwake = keepsDesktopAwake(cl.mode, cl.hosted) && !cl.startedOnIdle;
    plan.endsWhenDesktopLocks = plan.window == StartWindow::FullScreen && cl.startedOnIdle;
    plan.scrollsAtOnce = plan.window == StartWindow::DaemonWindow;
    // Every saver window keeps the position it closes at, the preview's too
    // (which shows the still picture and so keeps the one it restored).
    plan.keepsPosition = plan.window != StartWindow::SettingsDialog;
    return plan;
}

std::string noSuchWindowMessage(const std::string &handleText)
{
    return "'" + handleText + "' is not a window handle";
}

} // namespace tavrel
