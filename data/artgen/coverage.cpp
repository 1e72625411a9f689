/*
 * Weaves a plain linen strip the size of the band, takes its median in each channel as the
 * reference colour, and tests the panorama's band pixels against it. The covered counts become
 * running sums over columns, which serve both the section shares and the sliding search for the
 * emptiest window.
 */
#include "coverage.h"

#include "embroider.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace tavrel::art {

Coverage measureCoverage(const QImage &panorama, int bandTop, int bandBottom, int aEnd, int bStart, int window) {
    const int w = panorama.width(), h = bandBottom - bandTop;
    // The bare linen under the same stretch of band, for its median colour.
    QImage bare(w, h, QImage::Format_RGB32);
    linenGround(bare, wool::Linen, 0, 0, 1);
    std::array<std::array<qint64, 256>, 3> hist{};
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(bare.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            ++hist[0][std::size_t(qRed(row[x]))];
            ++hist[1][std::size_t(qGreen(row[x]))];
            ++hist[2][std::size_t(qBlue(row[x]))];
        }
    }
    int median[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        qint64 seen = 0;
        while (seen + hist[std::size_t(c)][std::size_t(median[c])] < qint64(w) * h / 2) seen += hist[std::size_t(c)][std::size_t(median[c]++)];
    }
    // Covered pixels per column, then sums over stretches of columns.
    std::vector<qint64> upTo(std::size_t(w) + 1, 0);
    for (int x = 0; x < w; ++x) {
        int covered = 0;
        for (int y = bandTop; y < bandBottom; ++y) {
            const QRgb p = panorama.pixel(x, y);
            covered += std::abs(qRed(p) - median[0]) + std::abs(qGreen(p) - median[1]) + std::abs(qBlue(p) - median[2]) > 60;
        }
        // Entry x holds the covered pixels left of column x: counts 2, 5, 1 give 0, 2, 7, 8, so
        // columns 1 and 2 together hold 8 - 2 = 6.
        upTo[std::size_t(x) + 1] = upTo[std::size_t(x)] + covered;
    }
    auto share = [&](int x0, int x1) { return double(upTo[std::size_t(x1)] - upTo[std::size_t(x0)]) / (double(x1 - x0) * h); };
    Coverage c;
    c.sectionA = share(0, std::min(aEnd, w));
    // Stopping at w - 1 leaves at least one column, so share never divides by zero here.
    c.sectionB = share(std::min(bStart, w - 1), w);
    c.emptiest = 1.0;
    for (int x = 0; x + window <= w; ++x) {
        const double s = share(x, x + window);
        // A tie keeps the leftmost window; if no window fits, the result stays 1.0 at column 0.
        if (s < c.emptiest) {
            c.emptiest = s;
            c.emptiestAt = x;
        }
    }
    return c;
}

} // namespace tavrel::art
