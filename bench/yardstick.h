#pragma once
// What the bare scrollers (floor.cpp on X11, waylandfloor.cpp on Wayland)
// share: the section decoded whole once before the clock starts, and the clock.
#include <turbojpeg.h>

#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

namespace tavrel::bench {

struct Picture {
    int width = 0, height = 0;
    // B, G, R, X bytes: the X server's 24-bit TrueColor layout, and Wayland's XRGB8888.
    std::vector<std::uint32_t> pixels;
};

inline bool decode(const char *path, Picture &p)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tjhandle tj = tjInitDecompress();
    int sub = 0, cs = 0;
    bool ok = !bytes.empty() && tjDecompressHeader3(tj, bytes.data(), bytes.size(), &p.width, &p.height, &sub, &cs) == 0;
    if (ok) {
        p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
        ok = tjDecompress2(tj, bytes.data(), bytes.size(), reinterpret_cast<unsigned char *>(p.pixels.data()), p.width,
                           p.width * 4, p.height, TJPF_BGRX, 0) == 0;
    }
    tjDestroy(tj);
    return ok;
}

inline long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

} // namespace tavrel::bench
