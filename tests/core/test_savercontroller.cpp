// The saver window's behaviour as both front ends get it: event sequences run
// against the controller with a fake view that records every call in order.
// A row names the fault it guards against.
#include "core/errors.h"
#include "core/savercontroller.h"
#include "core/texts.h"
#include "core/uitexts.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

using namespace tavrel;
using tavrel::test::TempDir;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

namespace {

// Apart from the two const queries, sectionFileExists and placement, a call that returns normally
// leaves one short string in the log. An event's whole effect can therefore be compared as a list
// of strings, while how often the controller asks its questions is left open.
class FakeView final : public SaverView {
public:
    std::vector<std::string> log;
    std::vector<NotesLine> notes;
    bool fileA = true, fileB = true;
    std::optional<Section> failingLoad;
    ScreenSize screen{1024, 768};

    // The comma operator logs the call first and then yields the screen size as the return value.
    ScreenSize placeWindow() override { return add("place"), screen; }
    // Only the width of Panel1 is logged, so the rows tell layouts apart by that number: on the
    // 1024 pixel wide screen it is 1004 with "fixed size=1" and 790 without. Other parts of a
    // layout can change without failing a row.
    void layOut(const SaverLayout &l) override { add("layout " + std::to_string(l.Panel1.width)); }
    void setAutoScrollTimer(bool on, std::uint32_t ms) override
    {
        // The interval is logged for a stop as well, so a row can see a new delay reach a timer
        // that is not running, as in "timer2 off 10".
        add(std::string("timer2 ") + (on ? "on " : "off ") + std::to_string(ms));
    }
    void setResumeTimer(bool on) override { add(on ? "timer3 on" : "timer3 off"); }
    void showPosition(int p) override { add("position " + std::to_string(p)); }
    void setPositionLabel(int p) override { add("label " + std::to_string(p)); }
    void setImageLeft(int left) override { add("left " + std::to_string(left)); }
    void setSectionFlag(int flag) override { add("flag " + std::to_string(flag)); }
    void showPicture(bool shown) override { add(shown ? "picture shown" : "picture hidden"); }
    bool sectionFileExists(Section s) const override { return s == Section::A ? fileA : fileB; }
    void loadSection(Section s) override
    {
        // An empty optional equals no section, so loads succeed until a test names one. The throw
        // comes before the log entry: a failed load leaves no "load" string behind.
        if (failingLoad == s)
            throw LoadError(std::string("Cannot load the picture ") + (s == Section::A ? "tavrela.jpg" : "tavrelb.jpg"));
        add(s == Section::A ? "load A" : "load B");
    }
    void showMissingFile(const std::string &caption) override { add("missing " + caption); }
    void showPreviewPicture() override { add("still picture"); }
    // The text is dropped, so the log shows which label was told and not what it was told. Tests
    // of the wording read the controller's captions() instead.
    void setCaption(CaptionLabel label, const std::string &) override
    {
        add(label == CaptionLabel::Commentary ? "caption commentary"
                                              : label == CaptionLabel::Latin ? "caption latin" : "caption english");
    }
    void setNotes(const std::vector<NotesLine> &lines) override
    {
        notes = lines;
        add("notes text");
    }
    void showNotes(bool shown) override { add(shown ? "notes shown" : "notes hidden"); }
    void showLinkLine(bool shown) override { add(shown ? "link shown" : "link hidden"); }
    void focusTo(FocusTarget t) override { add(t == FocusTarget::Window ? "focus window" : "focus first control"); }
    void setPictureCursor(CursorShape c) override
    {
        add(c == CursorShape::Hand ? "picture cursor hand" : c == CursorShape::Forbidden ? "picture cursor no" : "picture cursor arrow");
    }
    void showArrowCursor() override { add("arrow cursor"); }
    void openSettingsDialog() override { add("settings dialog"); }
    // Written beside the position; what it holds is the position store's tests' concern.
    WindowPlacement placement() const override { return WindowPlacement{}; }
    void releaseMouse() override { add("release mouse"); }
    void closeWindow() override { add("close window"); }
    void report(const std::string &message, ErrorOutlet outlet) override
    {
        // The outlet goes in front of the message, so a row fails when the right text goes to the
        // wrong place.
        add((outlet == ErrorOutlet::Box ? "report box: " : "report stderr: ") + message);
    }

private:
    void add(std::string s) { log.push_back(std::move(s)); }
};

const CaptionTexts &captionTexts()
{
    // Built on the first call and kept until the program ends, so each controller is given the
    // same object and the reference outlives them.
    static const CaptionTexts t{texts::commentary(), texts::latin(), texts::english()};
    return t;
}

// Everything one controller needs, in a folder of its own. The order of the members matters: they
// are destroyed from last to first, so the controller goes while the view, the config and the
// folder still exist. Put a new member the controller uses above it.
struct Window {
    TempDir dir;
    FakeView view;
    SaverControllerConfig config;
    std::optional<SaverController> controller;

    explicit Window(std::function<void(SaverControllerConfig &)> adjust = {})
    {
        config.programDir = dir.dir();
        config.settingsDir = dir.dir();
        config.positionStorePath = dir.file("Tavrel.INI");
        // Runs after the defaults are set, so a test can override them. An empty std::function has
        // to be skipped, because calling one throws std::bad_function_call.
        if (adjust)
            adjust(config);
    }
    void settings(const std::string &ini) { writeBytes(dir.file("tavrelsvr.ini"), ini); }
    void store(int position)
    {
        // The position has a file of its own, apart from tavrelsvr.ini, so a test can give
        // settings without a kept position and the other way round. store(5000) writes the line
        // "ScrollBar1_Position=5000".
        writeBytes(dir.file("Tavrel.INI"), "[TSaverForm]\nScrollBar1_Position=" + std::to_string(position) + "\n");
    }
    SaverController &make()
    {
        // Takes the config as it stands now, which is why the controller is an optional and not
        // built with the Window. A second call would destroy the first controller before building
        // the next.
        controller.emplace(view, config, captionTexts(), texts::notes());
        return *controller;
    }
};

// --- One table: the calls one event makes, after the events before it -------------------------

enum class Ev {
    Created, SettingsSaved, Shown, FirstFrame, Activated, DialogClosed, Tick, Timer3,
    Scroll, BarMoved, Click, Key, KeyOnControl, Close, CloseAction, Unseen, Seen
};
struct Step {
    Ev event;
    int arg = 0;   // Scroll, BarMoved: the position; Click: a SaverControl
};
// The control travels as an int in the arg that scroll positions use too; run() casts it back, so
// the two casts must stay a pair.
Step click(SaverControl c) { return Step{Ev::Click, static_cast<int>(c)}; }

// Each row becomes a test of its own, with a fresh Window, so rows can be added or moved without
// affecting one another.
struct Row {
    const char *name;
    std::string ini;                       // tavrelsvr.ini; empty: none
    std::optional<int> stored;             // the kept position; none: no file
    bool preview = false;
    std::vector<Step> before;              // run first; their calls are not checked
    Step event;
    std::vector<std::string> calls;        // exactly what `event` makes the view do
};

void run(SaverController &c, const Step &s)
{
    // Results of tick() and settingsSaved() are dropped here, since a row judges by the view's
    // calls alone; tests further down check those results. A new Ev needs a case here, or its step
    // would silently do nothing.
    switch (s.event) {
    case Ev::Created: c.created(); break;
    case Ev::SettingsSaved: c.settingsSaved(); break;
    case Ev::Shown: c.shown(); break;
    case Ev::FirstFrame: c.firstFrame(); break;
    case Ev::Activated: c.windowActivated(); break;
    case Ev::DialogClosed: c.dialogClosed(); break;
    case Ev::Tick: c.tick(); break;
    case Ev::Timer3: c.resumeTimerFired(); break;
    case Ev::Scroll: c.userScroll(s.arg); break;
    case Ev::BarMoved: c.scrollBarMoved(s.arg); break;
    case Ev::Click: c.clicked(static_cast<SaverControl>(s.arg)); break;
    // The argument tells whether the key reached the window itself. With true the controller
    // closes, with false a control has used the key and nothing follows.
    case Ev::Key: c.keyPressed(true); break;
    case Ev::KeyOnControl: c.keyPressed(false); break;
    case Ev::Close: c.close(); break;
    case Ev::CloseAction: c.closeAction(); break;
    case Ev::Unseen: c.exposureChanged(false); break;
    case Ev::Seen: c.exposureChanged(true); break;
    }
}

// The plain settings most rows start from: a tick every 50 ms that moves one pixel, with resume
// not set, so an activation goes back to position 0.
const std::string Good = "[settings]\nspeed=50\npixels=1\n";
const std::string Resume = "[settings]\nspeed=50\npixels=1\nresume=1\n";
// These constants must stay above Rows. Objects in one source file are initialised in the order
// they are defined, and Rows copies them while it is being built.
const std::vector<Step> Started{{Ev::Created}, {Ev::Shown}, {Ev::FirstFrame}};
// Started plus one firing of the resume timer, which is what sets the ticks going.
const std::vector<Step> Scrolling{{Ev::Created}, {Ev::Shown}, {Ev::FirstFrame}, {Ev::Timer3}};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Row. Without it a failure would print the row as raw bytes instead of its name.
void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }

class SaverControllerTable : public ::testing::TestWithParam<Row> {};

TEST_P(SaverControllerTable, callsTheViewMakes)
{
    const Row &row = GetParam();
    Window w([&](SaverControllerConfig &c) {
        // A preview differs in three settings at once: its mode, that it takes no input, and where
        // its errors go. The rows for ignored keys and clicks and for the standard error message
        // rest on all three being set together.
        if (row.preview) {
            c.mode = ModePreview;
            c.takesInput = false;
            c.errors = ErrorOutlet::StandardError;
        }
    });
    // The files are written before the controller is built, so it finds them whenever it first
    // reads them.
    if (!row.ini.empty())
        w.settings(row.ini);
    if (row.stored)
        w.store(*row.stored);
    SaverController &c = w.make();
    for (const Step &s : row.before)
        run(c, s);
    // Drops what the set-up and the preceding events logged, so that the row's list holds the
    // calls of its one event.
    w.view.log.clear();
    run(c, row.event);
    // The whole list is compared, so an extra call or a changed order fails as surely as a missing
    // one.
    EXPECT_EQ(w.view.log, row.calls);
}

// Two rows traced. In the tick row the first tick has moved to 1, so the second gives position 2
// and left -2; "label 2" comes twice, from the position change and again at the end of the tick.
// After the settings dialog at 700, the activation places the picture at 0, the bar's move to 0
// then runs the change handler (label, left, flag), and only after that is section A loaded and
// the picture shown.
const Row Rows[] = {
    // The set-up pass.
    {"a bad speed ends the pass before the layout", "[settings]\nspeed=abc\nfixed size=1\n", {}, false, {},
     {Ev::Created},
     {"timer2 off 50", "timer3 on", "place", "report box: 'abc' is not a valid integer value"}},
    {"a bad step applies the delay but stops before the layout", "[settings]\nspeed=10\npixels=1x\n", {}, false, {},
     {Ev::Created},
     {"timer2 off 50", "timer3 on", "place", "timer2 off 10", "report box: '1x' is not a valid integer value"}},
    {"good settings lay the frame out for the screen", "[settings]\nspeed=50\npixels=1\nfixed size=1\n", {}, false,
     {}, {Ev::Created}, {"timer2 off 50", "timer3 on", "place", "layout 1004"}},
    {"saved settings change a running timer's interval at once", "[settings]\nspeed=10\npixels=1\n", {}, false,
     {{Ev::Created}, click(SaverControl::Picture)}, {Ev::SettingsSaved}, {"place", "layout 790"}},
    {"an embedded window's error goes to standard error, not a box", "[settings]\nspeed=x\n", {}, true, {},
     {Ev::Created}, {"timer2 off 50", "timer3 on", "place", "report stderr: 'x' is not a valid integer value"}},

    // The kept position and the close.
    {"the kept position is restored with the picture hidden until activation", Good, 5000, false, {{Ev::Created}},
     {Ev::Shown}, {"picture hidden", "position 5000", "label 5000", "left -5000", "flag 0"}},
    {"a second show restores nothing", Good, 5000, false, {{Ev::Created}, {Ev::Shown}}, {Ev::Shown}, {}},
    {"a preview shows its still picture and keeps the picture shown", Good, {}, true, {{Ev::Created}}, {Ev::Shown},
     {"still picture"}},
    {"the close releases the mouse, then closes the window", Good, {}, false, Started, {Ev::Close},
     {"release mouse", "close window"}},
    {"a second close does nothing", Good, {}, false, {{Ev::Created}, {Ev::Shown}, {Ev::Close}}, {Ev::Close}, {}},

    // Activation.
    {"the first frame activates: focus, arrow, the picture placed and loaded", Good, {}, false,
     {{Ev::Created}, {Ev::Shown}}, {Ev::FirstFrame},
     {"focus first control", "arrow cursor", "left 0", "load A", "flag 0", "picture shown"}},
    {"an activation after the first frame does not run it again", Good, {}, false, Started, {Ev::Activated}, {}},
    {"back from the settings dialog the activation runs again and goes back to 0", Good, {}, false,
     {{Ev::Created}, {Ev::Shown}, {Ev::FirstFrame}, {Ev::BarMoved, 700}}, {Ev::DialogClosed},
     {"focus first control", "arrow cursor", "left 0", "position 0", "label 0", "left 0", "flag 0", "load A",
      "flag 0", "picture shown"}},
    {"with resume the activation keeps the position", Resume, 5000, false, {{Ev::Created}, {Ev::Shown}},
     {Ev::FirstFrame}, {"focus first control", "arrow cursor", "left -5000", "load A", "flag 0", "picture shown"}},
    {"a preview never activates", Good, {}, true, {{Ev::Created}, {Ev::Shown}}, {Ev::FirstFrame}, {}},

    // Ticks and the timers.
    {"a tick that changes no caption tells no label", Good, {}, false,
     {{Ev::Created}, {Ev::Shown}, {Ev::FirstFrame}, {Ev::Tick}}, {Ev::Tick},
     {"position 2", "label 2", "left -2", "flag 0", "label 2"}},
    {"the resume timer starts the ticks and stops itself", Good, {}, false, Started, {Ev::Timer3},
     {"timer2 on 50", "timer3 off"}},
    {"a second click on the picture leaves the running timer alone", Good, {}, false,
     {{Ev::Created}, click(SaverControl::Picture)}, click(SaverControl::Picture), {}},
    {"a manual scroll stops the ticks and the picture invites a click", Good, {}, false,
     {{Ev::Created}, click(SaverControl::Picture)}, {Ev::Scroll, 0}, {"timer2 off 50", "picture cursor hand", "caption commentary"}},

    // Nobody can see the window (covered, blanked, the output off).
    {"unseen, the running ticks stop", Good, {}, false, Scrolling, {Ev::Unseen}, {"timer2 off 50"}},
    {"seen again, the ticks go on", Good, {}, false, {Scrolling[0], Scrolling[1], Scrolling[2],
     Scrolling[3], {Ev::Unseen}}, {Ev::Seen}, {"timer2 on 50"}},
    {"a second unseen changes nothing", Good, {}, false, {{Ev::Created}, {Ev::Timer3}, {Ev::Unseen}}, {Ev::Unseen},
     {}},
    {"the resume delay ending unseen does not start the ticks", Good, {}, false,
     {{Ev::Created}, {Ev::Shown}, {Ev::FirstFrame}, {Ev::Unseen}}, {Ev::Timer3}, {"timer3 off"}},
    {"seen after the resume delay ended unseen, the ticks start", Good, {}, false,
     {{Ev::Created}, {Ev::Shown}, {Ev::FirstFrame}, {Ev::Unseen}, {Ev::Timer3}}, {Ev::Seen}, {"timer2 on 50"}},
    {"seen again after a manual scroll stopped the ticks, they stay stopped", Good, {}, false,
     {{Ev::Created}, {Ev::Timer3}, {Ev::Unseen}, {Ev::Scroll, 0}}, {Ev::Seen}, {}},
    {"a click on the picture while unseen starts no tick", Good, {}, false,
     {{Ev::Created}, {Ev::Unseen}}, click(SaverControl::Picture), {}},
    {"saved settings while unseen leave the ticks stopped", "[settings]\nspeed=10\npixels=1\n", {}, false,
     {{Ev::Created}, {Ev::Timer3}, {Ev::Unseen}}, {Ev::SettingsSaved}, {"place", "layout 790"}},

    // The notes panel.
    {"opening the notes gives their text once, stops the ticks", Good, {}, false,
     {{Ev::Created}, click(SaverControl::Picture)}, click(SaverControl::NotesButton),
     {"notes text", "notes shown", "arrow cursor", "timer2 off 50"}},
    {"closing the notes leaves the focus with the window", Good, {}, false,
     {{Ev::Created}, click(SaverControl::NotesButton)}, click(SaverControl::NotesText),
     {"notes hidden", "focus window", "picture cursor hand"}},
    {"the resume timer waits while the notes are open", Good, {}, false,
     {{Ev::Created}, click(SaverControl::NotesButton)}, {Ev::Timer3}, {}},
    {"the resume timer fires after the notes closed", Good, {}, false,
     {{Ev::Created}, click(SaverControl::NotesButton), {Ev::Timer3}, click(SaverControl::NotesText)}, {Ev::Timer3},
     {"timer2 on 50", "timer3 off"}},
    {"the settings button opens the dialog", Good, {}, false,
     {{Ev::Created}, click(SaverControl::NotesButton)}, click(SaverControl::SettingsButton), {"settings dialog"}},
    {"the English caption shows the link line", Good, {}, false, {{Ev::Created}}, click(SaverControl::English),
     {"link shown"}},

    // Keys and clicks.
    {"a key on the window shows the link line and closes", Good, {}, false, Started, {Ev::Key},
     {"link shown", "release mouse", "release mouse", "close window"}},
    {"a key a control took does nothing", Good, {}, false, Started, {Ev::KeyOnControl}, {}},
    {"a preview ignores keys", Good, {}, true, {{Ev::Created}, {Ev::Shown}}, {Ev::Key}, {}},
    {"a preview ignores clicks", Good, {}, true, {{Ev::Created}, {Ev::Shown}}, click(SaverControl::CloseButton), {}},
    {"a cover's click closes", Good, {}, false, Started, click(SaverControl::Cover),
     {"release mouse", "close window"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, SaverControllerTable, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             std::string name;
                             // Test names may not hold spaces or punctuation, so every character
                             // that is not a letter or digit becomes an underscore. Names must
                             // also be unique, so two rows must not differ in punctuation alone.
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// --- What a table row cannot show ---------------------------------------------------------------

TEST(SaverController, aMissingFirstSectionIsNamedInTheWindow)
{
    Window w;
    w.view.fileA = false;
    SaverController &c = w.make();
    c.created();
    c.shown();
    w.view.log.clear();
    c.firstFrame();
    // The message takes the place of the load, and the rest of the activation goes on: the flag is
    // set and the picture control is shown. The caption has a space between the folder and the
    // file name.
    EXPECT_EQ(w.view.log, (std::vector<std::string>{"focus first control", "arrow cursor", "left 0", "missing cannot find file " +
                                                   w.dir.dir() + " tavrela.jpg", "flag 0", "picture shown"}));
}

TEST(SaverController, aFailedLoadEndsTheTickBeforeTheCaptionsAndIsReported)
{
    Window w;
    SaverController &c = w.make();
    c.created();
    c.shown();
    c.firstFrame();
    // The bar is moved before the failure is armed, so only the tick's step beyond SectionSplit
    // can meet it.
    c.scrollBarMoved(SectionSplit);
    w.view.failingLoad = Section::B;
    w.view.log.clear();
    // The load error does not leave tick(): it is reported through the view and turned into a
    // false result.
    EXPECT_FALSE(c.tick());
    ASSERT_FALSE(w.view.log.empty());
    EXPECT_EQ(w.view.log.back(), "report box: Cannot load the picture tavrelb.jpg");
    // A tick writes its captions last, so none in the log means that the error ended it early.
    EXPECT_EQ(std::count_if(w.view.log.begin(), w.view.log.end(), [](const std::string &s) { return s.starts_with("caption"); }),
              0);
}

TEST(SaverController, theScrollHandlerSeesThePositionFromBeforeTheAction)
{
    // The captions follow the stored position at the action, the proposed one
    // at the end of the scroll action that follows.
    Window w;
    w.settings("[settings]\nspeed=50\npixels=1\nLatin=1\nEnglish=1\n");
    SaverController &c = w.make();
    c.created();
    // Two positions far apart, so captions worked out from the wrong one would differ. The scroll
    // to 100 must still give the captions of 20000, although scrollPosition() is already 100
    // afterwards.
    c.scrollBarMoved(20000);
    c.userScroll(100);
    // scrollCaptionUpdate changes the captions it is given, so the expected ones start from the
    // first texts and are carried through both steps in the same order as the controller's.
    Captions expected{uitext::FirstCommentary, uitext::FirstLatin, uitext::FirstEnglish};
    scrollCaptionUpdate(20000, true, true, captionTexts(), expected);
    EXPECT_EQ(c.captions().Label2, expected.Label2);
    EXPECT_EQ(c.captions().Label5, expected.Label5);
    EXPECT_EQ(c.scrollPosition(), 100);
    c.userScroll(c.scrollPosition());   // the end of the scroll action
    scrollCaptionUpdate(100, true, true, captionTexts(), expected);
    EXPECT_EQ(c.captions().Label2, expected.Label2);
    EXPECT_EQ(c.captions().Label5, expected.Label5);
    // Guards the comparisons above: had the expected caption stayed at its default, equal labels
    // would prove little.
    EXPECT_NE(expected.Label2, Captions{}.Label2);
}

TEST(SaverController, thePositionIsWrittenByTheFirstCloseOnlyAndOnlyOnceRestored)
{
    {
        // Closed before it was shown: the kept position stays.
        Window w;
        w.store(5000);
        SaverController &c = w.make();
        c.created();
        c.closeAction();
        // A new PositionStore on the same path reads what is in the file, not what the controller
        // holds in memory.
        EXPECT_EQ(PositionStore(w.config.positionStorePath).restorePosition(-1), 5000);
    }
    {
        Window w;
        w.store(5000);
        SaverController &c = w.make();
        c.created();
        c.shown();
        c.scrollBarMoved(6000);
        c.close();
        EXPECT_EQ(PositionStore(w.config.positionStorePath).restorePosition(-1), 6000);
        // A value that must not reach the file. Both later calls also run on the way out, and if
        // either wrote again the file would hold 7000 instead of 6000.
        c.scrollBarMoved(7000);
        c.closeAction();   // the window's destruction after the close
        c.keepPositionAtExit();
        EXPECT_EQ(PositionStore(w.config.positionStorePath).restorePosition(-1), 6000);
    }
}

TEST(SaverController, settingsSavedStartTopicJumpsFromTheBeginning)
{
    Window w;
    w.settings("[settings]\nspeed=50\npixels=1\ntopic jump=1\n");
    SaverController &c = w.make();
    c.created();
    c.shown();
    c.firstFrame();
    c.tick();
    // Makes sure the tick has moved the next topic on; otherwise the 0 expected after
    // settingsSaved() would show nothing.
    ASSERT_NE(c.NextTopicPosition(), 0);
    EXPECT_TRUE(c.settingsSaved());
    EXPECT_EQ(c.NextTopicPosition(), 0);
    // settingsSaved() reads the file again each time, so rewriting it is enough to make the next
    // call fail.
    w.settings("[settings]\nspeed=oops\n");
    EXPECT_FALSE(c.settingsSaved());
}

TEST(SaverController, theNotesPaddedLastWordIsGivenToBeSetFlushRight)
{
    Window w;
    SaverController &c = w.make();
    c.created();
    c.clicked(SaverControl::NotesButton);
    // An assertion and not an expectation, because the lines below index into the list.
    ASSERT_EQ(w.view.notes.size(), texts::notes().size());
    EXPECT_EQ(w.view.notes[0].text, "Click anywhere in this text panel to close it.");
    EXPECT_EQ(w.view.notes[0].flushRight, "X");
    for (std::size_t i = 1; i < w.view.notes.size(); ++i)
        EXPECT_EQ(w.view.notes[i].flushRight, "") << "line " << i;
    c.clicked(SaverControl::NotesText);
    // The first opening has already handed the text over. Clearing the log here shows that the
    // second opening does not send it again.
    w.view.log.clear();
    c.clicked(SaverControl::NotesButton);
    EXPECT_EQ(std::count(w.view.log.begin(), w.view.log.end(), "notes text"), 0);
}

} // namespace
