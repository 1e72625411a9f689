/*
 * Writes and reads shell links through two COM interfaces of the same object: IShellLinkW holds
 * the fields, IPersistFile moves them to or from disk. ComScope and ComPtr release everything on
 * every return path. Both functions declare the ComScope first, so that it is destroyed last,
 * after the interfaces are released.
 */
#include "platform/win32/shelllink.h"

#include "platform/win32/wintext.h"

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

namespace tavrel::win {

namespace {
// COM for the calling thread for the lifetime of one call.
struct ComScope {
    // S_FALSE, for a thread that already has COM, is a success too and needs its own
    // CoUninitialize. A thread set up in another mode gives a failure, which must not be balanced.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope()
    {
        if (SUCCEEDED(hr))
            CoUninitialize();
    }
};

// Owns one reference. It must not be copied, or the same reference would be released twice.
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
    if (!f.iconPath.empty())
        link.p->SetIconLocation(widen(f.iconPath).c_str(), f.iconIndex);
    ComPtr<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file.p))))
        return false;
    // The setters' results are not checked; the return value reflects creating the object, getting
    // IPersistFile and saving.
    return SUCCEEDED(file.p->Save(widen(linkPath).c_str(), TRUE));
}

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
    // Emptied before each getter, so that a getter that writes nothing gives an empty field
    // instead of the previous one's text.
    buffer[0] = 0;
    // SLGP_RAWPATH returns the path as stored, with environment variables such as %windir% left
    // unexpanded.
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

} // namespace tavrel::win
