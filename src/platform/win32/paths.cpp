/*
 * Works out where the program's own file is, which user folders Windows names, and where the
 * settings and position files belong. modulePath feeds the functions about the program itself, and
 * roamingAppData feeds those about per-user files. settingsDirFor collects facts on both candidate
 * folders, leaves the choice to settingsFolder, then creates or seeds the per-user folder if
 * needed. Folders come back with a closing separator so a file name can be appended directly;
 * desktopDir is the exception and trims it.
 */
#include "platform/paths.h"

#include "platform/win32/winpaths.h"

#include "core/positionstore.h"
#include "core/settings.h"
#include "platform/win32/wintext.h"

#include <windows.h>
#include <shlobj.h>

namespace tavrel::win {

namespace {
std::wstring modulePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut and the full buffer size returned, so n equal to the
        // size means retry: 260 characters, then 520, then 1040. A failed call returns 0 and gives
        // an empty string.
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder;
}
} // namespace

std::string programFileName()
{
    const std::wstring path = modulePath();
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept.
    return narrow(path.substr(path.find_last_of(L"\\/") + 1));
}

std::string roamingAppData()
{
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path)))
        result = withSlash(narrow(path));
    // Reached on failure as well; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return result;
}

bool folderWritable(const std::string &folder)
{
    // The name is glued straight onto the folder, so the folder must end in a separator. The
    // process id keeps two running copies from colliding on CREATE_NEW.
    const std::wstring probe = widen(folder) + L".tavrel-write-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

} // namespace tavrel::win

namespace tavrel {

using namespace tavrel::win;

std::string programDir()
{
    const std::wstring path = modulePath();
    return narrow(path.substr(0, path.find_last_of(L"\\/") + 1));
}

std::string executablePath() { return narrow(modulePath()); }

std::string settingsDirFor(const std::string &programDir)
{
    const std::string settingsName = "tavrelsvr.ini";
    const auto fileThere = [](const std::string &path) {
        const DWORD attributes = GetFileAttributesW(widen(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    SettingsFolderFacts facts;
    facts.programDir = programDir;
    facts.programDirWritable = folderWritable(programDir);
    const std::string appData = roamingAppData();
    // Without an application-data folder the program's folder is the only one.
    facts.userDir = appData.empty() ? programDir : appData + "Tavrel\\";
    facts.userFileExists = fileThere(facts.userDir + settingsName);
    facts.programFileExists = fileThere(programDir + settingsName);
    const std::string folder = settingsFolder(facts);
    // The result is ignored because the folder usually exists already. It has to come before the
    // copy, which needs the folder in place.
    if (folder == facts.userDir && folder != programDir)
        CreateDirectoryW(widen(folder).c_str(), nullptr);
    // Never overwrites: the copy is made only where no per-user file is.
    if (seedsUserFile(facts))
        CopyFileW(widen(programDir + settingsName).c_str(), widen(folder + settingsName).c_str(), TRUE);
    return folder;
}

std::string positionStorePath()
{
    return roamingAppData() + PositionStore::fileNameFor(programFileName());
}

std::string desktopDir()
{
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_CREATE, nullptr, &path))) {
        result = narrow(path);
        // Stops at three characters so that a drive root such as "D:\" keeps its backslash.
        while (result.size() > 3 && (result.back() == '\\' || result.back() == '/'))
            result.pop_back();
    }
    CoTaskMemFree(path);
    return result;
}

} // namespace tavrel
