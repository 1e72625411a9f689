// The embedded text lists: their lengths, the fixed lines the window relies on,
// and the form of the Latin inscriptions.
#include "core/texts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using namespace tavrel;

namespace {

struct ListCase {
    const char *name;
    const std::vector<std::string> &(*lines)();
    std::size_t count;        // stored lines
    std::size_t captions;     // lines 0..captions-1 carry text
    std::size_t maxLength;    // longest line that still fits its label, in characters
};

const ListCase listCases[] = {
    {"commentary", &texts::commentary, 54, 53, 208},
    {"latin", &texts::latin, 41, 31, 100},
    {"english", &texts::english, 39, 31, 100},
};

class TextList : public ::testing::TestWithParam<ListCase> {};

} // namespace

TEST_P(TextList, HasItsLinesAndCaptionsFitTheirLabels) {
    const ListCase &c = GetParam();
    const auto &lines = c.lines();
    ASSERT_EQ(lines.size(), c.count);
    for (std::size_t i = 0; i < c.captions; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(lines[i].empty());
        EXPECT_NE(lines[i], " ");
        EXPECT_LE(lines[i].size(), c.maxLength);
        EXPECT_EQ(lines[i].find('\r'), std::string::npos);
        EXPECT_NE(lines[i].back(), ' ') << "trailing blank";
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, TextList, ::testing::ValuesIn(listCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Commentary, FixedFirstAndLastLines) {
    const auto &c = texts::commentary();
    ASSERT_EQ(c.size(), 54u);
    EXPECT_EQ(c[0], "Look at the Notes then click the tapestry and it will scroll. You can scroll manually "
                    "to any point on the tapestry and it will stop scrolling. Click on the tapestry and "
                    "it will scroll again from the new point");
    EXPECT_EQ(c[53], "");
    // Every episode line is one sentence short enough for the two-line commentary label.
    for (std::size_t i = 1; i <= 52; ++i) EXPECT_LE(c[i].size(), 180u) << i;
}

TEST(LatinAndEnglish, TrailingLinesAreSingleBlanks) {
    const auto &latin = texts::latin();
    const auto &english = texts::english();
    ASSERT_EQ(latin.size(), 41u);
    ASSERT_EQ(english.size(), 39u);
    for (std::size_t i = 31; i < latin.size(); ++i) EXPECT_EQ(latin[i], " ") << i;
    for (std::size_t i = 31; i < english.size(); ++i) EXPECT_EQ(english[i], " ") << i;
}

TEST(Latin, InscriptionsAreInCapitals) {
    const auto &latin = texts::latin();
    ASSERT_GE(latin.size(), 31u);
    for (std::size_t i = 0; i < 31; ++i) {
        for (char ch : latin[i]) {
            const auto u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(std::isupper(u) || ch == ' ') << "line " << i << ": '" << ch << "'";
        }
    }
}

TEST(Notes, FixedLinesAndLength) {
    const auto &n = texts::notes();
    ASSERT_EQ(n.size(), 28u);
    const std::string first = "Click anywhere in this text panel to close it.";
    EXPECT_EQ(n[0], first + std::string(182, ' ') + "X");
    EXPECT_EQ(n[0].size(), 229u);
    for (std::size_t i = 1; i <= 22; ++i) {
        EXPECT_FALSE(n[i].empty()) << i;
        EXPECT_NE(n[i], " ") << i;
        // Each stored line must fit one line of the notes panel (773 px of 11 px Arial),
        // or the text runs past the panel's bottom edge.
        EXPECT_LE(n[i].size(), 140u) << i;
    }
    for (std::size_t i = 23; i < 28; ++i) EXPECT_EQ(n[i], " ") << i;
}

TEST(Notes, MentionTheProgramsRealDefaults) {
    std::string all;
    for (const auto &line : texts::notes()) all += line + ' ';
    for (const char *fact : {"790", "5000", "50 milliseconds", "1 pixel", "30", "Settings", "resume"})
        EXPECT_NE(all.find(fact), std::string::npos) << fact;
}
