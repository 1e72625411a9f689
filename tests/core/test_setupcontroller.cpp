// The settings dialog's behaviour, the same for both front ends: event
// sequences run against the controller with a fake view and fake desktop
// services, and what the view and the desktop were told. The settings file is
// real, in a temporary folder.
#include "core/errors.h"
#include "core/saverinstall.h"
#include "core/settings.h"
#include "core/setupcontroller.h"
#include "core/uitexts.h"

#include "support/settingsfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace tavrel;
using tavrel::test::TempDir;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

namespace {

// Replays scripted user actions on the dialog's controller and checks the exact order of its
// effects. A table row supplies the desktop's state, the starting file, the events and the
// expected results; send turns event words into controller calls, and the controller calls back
// into Fake, which answers from the Desktop and appends to one log. View and service calls share
// that log, so their order relative to each other is checked too. Saves go to a real file, which
// is compared byte for byte at the end. A separate test covers the hand cursor.
const char *const DesignFile = tavrel::test::ShippedSettings;

// The desktop as a row sets it up.
struct Desktop {
    // Given to the controller by the test body, not through the fake. With it, OK saves and then
    // applies the settings to the saver before closing; without it, OK saves and closes even when
    // the delay is abc.
    bool overSaver = false;
    // Answers webPagesOpen(). When false, the links are shown plain and clicking them opens
    // nothing.
    bool linksLive = true;
    bool unwritableFolder = false;   // the settings folder lies beneath a plain file
    // Over the saver: the saver's pass reads the file as the saver does (a bad
    // number throws), or fails and reports it itself.
    bool saverReportsItself = false;
    // Whether isFile() finds Tavrel.scr in the program folder. When false, the install label shows
    // an information box and no install is attempted.
    bool scrPresent = true;
    // What an install that is not refused returns. Installed shows nothing further, while NoDaemon
    // and NoIdleProtocol lead to an information box with their own message.
    InstallOutcome installOutcome = InstallOutcome::Installed;
    bool installRefused = false;   // the desktop refuses the registration
    // The format, the program's path and the desktop folder. The working folder is taken from the
    // program's path, so /opt/t/Tavrel.scr gives /opt/t/. An empty desktop folder means it is
    // unknown, and the error then has just the shortcut's file name to report.
    ShortcutFacts shortcut{ShortcutFormat::DesktopEntry, "/opt/t/Tavrel.scr", "/home/u/Desktop"};
    bool shortcutRefused = false;
    // In seconds, and shown in minutes: 300 reads as 5 minutes. Zero is a real answer, that the
    // desktop never blanks the screen, and differs from no value, where no text about the desktop
    // is logged.
    std::optional<int> desktopDelay;   // the desktop's own blanking delay
    // In seconds. When set, the idle field shows and changes this value instead of the file's key:
    // 420 appears as 7, and typing 3 sets 180 while the saved file gets no idle delay line.
    std::optional<int> systemIdle;     // the system keeps the idle time (Windows)
};

// Records every call of the view and of the services, in order, one line each.
class Fake final : public SetupView, public SetupServices {
public:
    // Both arguments are kept by reference, so they must outlive the fake, and a change made to
    // the desktop later shows in the answers that follow.
    Fake(const Desktop &desktop, const TempDir &dir) : m_desktop(desktop), m_dir(dir) {}
    std::vector<std::string> log;

    // SetupView
    void showValues(const DialogSettings &v) override
    {
        // One digit for each box in the order topic, resume, fixed, latin, english, so 01000 means
        // that resume alone is ticked.
        std::string boxes;
        for (const bool b : {v.topic, v.resume, v.fixed, v.latin, v.english})
            boxes += b ? '1' : '0';
        // Gives lines such as "values 50|1|01000|10": speed, pixels, boxes and idle minutes. An
        // empty field leaves nothing between its bars, as in "values 20||00000|10".
        log.push_back("values " + v.speed + "|" + v.pixels + "|" + boxes + "|" + v.idleMinutes);
    }
    void showDesktopDelay(const std::string &text) override
    {
        // An empty text is not logged, so rows without a desktop delay need no line for it.
        if (!text.empty())
            log.push_back("desktop: " + text);
    }
    void showLinksLive(bool live) override { log.push_back(live ? "links live" : "links plain"); }
    void markShortcutClicked() override { log.push_back("shortcut marked"); }
    void showInformation(const std::string &text) override { log.push_back("information: " + text); }
    void showError(const std::string &message) override { log.push_back("error: " + message); }
    void close() override { log.push_back("close"); }

    // SetupServices
    std::string settingsFolder() override { return m_desktop.unwritableFolder ? m_dir.file("file/") : m_dir.dir(); }
    std::string programFolder() override { return m_dir.dir(); }
    bool webPagesOpen() override { return m_desktop.linksLive; }
    void openUrl(const std::string &url) override { log.push_back("open " + url); }
    bool isFile(const std::string &path) override
    {
        // True for one exact path, so a controller that looked for the program anywhere else would
        // be told it is missing.
        return m_desktop.scrPresent && path == m_dir.file("Tavrel.scr");
    }
    InstallOutcome installScreenSaver(const std::string &scrPath) override
    {
        // The temporary folder is cut off the front because its name is not known to the table;
        // the rows see "install Tavrel.scr". The path must therefore begin with that folder. The
        // line is logged before a refusal is thrown, so the refused row shows the attempt and then
        // the error.
        log.push_back("install " + scrPath.substr(m_dir.dir().size()));
        if (m_desktop.installRefused)
            throw WriteError("HKEY_CURRENT_USER\\Control Panel\\Desktop");
        return m_desktop.installOutcome;
    }
    ShortcutFacts shortcutFacts() override { return m_desktop.shortcut; }
    void writeShortcut(const ShortcutPlan &p) override
    {
        // Thrown before anything is logged, so a refused shortcut leaves no write line, and the
        // error text carries the full path from the plan.
        if (m_desktop.shortcutRefused)
            throw WriteError(p.path);
        log.push_back("write " + p.path + " | " + p.target + " " + p.arguments + " | in " + p.workingFolder +
                      " | icon " + p.iconPath + "," + std::to_string(p.iconIndex));
    }
    bool applyToSaver() override
    {
        // Logged ahead of either kind of failure, so the rows can tell a pass that failed from one
        // that was not started.
        log.push_back("apply");
        // False means that the saver has already told the user. The controller must then keep the
        // dialog open and show no error of its own.
        if (m_desktop.saverReportsItself)
            return false;
        // A fresh struct is filled and dropped, since the read matters here for its conversion
        // errors. With speed=abc it throws, the exception passes through to the controller, and
        // the log gets "error: 'abc' is not a valid integer value". The file has been saved by
        // then, which is why abc can be read back from it.
        SaverSettings saver;
        readSaverSettings(settingsFolder(), saver);
        return true;
    }

    std::optional<int> systemIdleDelay() override { return m_desktop.systemIdle; }
    // Logged in seconds, as the controller passes it: 3 typed minutes arrive as 180.
    void setSystemIdleDelay(int seconds) override { log.push_back("system idle " + std::to_string(seconds)); }
    std::optional<int> desktopBlankDelay() override { return m_desktop.desktopDelay; }

private:
    const Desktop &m_desktop;
    const TempDir &m_dir;
};

// One event: a word, then an argument for some.
//   open | activate | activate-after-report | activate-from-other-program
//   Edit1=TEXT | Edit2=TEXT | Edit3=TEXT | +box | -box (topic resume fixed latin english)
//   ok | cancel | web | mail | shortcut | install
void send(SetupController &c, const std::string &event)
{
    static const std::pair<const char *, SetupField> boxes[] = {
        {"topic", SetupField::topic}, {"resume", SetupField::resume}, {"fixed", SetupField::fixed},
        {"latin", SetupField::latin}, {"english", SetupField::english}};
    // Plain words are matched whole, Edit events by their prefix. That prefix is six characters
    // long, so substr(6) is the typed text with its blanks: "Edit2= -3 " passes " -3 " to the
    // controller. The three activations differ in their effect: one from the program reloads the
    // file, the other two keep what was typed.
    if (event == "open")
        c.opened();
    else if (event == "activate")
        c.activated(ActivationFrom::Program);
    else if (event == "activate-after-report")
        c.activated(ActivationFrom::ErrorReport);
    else if (event == "activate-from-other-program")
        c.activated(ActivationFrom::OtherProgram);
    else if (event.rfind("Edit1=", 0) == 0)
        c.textChanged(SetupField::Edit1, event.substr(6));
    else if (event.rfind("Edit2=", 0) == 0)
        c.textChanged(SetupField::Edit2, event.substr(6));
    else if (event.rfind("Edit3=", 0) == 0)
        c.textChanged(SetupField::Edit3, event.substr(6));
    else if (event == "ok")
        c.okPressed();
    else if (event == "cancel")
        c.cancelPressed();
    else if (event == "web")
        c.labelClicked(SetupLabel::WebLink);
    else if (event == "mail")
        c.labelClicked(SetupLabel::MailLink);
    else if (event == "shortcut")
        c.labelClicked(SetupLabel::Shortcut);
    else if (event == "install")
        c.labelClicked(SetupLabel::Install);
    else {
        // What is left is a sign and a box name, such as +topic or -resume. The name is compared
        // without its first character, and the sign then gives the new state of the box.
        for (const auto &[name, field] : boxes) {
            if (event.substr(1) == name && (event[0] == '+' || event[0] == '-')) {
                c.boxChanged(field, event[0] == '+');
                return;
            }
        }
        // FAIL returns from this function alone, which is why it must return void. The row is
        // marked as failed, but the caller still sends the events that follow.
        FAIL() << "unknown event " << event;
    }
}

// One scenario from start to finish. The name describes the expected behaviour, and it also
// becomes the test's name and the text printed on failure.
struct Row {
    const char *name;
    Desktop desktop;
    // Written as tavrelsvr.ini before the controller exists. No value means that no file is made,
    // which differs from an empty file: without a file, an activation keeps what the controls
    // show.
    std::optional<std::string> fileBefore;   // the settings file; none: absent
    std::vector<std::string> events;
    std::vector<std::string> shown;          // the log; "{dir}" stands for the temporary folder
    // The exact bytes expected, including the order of the keys and the lines that are not
    // settings. No value asserts that no settings file was created.
    std::optional<std::string> fileAfter;    // none: absent
};

Desktop overSaver()
{
    Desktop d;
    d.overSaver = true;
    return d;
}
// Lets a row state just the fields in which its desktop differs from the defaults, inside the
// table's initializer. The change works on a local copy, so rows cannot affect one another.
template <class F> Desktop with(F change)
{
    Desktop d;
    change(d);
    return d;
}

// What opening the dialog logs on a default desktop. These are the design values, not the file's:
// a row whose file has speed=20 still shows 50 here and 20 at its first activation. The array must
// stay above Rows, whose initializer reads it through opened().
const std::string Opened[] = {"links live", "values 50|1|01000|10"};

// Puts the two opening lines in front of a row's own. A row whose links are plain cannot use it
// and spells out its whole log.
std::vector<std::string> opened(std::vector<std::string> rest)
{
    std::vector<std::string> all(std::begin(Opened), std::end(Opened));
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// The idle rows carry the arithmetic. Minutes are saved as seconds, 15 as 900, and 0 is raised to
// one minute, saved as 60. Seconds are shown rounded up, so 90 appears as 2, yet an untouched
// field leaves 90 in the file. Against a desktop delay of 300 seconds, 4 minutes closes without a
// word while 5 minutes is warned about, so an equal time counts as too late. The key is added to
// the file once the field has been edited.
const Row Rows[] = {
    // --- Saving and closing
    {"OK over a missing file writes the design values and closes", {}, std::nullopt,
     {"open", "activate", "ok"}, opened({"values 50|1|01000|10", "close"}), DesignFile},
    {"Cancel writes nothing and closes", {}, std::nullopt, {"open", "Edit1=7", "cancel"}, opened({"close"}),
     std::nullopt},
    {"the controls are saved exactly as typed, other lines kept", {}, "[other]\nkeep=me\n",
     {"open", "Edit1=abc", "Edit2= -3 ", "+topic", "-resume", "+english", "ok"}, opened({"close"}),
     "[other]\nkeep=me\n[settings]\nspeed=abc\npixels= -3 \ntopic jump=1\nresume=0\nfixed size=0\nLatin=0\n"
     "English=1\n"},
    {"a refused write is reported, nothing is applied and the dialog stays open",
     with([](Desktop &d) { d.overSaver = true; d.unwritableFolder = true; }), std::nullopt, {"open", "ok"},
     opened({"error: Unable to write to {dir}file/tavrelsvr.INI"}), std::nullopt},

    // --- A delay that is not a number
    {"over the saver a delay that is not a number is reported and the dialog stays open with the text",
     overSaver(), DesignFile, {"open", "activate", "Edit1=abc", "ok", "activate-after-report", "Edit1=10", "ok"},
     opened({"values 50|1|01000|10", "apply", "error: 'abc' is not a valid integer value", "apply", "close"}),
     "[settings]\nspeed=10\npixels=1\ntopic jump=0\nresume=1\nfixed size=0\nLatin=0\nEnglish=0\n"},
    {"a pass the saver failed and reported itself keeps the dialog open without a second report",
     with([](Desktop &d) { d.overSaver = true; d.saverReportsItself = true; }), std::nullopt, {"open", "ok"},
     opened({"apply"}), DesignFile},
    {"in a configure mode a delay that is not a number is saved unchecked and the dialog closes", {},
     std::nullopt, {"open", "Edit1=abc", "ok"}, opened({"close"}),
     "[settings]\nspeed=abc\npixels=1\ntopic jump=0\nresume=1\nfixed size=0\nLatin=0\nEnglish=0\n"},

    // --- Reloading
    {"every activation from the program replaces typed text with the file's", {}, "[settings]\nspeed=20\n",
     {"open", "activate", "Edit1=99", "activate", "ok"},
     opened({"values 20||00000|10", "values 20||00000|10", "close"}), "[settings]\nspeed=20\npixels=\ntopic jump=0\n"
     "resume=0\nfixed size=0\nLatin=0\nEnglish=0\n"},
    {"the error report's box closing keeps typed text", {}, "[settings]\nspeed=20\n",
     {"open", "activate", "Edit1=99", "activate-after-report", "ok"}, opened({"values 20||00000|10", "close"}),
     "[settings]\nspeed=99\npixels=\ntopic jump=0\nresume=0\nfixed size=0\nLatin=0\nEnglish=0\n"},
    {"coming back from another program keeps typed text", {}, "[settings]\nspeed=20\n",
     {"open", "activate", "Edit1=99", "activate-from-other-program", "ok"}, opened({"values 20||00000|10", "close"}),
     "[settings]\nspeed=99\npixels=\ntopic jump=0\nresume=0\nfixed size=0\nLatin=0\nEnglish=0\n"},
    {"the information box closing reloads", with([](Desktop &d) { d.scrPresent = false; }),
     "[settings]\nspeed=20\n", {"open", "activate", "Edit1=99", "install", "activate"},
     opened({"values 20||00000|10", std::string("information: ") + uitext::ScrNotFound, "values 20||00000|10"}),
     "[settings]\nspeed=20\n"},
    {"without a file an activation keeps what the controls show", {}, std::nullopt,
     {"open", "Edit1=99", "-resume", "activate"}, opened({"values 99|1|00000|10"}), std::nullopt},
    {"a file too large to read is reported and the controls keep their text", {},
     "[settings]\nspeed=20\n" + std::string(1024 * 1024, ';'), {"open", "activate"}, opened({"error: FILE TOO LARGE"}),
     "[settings]\nspeed=20\n" + std::string(1024 * 1024, ';')},

    // --- The idle time after which the saver starts by itself
    {"minutes typed are saved as seconds; below a minute is a minute", {}, "[settings]\nidle delay=600\n",
     {"open", "activate", "Edit3=15", "ok", "activate", "Edit3=0", "ok"},
     opened({"values ||00000|10", "close", "values ||00000|15", "close"}),
     "[settings]\nidle delay=60\nspeed=\npixels=\ntopic jump=0\nresume=0\nfixed size=0\nLatin=0\nEnglish=0\n"},
    {"an idle time that is not a number is reported and nothing is saved", {}, std::nullopt,
     {"open", "Edit3=soon", "ok", "activate-after-report", "Edit3=20", "ok"},
     opened({"error: 'soon' is not a valid integer value", "close"}),
     "[settings]\nspeed=50\npixels=1\ntopic jump=0\nresume=1\nfixed size=0\nLatin=0\nEnglish=0\n"
     "idle delay=1200\n"},
    {"an untouched field keeps the file's seconds and writes no key", {}, "[settings]\nidle delay=90\n",
     {"open", "activate", "ok"}, opened({"values ||00000|2", "close"}),
     "[settings]\nidle delay=90\nspeed=\npixels=\ntopic jump=0\nresume=0\nfixed size=0\nLatin=0\nEnglish=0\n"},
    {"a bad idle time in the file is reported once, with the default shown", {}, "[settings]\nidle delay=5 min\n",
     {"open", "activate", "activate-after-report", "activate"},
     opened({"values ||00000|10", "error: '5 min' is not a valid integer value", "values ||00000|10"}),
     "[settings]\nidle delay=5 min\n"},
    {"the desktop's own delay is shown, and a saver that would come after it is warned about",
     with([](Desktop &d) { d.desktopDelay = 300; }), std::nullopt, {"open", "Edit3=4", "ok", "Edit3=5", "ok"},
     {"links live", "values 50|1|01000|10", "desktop: The desktop itself blanks the screen after 5 minutes", "close",
      "information: The desktop blanks or locks the screen after 5 minutes, before the saver's 5 minutes, so the "
      "saver would not be seen. Set a shorter time here, or a longer one in the desktop's own settings",
      "close"},
     "[settings]\nspeed=50\npixels=1\ntopic jump=0\nresume=1\nfixed size=0\nLatin=0\nEnglish=0\n"
     "idle delay=300\n"},
    {"a desktop that never blanks says so", with([](Desktop &d) { d.desktopDelay = 0; }), std::nullopt, {"open"},
     {"links live", "values 50|1|01000|10", "desktop: The desktop itself never blanks the screen"}, std::nullopt},
    {"where the system keeps the idle time the field shows and sets it, and the file has no key",
     with([](Desktop &d) { d.systemIdle = 420; }), std::nullopt, {"open", "activate", "Edit3=3", "ok"},
     opened({"values 50|1|01000|7", "system idle 180", "close"}), DesignFile},

    // --- The desktop shortcut
    {"a launcher beside the desktop's other files starts the program with /s from its folder", {}, std::nullopt,
     {"open", "shortcut", "shortcut"},
     opened({"shortcut marked",
             "write /home/u/Desktop/Run Tavrel Veredidu.desktop | /opt/t/Tavrel.scr /s | in /opt/t/ | icon "
             "/opt/t/tavrel.png,0",
             "shortcut marked",
             "write /home/u/Desktop/Run Tavrel Veredidu.desktop | /opt/t/Tavrel.scr /s | in /opt/t/ | icon "
             "/opt/t/tavrel.png,0"}),
     std::nullopt},
    {"a shell link takes the program's own icon and its folder with the backslash",
     with([](Desktop &d) { d.shortcut = {ShortcutFormat::ShellLink, "C:\\Savers\\Other.scr", "C:\\Users\\u\\Desktop\\"}; }),
     std::nullopt, {"open", "shortcut"},
     opened({"shortcut marked", "write C:\\Users\\u\\Desktop\\Run Tavrel Veredidu.lnk | C:\\Savers\\Other.scr /s | in "
                                "C:\\Savers\\ | icon C:\\Savers\\Other.scr,0"}),
     std::nullopt},
    {"an unknown desktop folder is reported with the shortcut's name and nothing is written",
     with([](Desktop &d) { d.shortcut = {ShortcutFormat::ShellLink, "C:\\Savers\\Tavrel.scr", ""}; }),
     std::nullopt, {"open", "shortcut"},
     opened({"shortcut marked", "error: Unable to write to Run Tavrel Veredidu.lnk"}), std::nullopt},
    {"a refused shortcut is reported by its full path and the label stays marked",
     with([](Desktop &d) { d.shortcutRefused = true; }), std::nullopt, {"open", "shortcut"},
     opened({"shortcut marked", "error: Unable to write to /home/u/Desktop/Run Tavrel Veredidu.desktop"}),
     std::nullopt},

    // --- The install label
    {"Tavrel.scr beside the program is handed over and nothing is shown", {}, std::nullopt, {"open", "install"},
     opened({"install Tavrel.scr"}), std::nullopt},
    {"without Tavrel.scr the user is told and nothing is started", with([](Desktop &d) { d.scrPresent = false; }),
     std::nullopt, {"open", "install"}, opened({std::string("information: ") + uitext::ScrNotFound}), std::nullopt},
    {"without a screen-saver program the user is told",
     with([](Desktop &d) { d.installOutcome = InstallOutcome::NoDaemon; }), std::nullopt, {"open", "install"},
     opened({"install Tavrel.scr", std::string("information: ") + NoScreenSaverDaemonMessage}), std::nullopt},
    {"a Wayland desktop that tells no idle time is named",
     with([](Desktop &d) { d.installOutcome = InstallOutcome::NoIdleProtocol; }), std::nullopt, {"open", "install"},
     opened({"install Tavrel.scr", std::string("information: ") + NoIdleProtocolMessage}), std::nullopt},
    {"a refused registration names what was refused",
     with([](Desktop &d) { d.installRefused = true; }), std::nullopt, {"open", "install"},
     opened({"install Tavrel.scr", "error: Unable to write to HKEY_CURRENT_USER\\Control Panel\\Desktop"}),
     std::nullopt},

    // --- The link labels
    {"live links open the web page and the mail address", {}, std::nullopt, {"open", "web", "mail"},
     opened({"open http://www.example.org/tavrel", "open mailto:support@example.org"}), std::nullopt},
    {"without a web browser the links are plain and a click does nothing",
     with([](Desktop &d) { d.linksLive = false; }), std::nullopt, {"open", "web", "mail"},
     {"links plain", "values 50|1|01000|10"}, std::nullopt},
};

// A failing row is named by its text, not by its bytes.
void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

class SetupBehaviour : public ::testing::TestWithParam<Row> {};

// Replaces the matches from left to right and returns the changed copy. The from text must not be
// empty, because an empty text is found at any position and the loop would not end.
std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, so a replacement that itself contains the
    // searched text is not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Runs one row in a folder of its own. The log and the file are both checked with EXPECT, so a
// wrong log does not hide a wrong file.
TEST_P(SetupBehaviour, showsWhatTheDialogMust)
{
    const Row &row = GetParam();
    TempDir dir;
    // Makes the path "file/" unusable as a folder for rows with unwritableFolder. Unlike
    // permission bits, this also stops a save made by root. The other rows ignore the file.
    writeBytes(dir.file("file"), "a plain file where a folder would be");
    if (row.fileBefore)
        writeBytes(dir.file("tavrelsvr.ini"), *row.fileBefore);
    // The same object is passed twice, as view and as services, which is what puts both kinds of
    // call into one log.
    Fake fake(row.desktop, dir);
    SetupController controller(fake, fake);
    // Must come before the events, because OK behaves differently over the saver.
    controller.setOverSaver(row.desktop.overSaver);
    for (const std::string &event : row.events)
        send(controller, event);

    // The expected lines can be completed only now, when the temporary folder has a name. That
    // name ends in a separator, so "{dir}file/" becomes a proper path.
    std::vector<std::string> expected;
    for (const std::string &line : row.shown)
        expected.push_back(replaceAll(line, "{dir}", dir.dir()));
    // The size limit's message is long and names the path: its start is enough.
    std::vector<std::string> log = fake.log;
    // Works on a copy of the log and swaps the whole line for the short text used in the table.
    for (std::string &line : log) {
        if (line.find("is larger than") != std::string::npos)
            line = "error: FILE TOO LARGE";
    }
    EXPECT_EQ(log, expected);

    // Stays without a value if no settings file is found, and so compares equal to a row that
    // expects none.
    std::optional<std::string> file;
    // Both spellings are looked for, because a save without an earlier file creates the one with
    // INI, while a file the row supplied keeps its lower-case name.
    for (const std::string &name : dir.names()) {
        if (name == "tavrelsvr.ini" || name == "tavrelsvr.INI")
            file = readBytes(dir.file(name));
    }
    EXPECT_EQ(file, row.fileAfter);
}

// GoogleTest accepts letters, digits and underscores in these names and requires them to be
// unique. Two rows whose names differ in punctuation alone would collide, since a blank, a comma
// and an apostrophe each become an underscore.
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    std::string name;
    for (const char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Dialog, SetupBehaviour, ::testing::ValuesIn(Rows), rowName);

// The hand cursor shows over a live link only, as the dialog decided when it opened.
TEST(SetupController, handCursorFollowsTheLinksAsTheyWereWhenOpened)
{
    TempDir dir;
    Desktop desktop;
    Fake fake(desktop, dir);
    SetupController controller(fake, fake);
    // The browser is asked for here, while linksLive is still true.
    controller.opened();
    desktop.linksLive = false;   // a browser removed later changes nothing
    // The fake would now answer false, since it sees the changed desktop, so a true result shows
    // that the controller kept its answer from the opening.
    for (const SetupLabel label : {SetupLabel::WebLink, SetupLabel::MailLink})
        EXPECT_TRUE(controller.handCursorOver(label));
    // Shortcut and install can be clicked as well but get no hand cursor, even while the links are
    // live; None stands for no label.
    for (const SetupLabel label : {SetupLabel::Shortcut, SetupLabel::Install, SetupLabel::None})
        EXPECT_FALSE(controller.handCursorOver(label));
}

} // namespace
