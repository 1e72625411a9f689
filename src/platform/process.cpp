#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrel {

namespace {

bool isExecutableFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Everything the child needs is prepared before fork: between fork and exec
// only async-signal-safe calls are made (the program may have threads).
struct Command {
    std::string path;
    std::vector<std::string> args;
    std::vector<char *> argv;

    explicit Command(const std::vector<std::string> &arguments) : args(arguments)
    {
        if (!args.empty())
            path = findInPath(args[0]);
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
    }
    bool found() const { return !path.empty(); }
};

// In the child: /dev/null as stdin (and stdout unless `out` is given), then exec.
[[noreturn]] void execChild(const Command &cmd, int out)
{
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
        if (null > STDERR_FILENO)
            ::close(null);
    }
    // Signals the parent ignores stay ignored across exec; give the helper
    // the defaults.
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(cmd.path.c_str(), cmd.argv.data());
    ::_exit(127);
}

pid_t waitForChild(pid_t pid, int *status, int options)
{
    pid_t r;
    do {
        r = ::waitpid(pid, status, options);
    } while (r < 0 && errno == EINTR);
    return r;
}

} // namespace

std::string findInPath(const std::string &program)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return isExecutableFile(program) ? program : std::string();
    const char *env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string dir = end == start ? "." : path.substr(start, end - start);
        const std::string candidate = dir + "/" + program;
        if (isExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

bool startDetached(const std::vector<std::string> &argv)
{
    const Command cmd(argv);
    if (!cmd.found())
        return false;
    // The exec result travels back through a close-on-exec pipe: it closes
    // empty when exec succeeded, and carries a byte when it failed.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // The middle process: a new session, so the helper outlives us and
        // gets no terminal signals; it ends at once and the helper is
        // adopted by init, which reaps it.
        ::close(report[0]);
        ::setsid();
        const pid_t helper = ::fork();
        if (helper < 0) {
            const char failed = 1;
            (void)!::write(report[1], &failed, 1);
            ::_exit(1);
        }
        if (helper == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDOUT_FILENO);
                if (null > STDERR_FILENO)
                    ::close(null);
            }
            ::signal(SIGPIPE, SIG_DFL);
            // A caller that takes its signals through a signalfd blocks them;
            // the mask outlives exec, and the program started would never
            // hear SIGTERM or SIGHUP.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execv(cmd.path.c_str(), cmd.argv.data());
            const char failed = 1;
            (void)!::write(report[1], &failed, 1);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    waitForChild(child, &status, 0);
    char byte = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &byte, 1);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == 0;
}

std::optional<std::string> runAndCapture(const std::vector<std::string> &argv, int timeoutMs)
{
    const Command cmd(argv);
    if (!cmd.found())
        return std::nullopt;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    if (child == 0)
        execChild(cmd, out[1]);
    ::close(out[1]);

    std::string text;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            timedOut = r == 0;
            break;
        }
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // end of output
        // A helper that floods its output is not what we asked for.
        if (text.size() > 1024 * 1024) {
            timedOut = true;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    // The output closed: the helper is ending (or was killed); a helper that
    // closed its output but keeps running is killed when the time is up.
    while (!timedOut && waitForChild(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            timedOut = true;
            break;
        }
        ::usleep(10 * 1000);
    }
    if (timedOut) {
        waitForChild(child, &status, 0);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

} // namespace tavrel
