// Test helper: prints a shell link's target, arguments, working folder and
// icon, one per line, through the same reader the program's tests trust;
// exit code 1 when the file is no readable link.
#include "platform/win32/shelllink.h"
#include "platform/win32/wintext.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main()
{
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 2)
        return 2;
    tavrel::win::ShortcutFields f;
    if (!tavrel::win::readShortcut(tavrel::win::narrow(argv[1]), f))
        return 1;
    std::printf("%s\n%s\n%s\n%s,%d\n", f.target.c_str(), f.arguments.c_str(), f.workingFolder.c_str(),
                f.iconPath.c_str(), f.iconIndex);
    return 0;
}
