// The start-up plan for each kind of command line: the one table both the
// Linux and the Windows programs carry out.
#include "core/startupplan.h"

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

// Each row goes through parseCommandLine() and planStartup(), and then every field of the plan
// that Case lists is compared. The checks are EXPECT, so one wrong field doesn't hide the others
// in that row or the rows after it.
TEST(StartupPlan, EachCommandLineGetsItsWindowAndRules)
{
    // The rows fill this struct by position, and six of its members are bools in a row. A bool
    // added or moved in the middle shifts the meaning of every row and still compiles, so change
    // the rows together with the order here.
    struct Case {
        const char *why;
        std::vector<std::string> args;
        StartWindow window;
        bool singleInstance, keepsPosition, takesInput, keepsAwake, scrollsAtOnce;
        bool endsOnLock;   // closes when the desktop's locker comes up
        ErrorOutlet errors;
    };
    const auto Box = ErrorOutlet::Box;
    const auto Stderr = ErrorOutlet::StandardError;
    const Case cases[] = {
        {"no argument: the dialog", {}, StartWindow::SettingsDialog, true, false, true, false, false, false, Box},
        {"/c: the dialog", {"/c:123"}, StartWindow::SettingsDialog, true, false, true, false, false, false, Box},
        {"/s: a person watches, the desktop stays awake", {"/s"}, StartWindow::FullScreen, true, true, true, true, false, false, Box},
        {"/a runs as /s", {"/a"}, StartWindow::FullScreen, true, true, true, true, false, false, Box},
        {"/s from an idle daemon: nobody watches yet, the user's own lock must still come", {"/s", "--on-idle"},
         StartWindow::FullScreen, true, true, true, false, false, true, Box},
        {"the idle word counts only right after /s", {"/s", "x", "--on-idle"}, StartWindow::FullScreen, true, true,
         true, true, false, false, Box},
        {"/p: inside the host, no input, errors on stderr, position kept", {"/p", "77"}, StartWindow::Preview,
         true, true, false, false, false, false, Stderr},
        {"-root: a daemon's copy, exempt from the instance rule, scrolls at once", {"-root"},
         StartWindow::DaemonWindow, false, true, false, false, true, false, Stderr},
        {"-window-id: the same", {"-window-id", "0x1200003"}, StartWindow::DaemonWindow, false, true, false, false,
         true, false, Stderr},
    };
    for (const Case &c : cases) {
        const StartupPlan plan = planStartup(parseCommandLine(c.args));
        EXPECT_EQ(plan.window, c.window) << c.why;
        EXPECT_EQ(plan.singleInstance, c.singleInstance) << c.why;
        EXPECT_EQ(plan.keepsPosition, c.keepsPosition) << c.why;
        EXPECT_EQ(plan.takesInput, c.takesInput) << c.why;
        EXPECT_EQ(plan.keepsDesktopAwake, c.keepsAwake) << c.why;
        EXPECT_EQ(plan.scrollsAtOnce, c.scrollsAtOnce) << c.why;
        EXPECT_EQ(plan.endsWhenDesktopLocks, c.endsOnLock) << c.why;
        EXPECT_EQ(plan.errors, c.errors) << c.why;
        // An argument list in this table must also produce no start-up error: "/p" with "77" has a
        // usable handle.
        EXPECT_TRUE(plan.startupError.empty()) << c.why;
    }
}

// Covers the number after /p: which texts give a host handle, and the exact message when none can
// be read.
TEST(StartupPlan, APreviewHandleThatIsNoNumberFailsTheStartUp)
{
    // The error text is also the label for a wrong host, so the rows that expect success print no
    // label of their own.
    struct Case {
        std::vector<std::string> args;
        std::optional<std::uint32_t> host;
        const char *error;
    };
    // A leading $ marks hexadecimal: "$10" is 1 * 16 + 0 = 16. "12ab" is refused as a whole, not
    // cut to 12, and a missing handle is reported as an empty text between the quotes.
    const Case cases[] = {
        {{"/p", "1234"}, 1234u, ""},
        {{"/p", "$10"}, 16u, ""},
        {{"/p", "-1"}, 0xFFFFFFFFu, ""},   // the handle's bits, as the host passed them
        {{"/p"}, std::nullopt, "'' is not a valid integer value"},
        {{"/p", "12ab"}, std::nullopt, "'12ab' is not a valid integer value"},
    };
    for (const Case &c : cases) {
        const StartupPlan plan = planStartup(parseCommandLine(c.args));
        // On failure the host must be empty, not 0: std::nullopt doesn't compare equal to an
        // optional that holds a number.
        EXPECT_EQ(plan.previewHost, c.host) << c.error;
        EXPECT_EQ(plan.startupError, c.error);
    }
    // This message is for a text that is a number but names no window, so it is asked for directly
    // and not through a plan.
    EXPECT_EQ(noSuchWindowMessage("99"), "'99' is not a window handle");
}

} // namespace
