// The section loader's decode time against libjpeg-turbo's bare decode into a
// buffer allocated beforehand (the floor: nothing can be faster with this
// library) and against Qt's own JPEG reader, on the same file in the same run.
// The three run in turn, REPEATS rounds, so load from other processes spreads
// evenly; the median of each is compared.
//
// Each in both pixel formats the loader offers (RGB888, RGB32); the floor
// writes the same format as the loader it is compared with.
//
// Usage: bench_decode <file.jpg> [repeats]
// Prints: name: value unit
#include "platform/jpegloader.h"
#include "platform/sectiontiles.h"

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
    const int pitch3 = (w * 3 + 3) & ~3, pitch4 = w * 4;
    // Touched once here: no page faults during the timed decodes.
    std::vector<unsigned char> buffer3(static_cast<std::size_t>(pitch3) * h, 0);
    std::vector<unsigned char> buffer4(static_cast<std::size_t>(pitch4) * h, 0);

    std::vector<double> floorMs, oursMs, floor32Ms, ours32Ms, qtMs, openMs, passMs, openStreamedMs;
    // One pass for the tiles a 1920-pixel view wants near the picture's start,
    // middle and end (the first at 2000 px, clear of what the open holds): the
    // columns left of a pass's tiles are what it may pass over.
    constexpr int AtCount = 3;
    const char *const atName[AtCount] = {"start", "middle", "end"};
    std::vector<double> passAtMs[AtCount];
    for (int i = 0; i < repeats + 1; ++i) {   // round 0 warms the caches and is dropped
        auto t0 = Clock::now();
        if (tjDecompress2(tj, bytes.data(), bytes.size(), buffer3.data(), w, pitch3, h, TJPF_RGB, TJFLAG_ACCURATEDCT) != 0)
            return 1;
        const double f = msSince(t0);

        // Each picture is freed before the next decode, so every decoder meets
        // the allocator in the same state.
        bool ok = true;
        t0 = Clock::now();
        ok &= !tavrel::loadJpeg(path).isNull();
        const double o = msSince(t0);

        t0 = Clock::now();
        if (tjDecompress2(tj, bytes.data(), bytes.size(), buffer4.data(), w, pitch4, h, TJPF_BGRX, TJFLAG_ACCURATEDCT) != 0)
            return 1;
        const double f32 = msSince(t0);

        t0 = Clock::now();
        ok &= !tavrel::loadJpeg(path, QImage::Format_RGB32).isNull();
        const double o32 = msSince(t0);

        t0 = Clock::now();
        ok &= !QImageReader(QString::fromStdString(path)).read().isNull();
        const double q = msSince(t0);

        // The program's own load: the file opened in tiles for a view of a
        // 1920-pixel screen (every byte read, the view's tiles decoded), then
        // one pass for the view's tiles further on.
        t0 = Clock::now();
        auto tiles = tavrel::SectionTiles::open(path, 1, 0, 1905);
        const double op = msSince(t0);
        const tavrel::TileSpan later = tiles->grid().wanted(6000, 1905);
        t0 = Clock::now();
        tiles->ensure(later);
        const double pass = msSince(t0);
        const int width = tiles->width();
        tiles.reset();
        // The open the program makes: the file streamed, never held.
        t0 = Clock::now();
        tiles = tavrel::SectionTiles::open(path, 1, 0, 1905, tavrel::SectionTiles::Bytes::Streamed);
        const double openStreamed = msSince(t0);
        tiles.reset();
        const int atLeft[AtCount] = {2000, width / 2 - 950, width - 1905};
        double passAt[AtCount];
        for (int k = 0; k < AtCount; ++k) {
            // A section of its own for each, so no tile of another pass is held.
            auto at = tavrel::SectionTiles::open(path, 1, 0, 1905, tavrel::SectionTiles::Bytes::AtOpen,
                                                 tavrel::SectionTiles::FirstTiles::Shown);
            const tavrel::TileSpan span = at->grid().wanted(atLeft[k], 1905);
            t0 = Clock::now();
            at->ensure(span);
            passAt[k] = msSince(t0);
        }
        if (!ok)
            return 1;
        if (i == 0)
            continue;
        floorMs.push_back(f);
        oursMs.push_back(o);
        floor32Ms.push_back(f32);
        ours32Ms.push_back(o32);
        qtMs.push_back(q);
        openMs.push_back(op);
        passMs.push_back(pass);
        openStreamedMs.push_back(openStreamed);
        for (int k = 0; k < AtCount; ++k)
            passAtMs[k].push_back(passAt[k]);
    }
    tjDestroy(tj);

    const double f = median(floorMs), o = median(oursMs), q = median(qtMs);
    const double f32 = median(floor32Ms), o32 = median(ours32Ms);
    std::printf("decode_floor_ms: %.1f ms\n", f);
    std::printf("decode_ours_ms: %.1f ms\n", o);
    std::printf("decode_floor_rgb32_ms: %.1f ms\n", f32);
    std::printf("decode_ours_rgb32_ms: %.1f ms\n", o32);
    std::printf("decode_qt_ms: %.1f ms\n", q);
    std::printf("decode_vs_floor: %.3f ratio\n", o / f);
    std::printf("decode_vs_qt: %.3f ratio\n", o / q);
    std::printf("decode_rgb32_vs_floor: %.3f ratio\n", o32 / f32);
    std::printf("decode_rgb32_vs_qt: %.3f ratio\n", o32 / q);
    // The section loading the program does: against the floor of a whole decode.
    const double op = median(openMs), pass = median(passMs);
    std::printf("decode_tiles_open_ms: %.1f ms\n", op);
    std::printf("decode_tiles_pass_ms: %.1f ms\n", pass);
    std::printf("decode_tiles_open_streamed_ms: %.1f ms\n", median(openStreamedMs));
    for (int k = 0; k < AtCount; ++k)
        std::printf("decode_tiles_pass_%s_ms: %.1f ms\n", atName[k], median(passAtMs[k]));
    std::printf("decode_tiles_open_vs_floor: %.3f ratio\n", op / f32);
    std::printf("decode_tiles_pass_vs_floor: %.3f ratio\n", pass / f32);
    return 0;
}
