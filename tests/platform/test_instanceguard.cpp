// The single-instance guard across processes: a second process sees the
// first, a killed holder frees the guard, and helpers never inherit it.
#include "platform/instanceguard.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

// Checks the guard by asking from more than one process: a forked child builds its own guard on
// the same name and passes the answer back as its exit status. The fixture points XDG_RUNTIME_DIR
// at a temporary folder before a test builds a guard, and forked children inherit that setting.
// The tests cover release at scope end and after SIGKILL, the descriptor flag, the choice of lock
// path, and lock files that cannot be used.
class InstanceGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = m_temp.path();
        if (const char *old = std::getenv("XDG_RUNTIME_DIR"))
            m_oldRuntime = old;
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
        // A name of its own, so a Tavrel running on this machine is not met.
        m_name = "TavrelTest" + std::to_string(getpid());
    }
    void TearDown() override
    {
        if (m_oldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        ::unlink(("/tmp/" + m_name + "-" + std::to_string(getuid()) + ".lock").c_str());
    }

    // alreadyRunning() as a new process sees it: 1 taken, 0 free.
    int seenByAnotherProcess()
    {
        const pid_t child = fork();
        if (child == 0) {
            InstanceGuard guard(m_name);
            // _exit skips gtest's cleanup and the flush of output buffers copied by fork, so the
            // child leaves the parent's test run alone.
            _exit(guard.alreadyRunning() ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal gives -1, which matches neither expected answer.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    test::TempDir m_temp;
    std::string m_dir, m_oldRuntime, m_name;
};

} // namespace

TEST_F(InstanceGuardTest, SecondProcessSeesTheFirstUntilItEnds)
{
    EXPECT_EQ(seenByAnotherProcess(), 0);
    {
        InstanceGuard first(m_name);
        EXPECT_FALSE(first.alreadyRunning());
        EXPECT_EQ(InstanceGuard::lockPath(m_name), m_dir + "/" + m_name + ".lock");
        EXPECT_EQ(seenByAnotherProcess(), 1);
    }
    EXPECT_EQ(seenByAnotherProcess(), 0);
}

TEST_F(InstanceGuardTest, KilledHolderFreesTheGuard)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        InstanceGuard guard(m_name);
        const char ok = guard.alreadyRunning() ? 'n' : 'y';
        (void)!write(ready[1], &ok, 1);
        // Stays alive with the guard held, so only the signal below can end it.
        for (;;)
            pause();
    }
    // With the parent's write end closed, a holder that dies early makes read return 0 instead of
    // blocking for good.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    EXPECT_EQ(ok, 'y');
    EXPECT_TRUE(InstanceGuard(m_name).alreadyRunning());

    kill(holder, SIGKILL);
    int status = 0;
    // kill only sends the signal; waiting ensures the holder is gone, and its descriptors closed,
    // before the next guard tries.
    waitpid(holder, &status, 0);
    InstanceGuard after(m_name);
    EXPECT_FALSE(after.alreadyRunning());
    EXPECT_EQ(seenByAnotherProcess(), 1);
}

TEST_F(InstanceGuardTest, LockDescriptorIsCloseOnExec)
{
    InstanceGuard guard(m_name);
    const std::string lockFile = InstanceGuard::lockPath(m_name);
    int found = 0;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // The error_code form does not throw for an entry that cannot be read; it gives an empty
        // path, which is skipped.
        if (fs::read_symlink(entry.path(), ec) != lockFile)
            continue;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        ++found;
    }
    // Without this count the test would pass even if no descriptor matched the lock path.
    EXPECT_EQ(found, 1);
}

TEST_F(InstanceGuardTest, UnusableRuntimeFolderFallsBackToTmpWithUserId)
{
    for (const char *runtime : {"/nonexistent/run", "relative/run", ""}) {
        SCOPED_TRACE(runtime);
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        EXPECT_EQ(InstanceGuard::lockPath(m_name), "/tmp/" + m_name + "-" + std::to_string(getuid()) + ".lock");
    }
    unsetenv("XDG_RUNTIME_DIR");
    // The path alone proves little, so the guard is also held and seen from a child in the /tmp
    // place.
    InstanceGuard first(m_name);
    EXPECT_FALSE(first.alreadyRunning());
    EXPECT_EQ(seenByAnotherProcess(), 1);
}

TEST_F(InstanceGuardTest, PlantedSymlinkIsNotFollowed)
{
    const std::string victim = m_dir + "/victim";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, InstanceGuard::lockPath(m_name));
    InstanceGuard guard(m_name);
    EXPECT_FALSE(guard.alreadyRunning()); // not in force, not "taken"
    // Opening the link's target for truncation or writing would have changed this text.
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

TEST_F(InstanceGuardTest, LockFileThatCannotBeMadeLeavesTheGuardOff)
{
    // The slash puts the lock file in a folder that does not exist.
    const std::string name = "no-such-folder/" + m_name;
    InstanceGuard first(name);
    // Both live at once, so a guard that is off must not count as taken.
    InstanceGuard second(name);
    EXPECT_FALSE(first.alreadyRunning());
    EXPECT_FALSE(second.alreadyRunning());
}
