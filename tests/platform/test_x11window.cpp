// Questions about foreign windows, asked of a real X server that the test
// starts itself.
#include "platform/x11window.h"

#include "platform/process.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrel;

namespace {

// An Xvfb of its own, on a display number it chooses itself.
class XvfbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string xvfb = findInPath("Xvfb");
        if (xvfb.empty()) {
            s_skipReason = "Xvfb is not installed";
            return;
        }
        // The server picks a free display itself and writes its number to the
        // pipe once it accepts connections: no race with other servers.
        int fds[2];
        if (pipe(fds) != 0) {
            s_skipReason = "no pipe";
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: without it the server resets when its last client leaves and
            // refuses connections for a moment.
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        // Bounded: the read ends when the server writes its number or dies.
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) {
            s_pid = pid;
            s_display = ":" + number;
        } else if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (s_pid <= 0)
            s_skipReason = "Xvfb did not start";
    }
    static void TearDownTestSuite()
    {
        if (s_pid > 0) {
            kill(s_pid, SIGTERM);
            waitpid(s_pid, nullptr, 0);
        }
    }
    void SetUp() override
    {
        if (s_pid <= 0)
            GTEST_SKIP() << s_skipReason;
        setenv("DISPLAY", s_display.c_str(), 1);
    }

    static inline pid_t s_pid = -1;
    static inline std::string s_display, s_skipReason;
};

} // namespace

TEST_F(XvfbTest, RootWindowHasTheScreensSize)
{
    const std::uint32_t root = x11RootWindow();
    ASSERT_NE(root, 0u);
    const auto size = x11WindowSize(root);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 480);
    EXPECT_TRUE(x11WindowAlive(root));
}

TEST_F(XvfbTest, WindowIsMeasuredUntilItIsDestroyed)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 20, 152, 112, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, window, 8, 8);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // sync

    const auto size = x11WindowSize(window);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 152);
    EXPECT_EQ(size->height, 112);
    EXPECT_TRUE(x11WindowAlive(window));
    // A pixmap is a drawable but no window.
    EXPECT_FALSE(x11WindowSize(pixmap).has_value());
    EXPECT_FALSE(x11WindowAlive(pixmap));

    xcb_destroy_window(c, window);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    EXPECT_FALSE(x11WindowSize(window).has_value());
    EXPECT_FALSE(x11WindowAlive(window));
    xcb_disconnect(c);
}

TEST_F(XvfbTest, IdsThatNameNoWindowGiveNothing)
{
    for (std::uint32_t id : {0u, 1u, 0x1fffffu, 0xffffffffu}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(x11WindowSize(id).has_value());
        EXPECT_FALSE(x11WindowAlive(id));
    }
}

TEST_F(XvfbTest, NoDisplayGivesNothing)
{
    for (const char *display : std::initializer_list<const char *>{":89.7", "", nullptr}) {
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        EXPECT_EQ(x11RootWindow(), 0u);
        EXPECT_FALSE(x11WindowSize(1).has_value());
        EXPECT_FALSE(x11WindowAlive(1));
    }
}
