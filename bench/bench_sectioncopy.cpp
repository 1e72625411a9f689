// What an auto-scroll tick costs to copy the columns it uncovers out of the
// section's tiles into the band picture sent to the X server: straight from
// the tiles, row by row, and through the columns held ahead of the view.
// The shipped section A, opened as the program opens it, the view following
// it across; between ticks a buffer larger than the caches is walked, as the
// 50 ms between real ticks leave the tiles cold.
//   bench_sectioncopy [bin dir] [ticks]
// Prints: name: value unit (nanoseconds per tick: median, mean, and the
// slowest, which for the held columns is a tick that fills them).
#include "core/tileplan.h"
#include "platform/sectiontiles.h"
#include "ui/columncache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tavrel;

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median = 0, mean = 0, max = 0;
};

Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Figures f;
    f.median = v[v.size() / 2];
    for (double x : v)
        f.mean += x / double(v.size());
    f.max = v.back();
    return f;
}

// `step` scroll positions a tick, the view `viewWidth` positions wide.
Figures run(const std::string &path, int scale, int step, bool held, int ticks)
{
    constexpr int viewWidth = 1024;
    const int start = 2000;
    std::unique_ptr<SectionTiles> section = openSection(path, SectionView{start, viewWidth, scale, true});
    ColumnCache cache;
    QImage band(step * scale, 297 * scale, QImage::Format_RGB32);
    std::vector<std::uint64_t> cold(32u << 20 >> 3);   // 32 MB
    std::uint64_t sum = 0;
    std::vector<double> ns;
    for (int n = 0; n < ticks; ++n) {
        const int left = start + n * step;
        section->follow(left, viewWidth);
        section->wait();   // a pass ahead is not what is timed
        for (std::size_t i = 0; i < cold.size(); i += 8)
            sum += ++cold[i];
        // The columns uncovered at the view's right edge.
        const int first = (left + viewWidth - step) * scale;
        const auto t0 = Clock::now();
        const bool ok = held ? cache.copy(*section, band, first, 0) : ColumnCache::copyPlain(*section, band, first, 0);
        const auto t1 = Clock::now();
        if (!ok) {
            std::fprintf(stderr, "copy failed at %d\n", first);
            break;
        }
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    if (sum == 42)
        std::puts("");
    return figures(ns);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = std::string(argc > 1 ? argv[1] : TAVREL_BIN_DIR) + "/";
    const int ticks = argc > 2 ? std::atoi(argv[2]) : 2000;
    for (const int scale : {1, 2}) {
        const std::string path = dir + sectionFileName(Section::A, scale);
        if (!std::filesystem::exists(path))
            continue;
        for (const int step : {1, 4})
            for (const bool held : {false, true}) {
                const Figures f = run(path, scale, step, held, ticks);
                std::printf("copy %dx %dpx %s: median %.0f ns, mean %.0f ns, max %.0f ns\n", scale, step,
                            held ? "held columns" : "from tiles", f.median, f.mean, f.max);
            }
    }
    return 0;
}
