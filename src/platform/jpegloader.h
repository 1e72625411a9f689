#pragma once
// Decodes a JPEG file straight into the QImage the window draws (RGB888, no
// second copy). Throws tavrel::LoadError naming the file when it is missing,
// unreadable, truncated, corrupt, not a JPEG, or asks for more than
// MaxJpegPixels before anything is allocated.
#include <QImage>
#include <string>

namespace tavrel {

inline constexpr long long MaxJpegPixels = 64LL * 1000 * 1000;

QImage loadJpeg(const std::string &path);
// The same for bytes in memory; `name` is used in messages.
QImage decodeJpeg(const unsigned char *data, std::size_t size, const std::string &name);

} // namespace tavrel
