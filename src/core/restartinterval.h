#pragma once
// How often the section pictures carry a restart marker: every N MCUs, N
// dividing the MCUs of a row, so every row is cut into the same intervals and
// the loader can decode a stretch of columns from the intervals over it alone
// (platform/sectiontiles.cpp). Each marker costs about 2.5 bytes of file.

namespace tavrel {

// MCUs (16 x 8 pixels in 4:2:2) between restart markers for a picture of
// `mcusPerRow` MCUs across: the largest divisor of it from 4 to 16 (64 to 256
// columns: a pass then decodes at most 256 columns it does not need on either
// side, for 2 to 8 % more file), else the smallest from 17 to 64, else the
// whole row (a prime count, say: the loader then stops each row early and
// decodes it from its start).
constexpr int sectionRestartInterval(int mcusPerRow)
{
    for (int n = 16; n >= 4; --n)
        if (mcusPerRow % n == 0 && n < mcusPerRow)
            return n;
    for (int n = 17; n <= 64; ++n)
        if (mcusPerRow % n == 0 && n < mcusPerRow)
            return n;
    return mcusPerRow > 0 ? mcusPerRow : 1;
}

} // namespace tavrel
