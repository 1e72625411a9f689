// The section loader's decode time against libjpeg-turbo's bare decode into a
// buffer allocated beforehand (the floor: nothing can be faster with this
// library) and against Qt's own JPEG reader, on the same file in the same run.
// The three run in turn, REPEATS rounds, so load from other processes spreads
// evenly; the median of each is compared.
//
// Usage: bench_decode <file.jpg> [repeats]
// Prints: name: value unit
#include "platform/jpegloader.h"

#include <QGuiApplication>
#include <QImageReader>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_decode <file.jpg> [repeats]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    QGuiApplication app(argc, argv);   // Qt's image plugins need an application

    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, cs = 0;
    if (bytes.empty() || tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &cs) != 0) {
        std::fprintf(stderr, "bench_decode: cannot read %s\n", path.c_str());
        return 1;
    }
    const int pitch = (w * 3 + 3) & ~3;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(pitch) * h, 0);   // touched: no page faults later

    std::vector<double> floorMs, oursMs, qtMs;
    for (int i = 0; i < repeats + 1; ++i) {   // round 0 warms the caches and is dropped
        auto t0 = Clock::now();
        if (tjDecompress2(tj, bytes.data(), bytes.size(), buffer.data(), w, pitch, h, TJPF_RGB, TJFLAG_ACCURATEDCT) != 0)
            return 1;
        const double f = msSince(t0);

        t0 = Clock::now();
        const QImage ours = tavrel::loadJpeg(path);
        const double o = msSince(t0);

        t0 = Clock::now();
        QImageReader reader(QString::fromStdString(path));
        const QImage qt = reader.read();
        const double q = msSince(t0);
        if (ours.isNull() || qt.isNull())
            return 1;
        if (i == 0)
            continue;
        floorMs.push_back(f);
        oursMs.push_back(o);
        qtMs.push_back(q);
    }
    tjDestroy(tj);

    const double f = median(floorMs), o = median(oursMs), q = median(qtMs);
    std::printf("decode_floor_ms: %.1f ms\n", f);
    std::printf("decode_ours_ms: %.1f ms\n", o);
    std::printf("decode_qt_ms: %.1f ms\n", q);
    std::printf("decode_vs_floor: %.3f ratio\n", o / f);
    std::printf("decode_vs_qt: %.3f ratio\n", o / q);
    return 0;
}
