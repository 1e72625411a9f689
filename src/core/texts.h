#pragma once
// The program's texts, embedded at build time from data/*.txt.
#include <string>
#include <vector>

namespace tavrel::texts {

const std::vector<std::string> &commentary();   // 54 lines: the commentary list
const std::vector<std::string> &latin();        // 41 lines: the Latin inscriptions
const std::vector<std::string> &english();      // 39 lines: their literal translations
const std::vector<std::string> &notes();        // 28 lines: the notes panel

} // namespace tavrel::texts
