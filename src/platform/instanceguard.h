#pragma once
// The per-user single-instance guard "Tavrel": an flock on a file in
// $XDG_RUNTIME_DIR (or the temporary folder, with the user id in its name). The
// kernel drops it when the process ends however it ends; the descriptor is
// close-on-exec, so programs the saver starts do not inherit it.
#include <string>

namespace tavrel {

class InstanceGuard final {
public:
    explicit InstanceGuard(const std::string &name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when another process holds the guard. When the lock file cannot be
    // made at all the guard is not in force and this is false.
    bool alreadyRunning() const { return m_taken; }
    static std::string lockPath(const std::string &name);

private:
    int m_fd = -1;
    bool m_taken = false;
};

} // namespace tavrel
