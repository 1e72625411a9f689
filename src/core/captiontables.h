#pragma once
// Which commentary, Latin and English line each position shows. Bounds are
// exclusive: a row matches p when lower < p < upper; a missing bound is open.
#include <array>
#include <climits>
#include <string>
#include <vector>

namespace tavrel {

inline constexpr int NoBound = INT_MIN;   // lower "none"
inline constexpr int NoUpper = INT_MAX;   // upper "none"

struct CommentaryRow { int lower, upper, line, next; };
struct ScriptRow { int lower, upper, line; };   // line -1: the single blank " "

extern const std::array<CommentaryRow, 53> CommentaryTable;
extern const std::array<ScriptRow, 32> LatinTable;     // the blank row, then rows 0..30
extern const std::array<ScriptRow, 32> EnglishTable;

// The caption labels as the update sees them.
struct Captions {
    std::string Label2;   // commentary
    std::string Label5;   // Latin
    std::string Label6;   // English
};

// The lists the captions are taken from: commentary (54 lines), Latin (41), English (39).
struct CaptionTexts {
    const std::vector<std::string> &commentary;
    const std::vector<std::string> &latin;
    const std::vector<std::string> &english;
};

// The auto-scroll tick's update: writes NextTopicPosition when a commentary row matches.
void tickCaptionUpdate(int p, bool showLatin, bool showEnglish, const CaptionTexts &texts,
                       Captions &captions, int &NextTopicPosition);

// The manual scroll's update: commentary by lower bounds alone; NextTopicPosition untouched.
void scrollCaptionUpdate(int p, bool showLatin, bool showEnglish, const CaptionTexts &texts,
                         Captions &captions);

// The target of one tick.
int tickTarget(int position, bool topicJump, int scrollStep, int NextTopicPosition);

} // namespace tavrel
