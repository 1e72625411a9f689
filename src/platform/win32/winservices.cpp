/*
 * Wraps the Windows services behind plain strings and bool results: a named mutex that reveals
 * another running copy, the desktop folder, shell links, screen-saver registration and opening
 * addresses. Failures come back as false or an empty string; no error code is passed on. The
 * functions share no state, and the shortcut functions set COM up and tear it down within each
 * call. A caller installing the screen saver calls installScreenSaver first and then, if wanted,
 * openScreenSaverSettings.
 */
#include "platform/win32/winservices.h"

#include "platform/win32/wintext.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace tavrel::win {

InstanceMutex::InstanceMutex()
{
    // The mutex is created without being owned, as its existence alone is the signal. GetLastError
    // must follow at once, before another call can overwrite it.
    m_handle = CreateMutexW(nullptr, FALSE, L"Tavrel");
    // If the mutex cannot be created at all, this copy counts as the first and the program may go
    // on.
    m_first = !(m_handle && GetLastError() == ERROR_ALREADY_EXISTS);
}

InstanceMutex::~InstanceMutex()
{
    // The name disappears with its last handle, so the object has to live as long as the copy
    // should be noticed.
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
}

std::string desktopFolder()
{
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_CREATE, nullptr, &path))) {
        result = narrow(path);
        // Adds the backslash only where it is lacking: "C:\Users\x\Desktop" gains one, a drive
        // root "D:\" stays as it is.
        if (!result.empty() && result.back() != '\\')
            result += '\\';
    }
    CoTaskMemFree(path);
    return result;
}

namespace {
// COM for the calling thread for the lifetime of one call.
struct ComScope {
    // The result is kept because only a successful call, S_FALSE included, may be paired with
    // CoUninitialize.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope()
    {
        if (SUCCEEDED(hr))
            CoUninitialize();
    }
};

// Must be declared after the ComScope: members are destroyed in reverse order, and Release has to
// run while COM is still up.
template <class T> struct ComPtr {
    T *p = nullptr;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
};
} // namespace

bool writeShortcut(const std::string &linkPath, const ShortcutFields &f)
{
    ComScope com;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link.p))))
        return false;
    link.p->SetPath(widen(f.target).c_str());
    link.p->SetArguments(widen(f.arguments).c_str());
    link.p->SetWorkingDirectory(widen(f.workingFolder).c_str());
    // With no icon path the link is left without an icon location, and the shell shows the
    // target's own icon.
    if (!f.iconPath.empty())
        link.p->SetIconLocation(widen(f.iconPath).c_str(), f.iconIndex);
    ComPtr<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file.p))))
        return false;
    // The TRUE makes linkPath the object's current file. An existing link of that name is
    // overwritten.
    return SUCCEEDED(file.p->Save(widen(linkPath).c_str(), TRUE));
}

// On false f is left untouched, because its fields are filled after the load has succeeded.
bool readShortcut(const std::string &linkPath, ShortcutFields &f)
{
    ComScope com;
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link.p))))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file.p))) ||
        FAILED(file.p->Load(widen(linkPath).c_str(), STGM_READ)))
        return false;
    wchar_t buffer[MAX_PATH * 2];
    // Reset before every getter so that text from the previous field cannot carry over.
    buffer[0] = 0;
    link.p->GetPath(buffer, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
    f.target = narrow(buffer);
    buffer[0] = 0;
    link.p->GetArguments(buffer, MAX_PATH * 2);
    f.arguments = narrow(buffer);
    buffer[0] = 0;
    link.p->GetWorkingDirectory(buffer, MAX_PATH * 2);
    f.workingFolder = narrow(buffer);
    buffer[0] = 0;
    int index = 0;
    link.p->GetIconLocation(buffer, MAX_PATH * 2, &index);
    f.iconPath = narrow(buffer);
    f.iconIndex = index;
    return true;
}

bool installScreenSaver(const std::string &programPath)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring path = widen(programPath);
    const wchar_t active[] = L"1";
    // Sizes count bytes with the closing null, so L"1" is stored as 4 bytes. The path is written
    // before the saver is switched on; if the path fails, ScreenSaveActive is left alone.
    const bool ok =
        RegSetValueExW(key, L"SCRNSAVE.EXE", 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
        RegSetValueExW(key, L"ScreenSaveActive", 0, REG_SZ, reinterpret_cast<const BYTE *>(active),
                       sizeof active) == ERROR_SUCCESS;
    // Closed on both outcomes, once the key has been opened.
    RegCloseKey(key);
    return ok;
}

bool openScreenSaverSettings()
{
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    const std::wstring program = std::wstring(system) + L"\\control.exe";
    // Needs a writable buffer, as CreateProcessW may alter the command line. The program to run
    // comes from the full path in the first argument, not from this text.
    std::wstring commandLine = L"control.exe desk.cpl,,@screensaver";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // True means the process was started, not that the settings window appeared.
    return true;
}

bool openLink(const std::string &url)
{
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, nullptr, widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a number dressed as a handle: above 32 is success, 32 or less an error
    // code, such as 31 for no associated program.
    return result > 32;
}

} // namespace tavrel::win
