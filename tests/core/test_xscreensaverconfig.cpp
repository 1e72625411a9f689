// Registration in ~/.xscreensaver: the file is read back here the way
// xscreensaver reads it, so a wrong escape, a lost continuation or a wrong
// index shows up as a different program list or selection.
#include "core/xscreensaverconfig.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace tavrel;

namespace {

// Shaped like a file written by xscreensaver-settings 6: tab-padded values,
// disabled entries, GL visuals, a named entry, and the list's last entry
// without a continuation.
const std::string Fixture =
    "# XScreenSaver Preferences File\n"
    "# Written by xscreensaver-settings 6.06 for tester on Sat Jan  6 12:00:00 2024.\n"
    "# https://www.jwz.org/xscreensaver/\n"
    "\n"
    "timeout:\t0:10:00\n"
    "cycle:\t\t0:10:00\n"
    "lock:\t\tFalse\n"
    "lockTimeout:\t0:00:00\n"
    "passwdTimeout:\t0:00:30\n"
    "visualID:\tdefault\n"
    "installColormap:    True\n"
    "verbose:\tFalse\n"
    "splash:\t\tTrue\n"
    "splashDuration:\t0:00:05\n"
    "demoCommand:\txscreensaver-settings\n"
    "nice:\t\t10\n"
    "fade:\t\tTrue\n"
    "dpmsEnabled:\tFalse\n"
    "dpmsStandby:\t2:00:00\n"
    "grabDesktopImages:   False\n"
    "imageDirectory:\t/home/tester/Pictures\n"
    "mode:\t\trandom\n"
    "selected:\t12\n"
    "textMode:\tdate\n"
    "textLiteral:\tXScreenSaver\n"
    "textFile:\t\n"
    "textProgram:\tfortune\n"
    "textURL:\thttps://planet.debian.org/rss20.xml\n"
    "dialogTheme:\tdefault\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "  GL: \"Ant Spotlight\"  antspotlight --root\t\t    \\n\\\n"
    "- GL: \t\t\t\tgears --root\t\t\t\t    \\n\\\n"
    "\t\t\t\txanalogtv --root\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n"
    "authWarningSlack:\t20\n";

// The file as xscreensaver takes it in: continuations joined, escapes undone,
// comments dropped; programs split into non-blank entries.
struct Parsed {
    // A key that occurs twice keeps its last value.
    std::map<std::string, std::string> values;
    // In file order, disabled entries included with their leading "-", so a position in this list
    // is the index that "selected" is checked against.
    std::vector<std::string> programs;
};

Parsed readLikeXScreenSaver(const std::string &text)
{
    Parsed parsed;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string next;
        // The next line is read only when this one ends in a backslash. At the end of the file
        // that read fails and the backslash stays in the line, which is how a dangling
        // continuation shows up in a value.
        while (!line.empty() && line.back() == '\\' && std::getline(in, next))
            line = line.substr(0, line.size() - 1) + next;
        std::string value;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // A backslash with nothing after it falls to the else branch and is kept as it is.
            if (line[i] == '\\' && i + 1 < line.size()) {
                const char e = line[++i];
                // Besides n and t, an escaped character stands for itself, so two backslashes give
                // one.
                value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                value += line[i];
            }
        }
        // Tested after the joining, so a comment line that ends in a backslash takes the following
        // line with it.
        if (value.empty() || value[0] == '#' || value[0] == '!')
            continue;
        const auto colon = value.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = value.substr(0, colon);
        std::string rest = value.substr(colon + 1);
        // For a value of nothing but blanks the search returns npos, and erase() then clears the
        // whole string.
        rest.erase(0, rest.find_first_not_of(" \t"));
        parsed.values[key] = rest;
        if (key == "programs") {
            std::istringstream list(rest);
            std::string entry;
            // The breaks found here are the ones the \n escapes produced. Entries are trimmed at
            // both ends only; tabs inside them stay, and the tests compare them.
            while (std::getline(list, entry)) {
                const auto a = entry.find_first_not_of(" \t");
                if (a == std::string::npos)
                    continue;
                const auto b = entry.find_last_not_of(" \t");
                parsed.programs.push_back(entry.substr(a, b - a + 1));
            }
        }
    }
    return parsed;
}

// A missing line break at the very end of the text doesn't show in the result, so tests that care
// about it compare whole strings.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// What /bin/sh makes of the command's first word, the way xscreensaver runs
// a command with quotes in it.
std::string firstShellWord(const std::string &command)
{
    // mkstemp() writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char scriptName[] = "/tmp/tavrel-xss-XXXXXX";
    const int fd = mkstemp(scriptName);
    EXPECT_GE(fd, 0);
    close(fd);
    {
        // The inner block closes the stream, and so flushes the script, before the shell opens it.
        std::ofstream script(scriptName);
        // "set --" makes the command's words the positional parameters without running the
        // command, even if a word starts with a dash. printf adds no line break, so the output is
        // exactly the first word: '/opt/new place/Tavrel.scr' --root gives /opt/new
        // place/Tavrel.scr.
        script << "set -- " << command << "\nprintf '%s' \"$1\"\n";
    }
    std::string out;
    // If the shell can't be started the result stays empty, and the caller's comparison with the
    // path fails.
    if (FILE *p = popen((std::string("/bin/sh ") + scriptName).c_str(), "r")) {
        char buf[512];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    unlink(scriptName);
    return out;
}

// The double quotes belong to the entry: they enclose its display name, as in the fixture's "Ant
// Spotlight".
const std::string OurPrefix = "\"Tavrel Veredidu Scroller\"";

} // namespace

// The result is checked twice: as parsed programs and settings, then line by line, since a change
// in spacing alone could be lost in parsing.
TEST(XScreenSaverConfig, FirstInstallAddsTheEntryAndKeepsEveryOtherLine)
{
    const std::string out = registerDisplayMode(Fixture, "/opt/tavrel/Tavrel.scr");
    const Parsed before = readLikeXScreenSaver(Fixture);
    const Parsed after = readLikeXScreenSaver(out);

    // The fixture has eight programs, so nine are expected. This is an ASSERT because the loop
    // below reads after.programs[i + 1].
    ASSERT_EQ(after.programs.size(), before.programs.size() + 1);
    EXPECT_EQ(after.programs[0], OurPrefix + "  /opt/tavrel/Tavrel.scr --root");
    for (std::size_t i = 0; i < before.programs.size(); ++i)
        EXPECT_EQ(after.programs[i + 1], before.programs[i]);
    EXPECT_EQ(after.values.at("mode"), "one");
    EXPECT_EQ(after.values.at("selected"), "0");

    // Byte for byte: the output is the input with two values changed and one
    // line added.
    std::vector<std::string> expected = linesOf(Fixture);
    // Only the value changes in these two lines; the tabs after the key must survive.
    for (auto &line : expected) {
        if (line == "mode:\t\trandom")
            line = "mode:\t\tone";
        if (line == "selected:\t12")
            line = "selected:\t0";
    }
    std::vector<std::string> got = linesOf(out);
    ASSERT_EQ(got.size(), expected.size() + 1);
    // Finds the first line with our name. With the count already checked and this line erased, any
    // other difference is left for the final comparison to show.
    const auto added = std::find_if(got.begin(), got.end(),
                                    [](const std::string &l) { return l.find("Tavrel Veredidu") != std::string::npos; });
    // Erasing end() would be undefined, so the test stops here if our line is absent.
    ASSERT_NE(added, got.end());
    got.erase(added);
    EXPECT_EQ(got, expected);
}

// The new path has a space, so the entry must also change from a bare path to a single-quoted one.
TEST(XScreenSaverConfig, SecondInstallUpdatesTheEntryInPlace)
{
    const std::string once = registerDisplayMode(Fixture, "/opt/old/Tavrel.scr");
    const std::string twice = registerDisplayMode(once, "/opt/new place/Tavrel.scr");
    const Parsed parsed = readLikeXScreenSaver(twice);
    EXPECT_EQ(parsed.programs.size(), readLikeXScreenSaver(Fixture).programs.size() + 1);
    EXPECT_EQ(parsed.programs[0], OurPrefix + "  '/opt/new place/Tavrel.scr' --root");
    EXPECT_EQ(parsed.values.at("selected"), "0");
    // The old line is replaced, not joined by a second one.
    EXPECT_EQ(linesOf(twice).size(), linesOf(once).size());
    // Same path again: nothing changes at all.
    EXPECT_EQ(registerDisplayMode(twice, "/opt/new place/Tavrel.scr"), twice);
}

// Our entry goes in before noseguy, after maze (0), superquadrics (1) and attraction (2). It must
// stay at index 3, and "selected" must follow it there instead of being set to 0.
TEST(XScreenSaverConfig, DisabledEntryFurtherDownIsEnabledAndSelected)
{
    std::string config = Fixture;
    const std::string at = "-\t\t\t\tnoseguy --root";
    // The search text begins at the start of noseguy's line, so the insertion forms a line of its
    // own. The entry is disabled and has a visual, and both marks must be gone afterwards.
    config.insert(config.find(at),
                  "- GL: \"Tavrel Veredidu Scroller\"  /old/Tavrel.scr --root\t\\n\\\n");
    const Parsed parsed = readLikeXScreenSaver(registerDisplayMode(config, "/opt/tavrel/Tavrel.scr"));
    ASSERT_GT(parsed.programs.size(), 3u);
    EXPECT_EQ(parsed.programs[3], OurPrefix + "  /opt/tavrel/Tavrel.scr --root");
    EXPECT_EQ(parsed.programs[4], "-\t\t\t\tnoseguy --root");
    EXPECT_EQ(parsed.values.at("selected"), "3");
    // Compared with the config that already held our entry: enabling it must not add another.
    EXPECT_EQ(parsed.programs.size(), readLikeXScreenSaver(config).programs.size());
}

TEST(XScreenSaverConfig, MissingSettingsAreAdded)
{
    // programsAfterOurs lists the entries expected behind ours, in order; ours is always expected
    // first.
    struct Case {
        const char *fault;
        std::string config;
        std::vector<std::string> programsAfterOurs;
    };
    // In the rows ending in a backslash, text simply appended would be read as part of the last
    // line, and the new settings would be lost.
    const Case cases[] = {
        {"empty file gives a minimal valid file", "", {}},
        {"blank file gives a minimal valid file", "\n \n", {}},
        {"no programs key, last line without newline", "timeout:\t0:05:00", {}},
        {"value starting on the key's line", "programs: maze --root \\n\\\n  qix --root\n",
         {"maze --root", "qix --root"}},
        {"single-line value", "programs:\tmaze --root\nlock:\tFalse\n", {"maze --root"}},
        {"empty value", "programs:\nlock:\tFalse\n", {}},
        {"last line continued", "timeout:\t0:10:00\ntextProgram:\tfortune \\\n", {}},
        {"last line continued, no newline", "timeout:\t0:10:00\ntextProgram:\tfortune \\", {}},
        {"last line continued with CRLF", "textProgram:\tfortune \\\r\n", {}},
        {"a lone backslash", "\\", {}},
        {"a lone backslash line", "\\\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string out = registerDisplayMode(c.config, "/opt/tavrel/Tavrel.scr");
        const Parsed parsed = readLikeXScreenSaver(out);
        // The loop below indexes by this count, so a mismatch ends the test and prints the whole
        // output.
        ASSERT_EQ(parsed.programs.size(), c.programsAfterOurs.size() + 1) << out;
        EXPECT_EQ(parsed.programs[0], OurPrefix + "  /opt/tavrel/Tavrel.scr --root");
        for (std::size_t i = 0; i < c.programsAfterOurs.size(); ++i)
            EXPECT_EQ(parsed.programs[i + 1], c.programsAfterOurs[i]);
        EXPECT_EQ(parsed.values.at("mode"), "one");
        EXPECT_EQ(parsed.values.at("selected"), "0");
        // Every other setting reads as before (a backslash that only continued
        // the last line into the end of the file aside), its lines kept byte
        // for byte at the start of the file.
        auto settled = [](std::map<std::string, std::string> values) {
            // These three are the keys that registration sets, so they are left out of the
            // comparison.
            for (const char *ours : {"programs", "mode", "selected"})
                values.erase(ours);
            for (auto &[key, value] : values) {
                // Applied to both sides: "fortune \" at the end of the input and "fortune " once
                // lines follow it both become "fortune".
                while (!value.empty() && (value.back() == '\\' || value.back() == ' '))
                    value.pop_back();
            }
            return values;
        };
        EXPECT_EQ(settled(parsed.values), settled(readLikeXScreenSaver(c.config).values));
        // The byte check needs a file that is only appended to. With a programs key the list is
        // edited inside the file, and a blank file has no settings to keep.
        if (c.config.find("programs") == std::string::npos
            && c.config.find_first_not_of(" \n") != std::string::npos) {
            EXPECT_EQ(out.substr(0, c.config.size()), c.config);
        }
        // Registering again changes nothing.
        EXPECT_EQ(registerDisplayMode(out, "/opt/tavrel/Tavrel.scr"), out);
    }
}

// Two layers are undone in turn: readLikeXScreenSaver() removes the file's escapes, then
// firstShellWord() lets a real shell remove the quoting. A path survives only if both were applied
// in the matching order.
TEST(XScreenSaverConfig, AwkwardPathsReachTheShellUnchanged)
{
    // These are C++ literals: the seventh path holds a backslash followed by the letter n, which
    // must not turn into a line break, while the last holds a real tab. The apostrophe is the one
    // character that can't stand inside single quotes.
    const std::string paths[] = {
        "/home/a b/Tavrel.scr",     "/home/o'brien/Tavrel.scr", "/home/x/back\\slash/Tavrel.scr",
        "/home/x/$HOME/`id`/T.scr", "/home/x/a;b&c|d\"e/T.scr", "/home/jürgen/Tavrel.scr",
        "/home/x/\\n/Tavrel.scr",   "/home/x/%s*?[a]/T.scr",   "/home/x/tab\there/T.scr",
    };
    for (const auto &path : paths) {
        SCOPED_TRACE(path);
        const Parsed parsed = readLikeXScreenSaver(registerDisplayMode(Fixture, path));
        const std::string entry = parsed.programs.at(0);
        // rfind() with position 0 can match only at the start. It must hold before the prefix is
        // cut off by length.
        ASSERT_EQ(entry.rfind(OurPrefix, 0), 0u) << entry;
        // The blanks between name and command remain at the front; the shell skips them when it
        // splits words.
        const std::string command = entry.substr(OurPrefix.size());
        // Seven is the length of " --root" with its space.
        EXPECT_EQ(command.substr(command.size() - 7), " --root");
        EXPECT_EQ(firstShellWord(command), path);
    }
}

// A line break separates entries in the program list, so such a path would be read as two
// programs. Registration must throw instead of returning a changed file.
TEST(XScreenSaverConfig, LineBreakInThePathIsRefused)
{
    EXPECT_THROW(registerDisplayMode(Fixture, "/home/x/new\nline/Tavrel.scr"), Error);
}
