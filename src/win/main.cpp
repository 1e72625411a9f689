// The Windows program: /s the full-screen saver, /c and no argument the
// settings dialog, /p HWND a preview inside the host window.
#include "core/errors.h"
#include "core/mode.h"
#include "core/startupplan.h"
#include "core/uitexts.h"
#include "platform/instanceguard.h"
#include "platform/paths.h"
#include "platform/win32/wintext.h"
#include "win/saverwindow.h"
#include "win/setupdialog.h"
#include "win/winui.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

using namespace tavrel;
using namespace tavrel::win;

namespace {
std::vector<std::string> arguments()
{
    std::vector<std::string> args;
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i)
        args.push_back(narrow(argv[i]));
    LocalFree(argv);
    return args;
}

int applicationError(const std::string &message)
{
    errorBox(nullptr, message, uitext::StartupErrorTitle);
    return 1;
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    CommandLine cl = parseCommandLine(arguments());
    // No screen-saver daemon on Windows gives a window to draw into: its words
    // run the saver as /s does.
    cl.hosted = false;
    cl.hostRoot = false;
    cl.hostWindowArg.reset();
    const StartupPlan plan = planStartup(cl);

    // One copy at a time: a second start ends at once.
    InstanceGuard guard("Tavrel");
    if (plan.singleInstance && guard.alreadyRunning())
        return 0;

    const std::string programDir = tavrel::programDir();
    const std::string settingsDir = settingsDirFor(programDir);

    if (plan.window == StartWindow::SettingsDialog) {
        runSetupDialog(nullptr, programDir, settingsDir, false);
        return 0;
    }

    SaverOptions options;
    options.mode = cl.mode;
    options.programDir = programDir;
    options.settingsDir = settingsDir;
    options.errors = plan.errors;
    options.takesInput = plan.takesInput;
    if (plan.window == StartWindow::Preview) {
        if (!plan.startupError.empty())
            return applicationError(plan.startupError);
        options.host = reinterpret_cast<HWND>(static_cast<INT_PTR>(*plan.previewHost));
        if (!IsWindow(options.host))
            return applicationError(noSuchWindowMessage(cl.previewArg.value_or("")));
    }
    if (plan.keepsPosition)
        options.positionStorePath = positionStorePath();

    SaverWindow window(options);
    if (!window.create())
        return applicationError("The window cannot be created");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
