/*
 * Runs the section model and the automatic scroll tick against a fake host that acts as scroll bar
 * and picture in one. Assigning a position makes the host call the model's change handler, and the
 * model calls back to move the picture, load a section or assign yet another position, so calls
 * can nest. The host keeps what it was told in lists, and a test compares them after a single
 * step. Most cases turn on two limits: 13867, the last position that can still belong to section
 * A, and 31500, the last before the wrap to 0.
 */
#include "core/autoscroll.h"
#include "core/errors.h"
#include "core/sectionmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace tavrel;

namespace {

// Behaves like the scroll bar and the picture control around the model: the
// assignment clamps, ignores the value it already holds, and runs the change
// handler before it returns. Every call is recorded in order.
class FakeHost final : public SectionHost {
public:
    SectionModel model{*this};
    // Some tests write this directly. That sets a position without running the change handler, so
    // nothing is loaded and the flag stays as it was.
    int pos = 0;
    bool fileA = true, fileB = true;
    std::optional<Section> failingLoad;
    std::optional<Section> loaded;   // the picture on screen

    std::vector<int> labels, lefts;
    std::vector<Section> loads;
    std::vector<std::string> missing;
    int changeRuns = 0;

    int position() const override { return pos; }
    void setPosition(int position) override
    {
        // 99999 becomes 31550 and -5 becomes 0 before anything else sees them.
        position = std::clamp(position, ScrollMin, ScrollMax);
        // Also ends the nesting: when the model assigns the position that is already held, no
        // further change runs.
        if (position == pos)
            return;
        // Stored before the handler runs, because the model asks for position() inside it and may
        // assign again before this call returns.
        pos = position;
        ++changeRuns;
        model.positionChanged();
    }
    void setPositionLabel(int position) override { labels.push_back(position); }
    void setImageLeft(int left) override { lefts.push_back(left); }
    bool sectionFileExists(Section s) const override { return s == Section::A ? fileA : fileB; }
    void loadSection(Section s) override
    {
        // Thrown before anything is recorded, so after a failed load `loaded` still names the
        // picture that was on screen.
        if (failingLoad == s)
            throw LoadError("cannot decode the picture");
        loads.push_back(s);
        loaded = s;
    }
    void showMissingFile(const std::string &caption) override { missing.push_back(caption); }

    // Empties the records only. The position, the loaded section, an armed failure and the model's
    // flag stay.
    void clearLog()
    {
        labels.clear();
        lefts.clear();
        loads.clear();
        missing.clear();
        changeRuns = 0;
    }
};

constexpr Section A = Section::A;
constexpr Section B = Section::B;

// Puts the host in a state: position p with the given section loaded.
void arrange(FakeHost &h, Section section, int p)
{
    if (section == B) {
        h.setPosition(20000);   // loads B
        h.setPosition(p);       // 13867..31500 keeps B
    } else {
        // For section A, p must not be past 13867. The move alone loads nothing, so activating
        // with resume on loads A without leaving p.
        h.setPosition(p);
        h.model.activate(true, "/d/");
    }
    // A failed assertion ends only this function, not the test that called it.
    ASSERT_EQ(h.loaded, section);
    ASSERT_EQ(h.model.SectionFlag(), section == B ? 1 : 0);
    ASSERT_EQ(h.pos, p);
    h.clearLog();
}

} // namespace

TEST(SectionModel, PositionChangeSwitchesSectionsAndWraps)
{
    struct Case {
        const char *name;
        Section loaded;
        int from, to;
        bool fileB;
        int position, flag;
        std::vector<Section> loads;
        std::vector<int> labels, lefts;
    };
    // Section A is placed at minus the position, section B at 13855 minus the position: 20001
    // gives -6146 and 31500 gives -17645. Entering B from A is the exception, with -12 at 13868
    // where the mapping would give -13. At the wrap both placements after -17646 are 0 and not
    // 13855, so the model is back in A by the time the move to 0 is handled.
    const Case cases[] = {
        {"A past the split loads B at the entry placement", A, 13867, 13868, true, 13868, 1, {B},
         {13868}, {-13868, -12}},
        {"B back to the split stays B", B, 13868, 13867, true, 13867, 1, {}, {13867}, {-12}},
        {"B below the split loads A", B, 13868, 13866, true, 13866, 0, {A}, {13866},
         {-11, -13866}},
        {"B inside its range is placed by its mapping", B, 20000, 20001, true, 20001, 1, {},
         {20001}, {-6146}},
        {"B at the wrap position stays", B, 20000, 31500, true, 31500, 1, {}, {31500}, {-17645}},
        {"B past the wrap position returns to 0 with A", B, 20000, 31501, true, 0, 0, {A},
         {31501, 0}, {-17646, 0, 0}},
        {"A straight past the wrap loads B then A", A, 100, 31520, true, 0, 0, {B, A},
         {31520, 0}, {-31520, -12, 0, 0}},
        {"a clamped assignment past the end wraps too", A, 100, 99999, true, 0, 0, {B, A},
         {31550, 0}, {-31550, -12, 0, 0}},
        {"B missing: back to 0 without a load", A, 13867, 13868, false, 0, 0, {}, {13868, 0},
         {-13868, 0, 0}},
        {"A below the split is placed by its mapping", A, 100, 13000, true, 13000, 0, {},
         {13000}, {-13000}},
        {"a negative assignment clamps to 0", B, 20000, -5, true, 0, 0, {A}, {0}, {13855, 0}},
        {"the value it already holds does nothing", B, 20000, 20000, true, 20000, 1, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost h;
        arrange(h, c.loaded, c.from);
        // Set after arrange, which needs both files to reach its starting state.
        h.fileB = c.fileB;
        h.setPosition(c.to);
        EXPECT_EQ(h.pos, c.position);
        EXPECT_EQ(h.model.SectionFlag(), c.flag);
        EXPECT_EQ(h.loads, c.loads);
        EXPECT_EQ(h.labels, c.labels);
        EXPECT_EQ(h.lefts, c.lefts);
    }
}

TEST(SectionModel, ActivationPlacesAndLoadsTheSectionOfThePosition)
{
    struct Case {
        const char *name;
        Section loaded;
        int at;
        bool resume;
        int position, flag;
        std::vector<Section> loads;
        std::vector<int> lefts;
    };
    // Without resume from 20000 the picture is first placed at 0. The bar's move to 0 then runs
    // while the model is still in B, giving 13855, before A is loaded and placed at 0; the
    // activation itself loads A once more. At 13867 an activation picks A, although a plain move
    // back to that position keeps B.
    const Case cases[] = {
        {"resume off from B returns to 0 with A", B, 20000, false, 0, 0, {A, A}, {0, 13855, 0}},
        {"resume off at 0 runs no change", A, 0, false, 0, 0, {A}, {0}},
        {"resume on in B reloads B", B, 20000, true, 20000, 1, {B}, {-6145}},
        {"resume on at the split loads A", B, 13867, true, 13867, 0, {A}, {-13867}},
        {"resume on in A reloads A", A, 13000, true, 13000, 0, {A}, {-13000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost h;
        arrange(h, c.loaded, c.at);
        h.model.activate(c.resume, "/opt/tavrel/");
        EXPECT_EQ(h.pos, c.position);
        EXPECT_EQ(h.model.SectionFlag(), c.flag);
        EXPECT_EQ(h.loads, c.loads);
        EXPECT_EQ(h.lefts, c.lefts);
        EXPECT_TRUE(h.missing.empty());
    }
}

TEST(SectionModel, RestoredPositionThenActivation)
{
    // The saved position is assigned before activation: 20000 loads B once on the
    // change, and activation with resume loads it again.
    FakeHost h;
    h.setPosition(20000);
    h.model.activate(true, "/d/");
    EXPECT_EQ(h.loads, (std::vector<Section>{B, B}));
    EXPECT_EQ(h.lefts.back(), -6145);
    EXPECT_EQ(h.model.SectionFlag(), 1);
}

TEST(SectionModel, ActivationWithoutTheFirstSectionShowsTheMessage)
{
    FakeHost h;
    h.pos = 20000;   // even past the split: section B is not tried
    h.fileA = false;
    h.model.activate(true, "/opt/tavrel/");
    EXPECT_EQ(h.missing, (std::vector<std::string>{"cannot find file /opt/tavrel/ tavrela.jpg"}));
    EXPECT_TRUE(h.loads.empty());
    EXPECT_EQ(h.model.SectionFlag(), 0);
}

TEST(SectionModel, FailedLoadsPropagateAndLeaveTheFlag)
{
    {
        SCOPED_TRACE("forward switch: the flag is set before the load");
        FakeHost h;
        arrange(h, A, 13867);
        h.failingLoad = B;
        EXPECT_THROW(h.setPosition(13868), LoadError);
        // Flag and picture now disagree: the model counts as being in B while A is still on
        // screen.
        EXPECT_EQ(h.model.SectionFlag(), 1);
        EXPECT_EQ(h.pos, 13868);
        EXPECT_EQ(h.loaded, A);
        // Later changes carry on from that state without trying B again.
        h.clearLog();
        h.setPosition(13869);
        EXPECT_TRUE(h.loads.empty());
        // B's mapping is used in spite of the failed load: 13855 - 13869 = -14.
        EXPECT_EQ(h.lefts, (std::vector<int>{-14}));
    }
    {
        SCOPED_TRACE("wrap: a failed load still ends at 0, so the next change does not fail again");
        FakeHost h;
        arrange(h, B, 20000);
        h.failingLoad = A;
        EXPECT_THROW(h.setPosition(31501), LoadError);
        EXPECT_EQ(h.model.SectionFlag(), 0);
        EXPECT_EQ(h.pos, 0);
        h.clearLog();
        h.setPosition(2);
        EXPECT_TRUE(h.loads.empty());
    }
    {
        SCOPED_TRACE("activation: the flag follows a successful load only");
        FakeHost h;
        // Written directly, because setPosition would load B in the change handler and throw
        // before the activation under test.
        h.pos = 20000;
        h.failingLoad = B;
        EXPECT_THROW(h.model.activate(true, "/d/"), LoadError);
        EXPECT_EQ(h.model.SectionFlag(), 0);
    }
}

namespace {

// Each text carries its own index, so "C1" in a label shows that entry 1 was chosen.
std::vector<std::string> numbered(const char *prefix, int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

} // namespace

TEST(AutoScrollTick, CaptionsDescribeThePositionAfterTheChange)
{
    const std::vector<std::string> commentary = numbered("C", 54), latin = numbered("L", 41),
                                   english = numbered("E", 39);
    const CaptionTexts texts{commentary, latin, english};
    {
        SCOPED_TRACE("plain step across the wrap");
        FakeHost h;
        arrange(h, B, 31500);
        Captions c;
        int next = 31001;
        // The step from 31500 gives 31501, which wraps to 0. The changes write the labels 31501
        // and 0, and the tick writes the last 0 itself. The captions and the next topic, 51,
        // follow from position 0 and not from 31501.
        autoScrollTick(h, {false, 1, true, true}, texts, c, next);
        EXPECT_EQ(h.pos, 0);
        EXPECT_EQ(h.labels, (std::vector<int>{31501, 0, 0}));
        EXPECT_EQ(h.loads, (std::vector<Section>{A}));
        EXPECT_EQ(c.Label2, "C0");
        EXPECT_EQ(c.Label5, " ");
        EXPECT_EQ(next, 51);
    }
    {
        SCOPED_TRACE("topic jump after a restored position starts from 0");
        FakeHost h;
        h.setPosition(20000);
        h.clearLog();
        Captions c;
        int next = 0;
        // The target is taken from `next` and not from the position, so 0 here sends the bar back
        // from 20000. That tick leaves 51 in `next`, and the following one jumps there and leaves
        // 201.
        autoScrollTick(h, {true, 1, false, false}, texts, c, next);
        EXPECT_EQ(h.pos, 0);
        EXPECT_EQ(c.Label2, "C0");
        autoScrollTick(h, {true, 1, false, false}, texts, c, next);
        EXPECT_EQ(h.pos, 51);
        EXPECT_EQ(c.Label2, "C1");
        EXPECT_EQ(next, 201);
    }
    {
        SCOPED_TRACE("a target equal to the position still writes label and captions");
        FakeHost h;
        Captions c;
        int next = 0;
        autoScrollTick(h, {true, 1, false, false}, texts, c, next);
        // The host ignores the assignment of 0 to 0, so the one label comes from the tick itself.
        EXPECT_EQ(h.changeRuns, 0);
        EXPECT_EQ(h.labels, (std::vector<int>{0}));
        EXPECT_EQ(c.Label2, "C0");
    }
    {
        SCOPED_TRACE("a failed load ends the tick before the label and the captions");
        FakeHost h;
        arrange(h, A, 13867);
        h.failingLoad = B;
        Captions c{"keep", "keep", "keep"};
        int next = 13401;
        EXPECT_THROW(autoScrollTick(h, {false, 1, true, true}, texts, c, next), LoadError);
        EXPECT_EQ(h.labels, (std::vector<int>{13868}));
        EXPECT_EQ(c.Label2, "keep");
        // The next topic is not moved on either, since the error leaves the tick before that
        // point.
        EXPECT_EQ(next, 13401);
    }
}
