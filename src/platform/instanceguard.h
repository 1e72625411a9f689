#pragma once
// The per-user single-instance guard. POSIX (instanceguard.cpp): an flock on
// a file in $XDG_RUNTIME_DIR (or the temporary folder, with the user id in
// its name); the kernel drops it when the process ends however it ends, and
// the descriptor is close-on-exec, so programs the saver starts do not
// inherit it. Windows (win32/instanceguard.cpp): a named mutex of the
// session, which Windows releases when the process ends.
#include <cstdint>
#include <string>

namespace tavrel {

class InstanceGuard final {
public:
    explicit InstanceGuard(const std::string &name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when another process holds the guard. When the guard cannot be
    // made at all it is not in force and this is false.
    bool alreadyRunning() const { return m_taken; }
    // Where the guard lives: the lock file's path on POSIX, the mutex's name
    // on Windows.
    static std::string lockPath(const std::string &name);

private:
    std::intptr_t m_native = -1;   // the lock file's descriptor, or the mutex's handle; -1: none
    bool m_taken = false;
};

} // namespace tavrel
