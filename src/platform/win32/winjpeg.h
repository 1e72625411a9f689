#pragma once
// Section pictures decoded with TurboJPEG into 32-bit BGRX rows, the layout a
// top-down DIB section takes as it is.
#include <cstdint>
#include <string>
#include <vector>

namespace tavrel::win {

inline constexpr long long MaxJpegPixels = 64LL * 1000 * 1000;
inline constexpr long long MaxJpegFileBytes = 256LL * 1024 * 1024;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;   // width * height, 0xAARRGGBB with AA = 0xFF
};

// Throws LoadError naming the file when it is missing, unreadable, larger than
// MaxJpegFileBytes, not a whole JPEG, or asks for more than MaxJpegPixels
// (checked before anything is allocated).
Picture loadJpeg(const std::string &path);
Picture decodeJpeg(const unsigned char *data, std::size_t size, const std::string &name);

} // namespace tavrel::win
