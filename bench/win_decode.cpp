// The Windows loader's decode time (TurboJPEG, one thread, file read included)
// for a section file: the first decode of the process, then the median of the
// repeats. Usage under Wine: win_bench_decode <file.jpg> [repeats]
#include "platform/win32/winjpeg.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
double now()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return double(c.QuadPart) * 1000.0 / double(f.QuadPart);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: win_bench_decode <file.jpg> [repeats]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    std::vector<double> times;
    for (int i = 0; i <= repeats; ++i) {
        const double t0 = now();
        const tavrel::win::Picture p = tavrel::win::loadJpeg(argv[1]);
        times.push_back(now() - t0);
        if (i == 0)
            std::printf("picture: %d x %d\n", p.width, p.height);
    }
    const double first = times.front();
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    std::printf("windows_decode_first: %.1f ms\nwindows_decode_median: %.1f ms\n", first, times[times.size() / 2]);
    return 0;
}
