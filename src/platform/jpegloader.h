#pragma once
// Decodes a JPEG file straight into the QImage the window draws (RGB888 by
// default, or RGB32, which the screen takes without a per-frame conversion; no
// second copy). Throws tavrel::LoadError naming the file when it is missing,
// unreadable, truncated, corrupt, not a JPEG, or asks for more than
// MaxJpegPixels before anything is allocated. The decode runs on the calling
// thread.
#include <QImage>
#include <memory>
#include <string>

namespace tavrel {

inline constexpr long long MaxJpegPixels = 64LL * 1000 * 1000;

// `format`: QImage::Format_RGB888 or QImage::Format_RGB32 (any other is taken
// as RGB888).
QImage loadJpeg(const std::string &path, QImage::Format format = QImage::Format_RGB888);
// A picture file's bytes, read whole; throws LoadError as loadJpeg does for a
// file that is missing, unreadable, empty or too large.
struct JpegBytes {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
};
JpegBytes readJpegFile(const std::string &path);
// What the decoder's message `message` means, as loadJpeg's messages say it.
std::string jpegErrorReason(std::string message);
// The picture's size from the header of the JPEG bytes; throws LoadError as
// decodeJpeg does for bytes that are no JPEG or ask for too many pixels.
QSize checkJpegHeader(const unsigned char *data, std::size_t size, const std::string &name);
// The same for bytes in memory; `name` is used in messages.
QImage decodeJpeg(const unsigned char *data, std::size_t size, const std::string &name,
                  QImage::Format format = QImage::Format_RGB888);

} // namespace tavrel
