// The web-page handler test over stand-ins for xdg-mime: an answer, no
// answer, a failure, no xdg-mime at all, and one that never ends.
#include "platform/urlhandler.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tavrel;
namespace fs = std::filesystem;

TEST(UrlHandler, HtmlHandlerFollowsXdgMimesAnswer)
{
    const test::TempDir temp;
    const std::string dir = temp.path();
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    struct Case {
        const char *fault;
        const char *script; // nullptr: no xdg-mime at all
        bool expected;
    };
    const Case cases[] = {
        {"a default browser", "echo firefox-esr.desktop", true},
        {"arguments are passed as a list",
         "[ \"$1\" = query ] && [ \"$2\" = default ] && [ \"$3\" = text/html ] && [ $# = 3 ] && echo b.desktop", true},
        {"empty answer", "exit 0", false},
        {"blank answer", "echo '  '", false},
        {"answer with a failure status", "echo x.desktop; exit 4", false},
        {"xdg-mime missing", nullptr, false},
        {"xdg-mime that hangs is cut off", "exec sleep 30", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string bin = dir + "/bin-" + std::to_string(&c - cases);
        fs::create_directories(bin);
        if (c.script) {
            std::ofstream(bin + "/xdg-mime") << "#!/bin/sh\n" << c.script << "\n";
            fs::permissions(bin + "/xdg-mime", fs::perms::owner_all);
        }
        setenv("PATH", (bin + ":/nonexistent").c_str(), 1);
        // sleep must still be found by the hanging stand-in.
        if (c.script && std::string(c.script).find("sleep") != std::string::npos)
            setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        EXPECT_EQ(hasHtmlHandler(), c.expected);
    }
    setenv("PATH", oldPath.c_str(), 1);
}
