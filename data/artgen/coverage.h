#pragma once
// How full the story band is: the share of its pixels that the needlework
// covers, told apart from the bare linen by colour.
#include <QImage>

namespace tavrel::art {

struct Coverage {
    double sectionA = 0, sectionB = 0;   // the whole band of each section
    double emptiest = 0;                 // the emptiest window of `window` columns
    int emptiestAt = 0;                  // its first column
};

// Measures the 1x panorama between its borders (rows bandTop..bandBottom): a
// pixel counts as covered when it differs from the bare linen's median colour
// by more than 60, summed over the three channels. Section A is columns
// [0, aEnd), section B [bStart, width).
Coverage measureCoverage(const QImage &panorama, int bandTop, int bandBottom, int aEnd, int bStart, int window);

} // namespace tavrel::art
