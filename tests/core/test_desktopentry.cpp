// The launcher's text: awkward executable paths must come back unchanged from
// the Exec key, and the keys the desktop reads must be there.
#include "core/desktopentry.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tavrel;

namespace {

// Returns the text after "key=" on the first line that begins with it, whatever group the line is
// in. The '=' is part of the match, so a longer key with the same beginning is not taken.
std::string keyValue(const std::string &text, const std::string &key)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    // A marker instead of an empty string keeps an absent key apart from an empty value, and names
    // the key when a comparison fails.
    return "<missing " + key + ">";
}

// The string-value escapes alone (Path and Icon carry no Exec quoting).
std::string unescapeString(const std::string &v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Each escape is consumed as a pair in one pass, so an escaped backslash followed by s
        // gives a backslash and an s, not a blank. A backslash at the very end has no partner and
        // is kept as it is.
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char e = v[++i];
            out += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        } else {
            out += v[i];
        }
    }
    return out;
}

struct PathCase {
    const char *fault;
    std::string path;
};

const PathCase AwkwardPaths[] = {
    {"plain path is left unquoted", "/opt/tavrel/Tavrel.scr"},
    {"blank splits the argument", "/home/a b/My Savers/Tavrel.scr"},
    {"double quote ends the quoting", "/home/x/\"quoted\"/Tavrel.scr"},
    {"single quote is reserved", "/home/o'brien/Tavrel.scr"},
    {"backslash is escaped twice", "/home/x/back\\slash/Tavrel.scr"},
    {"trailing backslash before closing quote", "/home/x/dir\\"},
    {"dollar would expand", "/home/x/$HOME/Tavrel.scr"},
    {"percent is a field code", "/home/x/100%/Tavrel%f.scr"},
    {"double percent", "/home/x/%%/Tavrel.scr"},
    {"backquote would run a command", "/home/x/`id`/Tavrel.scr"},
    {"shell operators", "/home/x/a&b;c|d<e>f(g)h*i?j#k~l/Tavrel.scr"},
    {"tab and newline", "/home/x/tab\there/new\nline/Tavrel.scr"},
    {"non-ASCII UTF-8", "/home/jürgen/Творы/タブ/Tavrel.scr"},
    {"escape letters after backslash", "/home/x/\\s\\n\\t/Tavrel.scr"},
};

} // namespace

// Writes the launcher, reads Exec back with parseExec and compares the whole argument list with
// launcherCommand, so both the quoting and the string escapes have to be undone exactly.
TEST(DesktopEntry, AwkwardPathsRoundTripThroughExec)
{
    for (const auto &c : AwkwardPaths) {
        SCOPED_TRACE(c.fault);
        const std::string text = launcherText(c.path);
        const std::string exec = keyValue(text, "Exec");
        EXPECT_EQ(parseExec(exec), launcherCommand(c.path)) << exec;
        // The program, the first argument, must hold no percent sign even after parsing. For a
        // path such as the one with 100% in it, launcherCommand therefore cannot begin with the
        // path itself.
        EXPECT_EQ(parseExec(exec).front().find('%'), std::string::npos) << exec;
        // Every key stays on its own line.
        EXPECT_EQ(exec.find('\n'), std::string::npos);
    }
}

TEST(DesktopEntry, PathAndIconNameTheExecutablesFolder)
{
    for (const auto &c : AwkwardPaths) {
        SCOPED_TRACE(c.fault);
        const std::string text = launcherText(c.path);
        // The folder keeps its final slash: /opt/tavrel/Tavrel.scr gives /opt/tavrel/. Percent
        // signs must come back single here, as these keys are not Exec lines.
        const std::string folder = c.path.substr(0, c.path.rfind('/') + 1);
        EXPECT_EQ(unescapeString(keyValue(text, "Path")), folder);
        EXPECT_EQ(unescapeString(keyValue(text, "Icon")), folder + "tavrel.png");
    }
}

// Two layers are checked, quoting first and string escapes second. One backslash becomes two in
// quoteExecArgument and four after escapeStringValue; swapping the layers or dropping one would
// break reading back.
TEST(DesktopEntry, QuotingFollowsTheExecRules)
{
    struct Case {
        const char *fault;
        std::string arg, quoted;
    };
    const Case cases[] = {
        {"plain argument needs no quotes", "/usr/bin/x", "/usr/bin/x"},
        {"empty argument is kept as a pair of quotes", "", "\"\""},
        {"blank puts the argument in quotes", "a b", "\"a b\""},
        {"quote, backquote, dollar and backslash get a backslash", "\"`$\\", "\"\\\"\\`\\$\\\\\""},
        {"single quote needs quotes but no backslash", "o'k", "\"o'k\""},
        {"percent is doubled even unquoted", "50%", "50%%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(quoteExecArgument(c.arg), c.quoted);
    }
    // The string-value rule doubles the backslashes once more.
    EXPECT_EQ(escapeStringValue(quoteExecArgument("a\\b")), "\"a\\\\\\\\b\"");
}

TEST(DesktopEntry, LauncherHoldsTheShortcutFields)
{
    const std::string text = launcherText("/opt/tavrel/Tavrel.scr");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(keyValue(text, "Type"), "Application");
    EXPECT_EQ(keyValue(text, "Name"), "Run Tavrel Veredidu");
    EXPECT_EQ(keyValue(text, "Exec"), "/opt/tavrel/Tavrel.scr /s");
    EXPECT_EQ(keyValue(text, "Path"), "/opt/tavrel/");
    EXPECT_EQ(keyValue(text, "Icon"), "/opt/tavrel/tavrel.png");
    EXPECT_EQ(keyValue(text, "Terminal"), "false");
}

TEST(DesktopEntry, ParseExecSplitsLikeALauncher)
{
    // Runs of blanks separate arguments without making empty ones, a doubled percent becomes one,
    // and a field code such as %f is left in place.
    EXPECT_EQ(parseExec("  a   \"b c\"  d%%e %f "), (std::vector<std::string>{"a", "b c", "d%e", "%f"}));
    // A pair of quotes is an argument of its own, while an empty line gives no arguments at all.
    EXPECT_EQ(parseExec("x \"\""), (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(parseExec(""), std::vector<std::string>{});
}

TEST(DesktopEntry, PathThatIsNotUtf8GetsNoLauncher)
{
    // In order: a lead byte without its continuation bytes, an overlong form of the slash, an
    // encoded surrogate, and a four-byte sequence cut after two. A hex escape runs on over any hex
    // digits that follow, so the character after each must not be one.
    const std::string bad[] = {"/home/x/caf\xe9/Tavrel.scr", "/home/\xc0\xafx/Tavrel.scr",
                               "/home/\xed\xa0\x80/Tavrel.scr", "/home/x\xf0\x9f/Tavrel.scr"};
    for (const auto &path : bad) {
        EXPECT_FALSE(isValidUtf8(path));
        try {
            launcherText(path);
            // Reached only when launcherText returns normally; without it a path wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(std::string(e.what()), "The path " + path
                          + " is not valid UTF-8 text, which a desktop launcher must be; no launcher was written");
        }
    }
    EXPECT_TRUE(isValidUtf8("/home/j\xc3\xbcrgen/\xf0\x9f\x98\x80/Tavrel.scr"));
}
