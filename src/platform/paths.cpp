#include "platform/paths.h"

#include "core/errors.h"
#include "core/inifile.h"
#include "core/positionstore.h"
#include "core/settings.h"
#include "platform/posixfiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <optional>
#include <sstream>
#include <limits.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

std::string homeDir()
{
    if (const char *home = std::getenv("HOME"); home && home[0])
        return home;
    // Without $HOME (a bare service environment) the password database knows.
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0])
        return pw->pw_dir;
    return "/";
}

namespace {

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of `XDG_DESKTOP_DIR=...` in user-dirs.dirs: a quoted path that is
// either absolute or starts with $HOME; anything else is not accepted.
std::string desktopFromUserDirs(const std::string &file)
{
    // The file is the user's: a FIFO, a device or a file of absurd length in
    // its place reads as no file, and nothing waits on it.
    constexpr std::size_t MaxUserDirsSize = 64 * 1024;
    std::optional<std::string> content;
    try {
        content = readRegularFile(file, MaxUserDirsSize);
    } catch (const Error &) {
        return {};
    }
    if (!content)
        return {};
    std::istringstream in(*content);
    std::string line, found;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        const auto end = value.find_last_not_of(" \t\r");
        value = end == std::string::npos ? std::string() : value.substr(0, end + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // Inside the quotes a backslash escapes the next character.
        std::string path;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            path += value[i];
        }
        if (path.rfind("$HOME", 0) == 0 && (path.size() == 5 || path[5] == '/'))
            found = homeDir() + path.substr(5);
        else if (!path.empty() && path[0] == '/')
            found = path;
        // The last valid line wins, as in the shell the file is written for.
    }
    return found;
}

} // namespace

std::string executablePath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    // Once the program's file is replaced (a package upgrade) or removed, the
    // link names the old file with " (deleted)" after it. The path the program
    // was started from is the name without it, unless a file really bears
    // that name and is the running program.
    constexpr std::string_view Deleted = " (deleted)";
    if (path.size() > Deleted.size() && path.ends_with(Deleted)) {
        struct stat running {};
        struct stat named {};
        const bool sameFile = ::stat("/proc/self/exe", &running) == 0
                              && ::stat(path.c_str(), &named) == 0 && running.st_dev == named.st_dev
                              && running.st_ino == named.st_ino;
        if (!sameFile)
            path.erase(path.size() - Deleted.size());
    }
    return path;
}

std::string programDir()
{
    const std::string exe = executablePath();
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string configDir()
{
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return withoutTrailingSlash(xdg);
    return withoutTrailingSlash(homeDir() + "/.config");
}

std::string desktopDir()
{
    // The order xdg-user-dir gives: the file sets the variable over the
    // environment's, the environment's counts where the file does not set it.
    const std::string fromFile = desktopFromUserDirs(configDir() + "/user-dirs.dirs");
    if (!fromFile.empty())
        return withoutTrailingSlash(fromFile);
    if (const char *env = std::getenv("XDG_DESKTOP_DIR"); env && env[0] == '/')
        return withoutTrailingSlash(env);
    return withoutTrailingSlash(homeDir()) + "/Desktop";
}

std::string userSettingsDir() { return configDir() + "/tavrel/"; }

std::string positionStorePath()
{
    const std::string dir = configDir();
    // Made for the close's write; a failure shows then, as the write's error.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string exe = executablePath();
    return dir + "/" + PositionStore::fileNameFor(exe.substr(exe.find_last_of('/') + 1));
}

std::string settingsDirFor(const std::string &programDir)
{
    SettingsFolderFacts facts;
    facts.programDir = programDir;
    if (!facts.programDir.empty() && facts.programDir.back() != '/')
        facts.programDir += '/';
    facts.programDirWritable = ::access(facts.programDir.c_str(), W_OK) == 0;
    facts.userDir = userSettingsDir();
    facts.userFileExists = IniFile(facts.userDir + "tavrelsvr.ini").exists();
    const IniFile programFile(facts.programDir + "tavrelsvr.ini");
    facts.programFileExists = programFile.exists();
    const std::string folder = settingsFolder(facts);
    if (folder == facts.userDir) {
        // Made for the first save; a failure shows then, as the write's error.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    if (seedsUserFile(facts)) {
        // Best effort: without the copy the per-user file starts empty, as it
        // would without a file beside the program.
        try {
            const std::string source = programFile.resolvedPath();
            if (const auto bytes = readRegularFile(source, IniFile::MaxFileSize))
                replaceFileAtomically(folder + source.substr(source.find_last_of('/') + 1), *bytes);
        } catch (const Error &) {
        }
    }
    return folder;
}

} // namespace tavrel
