#include "platform/instanceguard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {

namespace {

bool usableRuntimeDir(const char *dir)
{
    if (!dir || dir[0] != '/')
        return false;
    struct stat st {};
    return ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && ::access(dir, W_OK | X_OK) == 0;
}

} // namespace

std::string InstanceGuard::lockPath(const std::string &name)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (usableRuntimeDir(runtime))
        return std::string(runtime) + "/" + name + ".lock";
    // Always /tmp, not $TMPDIR: every instance of the user, however started,
    // must meet at the same file.
    return "/tmp/" + name + "-" + std::to_string(::getuid()) + ".lock";
}

InstanceGuard::InstanceGuard(const std::string &name)
{
    const std::string path = lockPath(name);
    // O_NOFOLLOW: in a shared temporary folder another user could plant a
    // symlink under our name, pointing at a file of ours; the open then fails
    // and the guard is simply not in force. O_CLOEXEC: programs we start must
    // not hold the lock after we end.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        // A file another user made: its lock says nothing about our instances.
        ::close(fd);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_native = fd;
        return;
    }
    m_taken = errno == EWOULDBLOCK;
    ::close(fd);
}

InstanceGuard::~InstanceGuard()
{
    // Closing drops the lock; the file stays, so no other process can be
    // holding a lock on an unlinked file while a new one is made.
    if (m_native >= 0)
        ::close(static_cast<int>(m_native));
}

} // namespace tavrel
