#include "core/captiontables.h"

#include "core/sectionmodel.h"

namespace tavrel {

namespace {

// Sentinel bounds are never reached by a real position (0..31550), so the plain
// comparison also serves the open ends.
bool matches(int lower, int upper, int p)
{
    return lower < p && p < upper;
}

// A table only names lines that the lists hold; a shorter list gives an empty
// caption rather than a read past its end.
const std::string &lineOf(const std::vector<std::string> &list, int index)
{
    static const std::string empty;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return empty;
    return list[static_cast<std::size_t>(index)];
}

void scriptUpdate(int p, const std::array<ScriptRow, 32> &table,
                  const std::vector<std::string> &list, std::string &label)
{
    static const std::string blank = " ";
    if (p < 50)
        label = blank;
    for (const ScriptRow &row : table) {
        if (matches(row.lower, row.upper, p))
            label = row.line < 0 ? blank : lineOf(list, row.line);
    }
}

} // namespace

// Row i shows commentary line i; the last column is the next topic's position.
const std::array<CommentaryRow, 53> CommentaryTable = {{
    {NoBound, 50, 0, 51},
    {50, 200, 1, 201},
    {200, 700, 2, 701},
    {700, 1000, 3, 1001},
    {1000, 1500, 4, 1501},
    {1500, 2000, 5, 2001},
    {2000, 4100, 6, 4101},
    {4100, 5650, 7, 5651},
    {5650, 6250, 8, 6651},
    {6250, 6650, 9, 6901},
    {6650, 6900, 10, 7401},
    {6900, 7400, 11, 7851},
    {7400, 7850, 12, 8451},
    {7850, 8450, 13, 9151},
    {8450, 9150, 14, 9601},
    {9150, 9600, 15, 9901},
    {9600, 9900, 16, 10601},
    {9900, 10600, 17, 11001},
    {10600, 11000, 18, 11701},
    {11000, 11700, 19, 12201},
    {11700, 12200, 20, 12601},
    {12200, 12600, 21, 13051},
    {12600, 13050, 22, 13401},
    {13050, 13400, 23, 14301},
    {13400, 14300, 24, 14801},
    {14300, 14800, 25, 15001},
    {14800, 15000, 26, 15401},
    {15000, 15400, 27, 15951},
    {15400, 15950, 28, 16851},
    {15950, 16850, 29, 17701},
    {16850, 17700, 30, 18401},
    {17700, 18400, 31, 19001},
    {18400, 19000, 32, 19601},
    {19000, 19600, 33, 19901},
    {19600, 19900, 34, 20201},
    {19900, 20200, 35, 21001},
    {20200, 21000, 36, 21301},
    {21000, 21300, 37, 21801},
    {21300, 21800, 38, 22301},
    {21800, 22300, 39, 23001},
    {22300, 23000, 40, 23851},
    {23000, 23850, 41, 24201},
    {23850, 24200, 42, 24801},
    {24200, 24800, 43, 26101},
    {24800, 26100, 44, 27251},
    {26100, 27250, 45, 28151},
    {27250, 28150, 46, 28701},
    {28150, 28700, 47, 29101},
    {28700, 29100, 48, 29801},
    {29100, 29800, 49, 30601},
    {29800, 30600, 50, 31001},
    {30600, 31000, 51, 31001},
    {31000, NoUpper, 52, 0},
}};

// The first row is the blank below 50; then Latin lines 0..30.
const std::array<ScriptRow, 32> LatinTable = {{
    {NoBound, 50, -1},
    {50, 300, 0},
    {300, 1750, 1},
    {1749, 2901, 2},
    {2900, 4251, 3},
    {4250, 4350, 4},
    {5850, 6601, 5},
    {6600, 7231, 6},
    {7230, 8501, 7},
    {8500, 9431, 8},
    {9430, 10301, 9},
    {10300, 11131, 10},
    {11300, 12211, 11},
    {12210, 12311, 12},
    {12310, 13121, 13},
    {13120, 15001, 14},
    {15000, 16111, 15},
    {16110, 17851, 16},
    {17850, 18831, 17},
    {18830, 19571, 18},
    {19570, 20381, 19},
    {20380, 21151, 20},
    {21150, 22401, 21},
    {22400, 23401, 22},
    {23400, 23801, 23},
    {23800, 26501, 24},
    {26500, 27401, 25},
    {27400, 28321, 26},
    {28320, 28921, 27},
    {28920, 29401, 28},
    {29400, 30801, 29},
    {30800, 31451, 30},
}};

// As LatinTable except row 22, which starts at 22440.
const std::array<ScriptRow, 32> EnglishTable = [] {
    std::array<ScriptRow, 32> table = LatinTable;
    table[1 + 22].lower = 22440;   // entry 0 is the blank row
    return table;
}();

void tickCaptionUpdate(int p, bool showLatin, bool showEnglish, const CaptionTexts &texts,
                       Captions &captions, int &NextTopicPosition)
{
    for (const CommentaryRow &row : CommentaryTable) {
        if (matches(row.lower, row.upper, p)) {
            captions.Label2 = lineOf(texts.commentary, row.line);
            NextTopicPosition = row.next;
        }
    }
    if (showLatin)
        scriptUpdate(p, LatinTable, texts.latin, captions.Label5);
    if (showEnglish)
        scriptUpdate(p, EnglishTable, texts.english, captions.Label6);
}

void scrollCaptionUpdate(int p, bool showLatin, bool showEnglish, const CaptionTexts &texts,
                         Captions &captions)
{
    // The commentary by lower bounds alone: the row with the greatest lower bound
    // strictly below p, so a bound value shows the row below it.
    if (p < 50)
        captions.Label2 = lineOf(texts.commentary, 0);
    for (std::size_t i = 1; i < CommentaryTable.size(); ++i) {
        if (p > CommentaryTable[i].lower)
            captions.Label2 = lineOf(texts.commentary, CommentaryTable[i].line);
    }
    if (showLatin)
        scriptUpdate(p, LatinTable, texts.latin, captions.Label5);
    if (showEnglish)
        scriptUpdate(p, EnglishTable, texts.english, captions.Label6);
}

int tickTarget(int position, bool topicJump, int scrollStep, int NextTopicPosition)
{
    // 64 bits: a position near the top plus a huge step must not overflow.
    const long long target = topicJump ? NextTopicPosition
                                       : static_cast<long long>(position) + scrollStep;
    if (target < ScrollMin)
        return ScrollMin;
    if (target > ScrollMax)
        return ScrollMax;
    return static_cast<int>(target);
}

} // namespace tavrel
