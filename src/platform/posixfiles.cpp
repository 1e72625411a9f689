#include "platform/posixfiles.h"

#include "core/errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

namespace {

std::atomic<bool> g_failBeforeRename{false};

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(),
                         [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

struct PathParts {
    std::string dir;      // "." when the path has no folder part
    std::string prefix;   // the path up to and including the last '/'
    std::string name;
};

PathParts splitPath(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", "", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(0, slash + 1),
            path.substr(slash + 1)};
}

bool isRegularFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new file beside the target, created exclusively with `mode` (the kernel
// takes the umask's bits off) and close-on-exec, so no child process started
// meanwhile inherits it.
int createTemporary(const std::string &prefix, mode_t mode, std::string &tempPath)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix + ".tavrel-";
        for (int i = 0; i < 10; ++i)
            tempPath += letters[random() % (sizeof letters - 1)];
        const int fd =
            ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

std::optional<std::string> readRegularFile(const std::string &path, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENXIO
            || errno == EISDIR || errno == ENAMETOOLONG)
            return std::nullopt;
        throw ReadError(path);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ReadError(path);
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        throw FileTooLargeError(path, maxBytes);
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ReadError(path);
        if (n == 0)
            break;
        // The file may have grown since fstat.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes)
            throw FileTooLargeError(path, maxBytes);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

void setFailBeforeRenameForTest(bool fail) { g_failBeforeRename = fail; }

void replaceFileAtomically(const std::string &path, std::string_view content,
                           const ReplaceOptions &options)
{
    std::string target = path;
    const bool follow = options.links == ReplaceOptions::Links::Follow;
    struct stat lst {};
    if (follow && ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // A file kept elsewhere (a dotfiles folder) stays where it is.
        if (char *resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    struct stat st {};
    const bool present = ::lstat(target.c_str(), &st) == 0;
    const bool hadFile = present && S_ISREG(st.st_mode);
    // Only a regular file is ever replaced. A rename over a device node, FIFO,
    // socket or folder (reached through a link or standing at the path itself)
    // would put a plain file where the system keeps something else; a link is
    // left here only when it is dangling (Follow) or is itself to be replaced.
    if (present && !hadFile && !S_ISLNK(st.st_mode))
        throw WriteError(path);
    const bool keep = options.keepExisting && hadFile;
    // rename() would replace a read-only file in a writable folder; the file's
    // own permission decides, as it does for a write in place.
    if (keep && ::access(target.c_str(), W_OK) != 0)
        throw WriteError(path);

    const PathParts parts = splitPath(target);
    std::string tempPath;
    const int fd = createTemporary(parts.prefix, options.newFileMode, tempPath);
    if (fd < 0)
        throw WriteError(path);
    bool ok = true;
    if (keep) {
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
        if (ok && ::geteuid() == 0) {
            // Keep the owner when root rewrites someone else's file; best effort.
            [[maybe_unused]] const int ignored = ::fchown(fd, st.st_uid, st.st_gid);
        }
    }
    ok = ok && writeAll(fd, content) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && !g_failBeforeRename;
    ok = ok && ::rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        throw WriteError(path);
    }
    // The rename is done; a failing folder sync cannot undo it, so it is not an error.
    const int dirFd = ::open(parts.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

std::optional<std::string> PosixFileAccess::readFile(const std::string &path,
                                                     std::size_t maxBytes) const
{
    return readRegularFile(path, maxBytes);
}

std::string PosixFileAccess::resolveCaseBlind(const std::string &path) const
{
    if (isRegularFile(path))
        return path;
    const PathParts parts = splitPath(path);
    if (parts.name.empty())
        return path;
    DIR *dir = ::opendir(parts.dir.c_str());
    if (!dir)
        return path;
    std::vector<std::string> matches;
    while (const dirent *entry = ::readdir(dir)) {
        if (equalsNoCase(entry->d_name, parts.name) && isRegularFile(parts.prefix + entry->d_name))
            matches.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    if (matches.empty())
        return path;
    // Directory order is arbitrary; byte order makes the choice repeatable.
    return parts.prefix + *std::min_element(matches.begin(), matches.end());
}

void PosixFileAccess::replaceFile(const std::string &path, const std::string &content) const
{
    replaceFileAtomically(path, content);
}

const PosixFileAccess &posixFileAccess()
{
    static const PosixFileAccess instance;
    return instance;
}

} // namespace tavrel
