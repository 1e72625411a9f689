// The JPEG decoder on any bytes: a LoadError or a picture within the pixel
// limit, never a crash. Run with -rss_limit_mb=512 -malloc_limit_mb=300
// -timeout=5 so that an over-large allocation or a hang counts as a failure.
#include "core/errors.h"
#include "platform/jpegloader.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const QImage image = tavrel::decodeJpeg(data, size, "fuzz.jpg");
        if (image.isNull() || image.format() != QImage::Format_RGB888)
            std::abort();
        if (static_cast<long long>(image.width()) * image.height() > tavrel::MaxJpegPixels)
            std::abort();
        // Touch the last pixel: the decoder claimed to fill the whole picture.
        volatile const uchar last = image.constScanLine(image.height() - 1)[image.width() * 3 - 1];
        (void)last;
    } catch (const tavrel::LoadError &e) {
        if (std::string(e.what()).find("fuzz.jpg") == std::string::npos)
            std::abort();
    }
    return 0;
}
