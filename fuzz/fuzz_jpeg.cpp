// The JPEG decoder on any bytes: a LoadError or a picture within the pixel
// limit, never a crash. Run with -rss_limit_mb=512 -malloc_limit_mb=300
// -timeout=5 so that an over-large allocation or a hang counts as a failure.
// Both output formats are decoded: they must agree on success, size and pixels.
#include "core/errors.h"
#include "platform/jpegloader.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<QImage> decode(const std::uint8_t *data, std::size_t size, QImage::Format format)
{
    try {
        QImage image = tavrel::decodeJpeg(data, size, "fuzz.jpg", format);
        if (image.isNull() || image.format() != format)
            std::abort();
        if (static_cast<long long>(image.width()) * image.height() > tavrel::MaxJpegPixels)
            std::abort();
        return image;
    } catch (const tavrel::LoadError &e) {
        if (std::string(e.what()).find("fuzz.jpg") == std::string::npos)
            std::abort();
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<QImage> rgb = decode(data, size, QImage::Format_RGB888);
    const std::optional<QImage> rgb32 = decode(data, size, QImage::Format_RGB32);
    if (rgb.has_value() != rgb32.has_value())
        std::abort();
    if (!rgb)
        return 0;
    if (rgb->size() != rgb32->size())
        std::abort();
    // Same pixels in both layouts. A band of rows the decoder left unwritten
    // holds whatever the allocation held, which almost never matches.
    for (int y = 0; y < rgb->height(); ++y) {
        const uchar *a = rgb->constScanLine(y);
        const auto *b = reinterpret_cast<const QRgb *>(rgb32->constScanLine(y));
        for (int x = 0; x < rgb->width(); ++x) {
            if (qRgb(a[3 * x], a[3 * x + 1], a[3 * x + 2]) != (b[x] | 0xFF000000u))
                std::abort();
        }
    }
    return 0;
}
