/*
 * Writes the content to a uniquely named temporary file, then renames it over the target. One `ok`
 * flag runs through the steps: after a failure the later ones are skipped, except close(), and the
 * temporary file is removed.
 */
#include "platform/atomicfile.h"

#include "core/errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

void writeFileAtomically(const std::string &path, const std::string &content, mode_t mode)
{
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A file kept elsewhere (a dotfiles folder) stays where it is.
        if (char *resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    // The temporary file must share the target's folder, since rename() cannot cross file systems.
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    std::string temp = folder + "/.tavrel-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw WriteError(path);
    // mkostemp() creates the file for its owner only; fchmod() sets the exact mode, unaffected by
    // the umask.
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        // write() may take only part of the data, so the loop continues from `done`.
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so the new name does not reach the disk ahead of its data.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw WriteError(path);
    }
}

} // namespace tavrel
