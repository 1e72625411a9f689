/*
 * Registers a program as the current user's screen saver and then shows the system's screen-saver
 * settings. The registry step comes first and its failure is thrown as WriteError, so the settings
 * open only after both values are written. Failure to open them is not reported, since the
 * installation itself is already done.
 */
#include "platform/screensaverinstall.h"

#include "core/errors.h"
#include "platform/win32/wintext.h"

#include <windows.h>

namespace tavrel {

using win::widen;

namespace {

const char *const ScreenSaverKey = "HKEY_CURRENT_USER\\Control Panel\\Desktop";

bool registerScreenSaver(const std::string &programPath)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring path = widen(programPath);
    const wchar_t active[] = L"1";
    // REG_SZ sizes are in bytes and include the closing null: a path of 10 characters is stored as
    // 22 bytes. If the first value is refused, the second is not tried.
    const bool ok =
        RegSetValueExW(key, L"SCRNSAVE.EXE", 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
        RegSetValueExW(key, L"ScreenSaveActive", 0, REG_SZ, reinterpret_cast<const BYTE *>(active),
                       sizeof active) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// The system's screen-saver settings, started from the system folder by its
// full path (no search, no shell), detached; not waited for.
void openScreenSaverSettings()
{
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // Zero means failure; a value of MAX_PATH or more is the size needed, with no usable path in
    // the buffer.
    if (n == 0 || n >= MAX_PATH)
        return;
    const std::wstring program = std::wstring(system) + L"\\control.exe";
    // Held in a std::wstring because CreateProcessW may write into the command line, so a literal
    // must not be passed.
    std::wstring commandLine = L"control.exe desk.cpl,,@screensaver";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &si, &pi))
        return;
    // Closing both handles does not end the started process; it just drops our references to it.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

} // namespace

bool scrFileExists(const std::string &path)
{
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

InstallOutcome installScreenSaver(const std::string &scrPath)
{
    if (!registerScreenSaver(scrPath))
        throw WriteError(ScreenSaverKey);
    openScreenSaverSettings();
    return InstallOutcome::Installed;
}

} // namespace tavrel
