#include "platform/jpegloader.h"

#include "core/errors.h"

#include <turbojpeg.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// TurboJPEG reports every libjpeg error by its return value instead of
// libjpeg's default error_exit, which would end the process. With
// TJFLAG_STOPONWARNING a warning (among them "Premature end of JPEG file" for
// a truncated file and the "Corrupt JPEG data" family) also stops the decode,
// so a damaged file is an error and never a half-grey picture.

namespace tavrel {

namespace {

// A section file is a few megabytes; a file larger than this cannot be a
// picture within MaxJpegPixels worth reading into memory.
constexpr off_t MaxJpegFileBytes = 512LL * 1024 * 1024;

[[noreturn]] void fail(const std::string &name, const std::string &reason)
{
    throw LoadError("Cannot load the picture " + name + ": " + reason);
}

struct HandleCloser {
    void operator()(void *handle) const { tjDestroy(handle); }
};

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

std::string decoderReason(tjhandle handle)
{
    std::string message = tjGetErrorStr2(handle);
    if (message.find("Premature end") != std::string::npos)
        return "the file is truncated";
    if (message.find("Not a JPEG") != std::string::npos)
        return "it is not a JPEG picture";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return "the picture data is corrupt (" + message + ")";
}

} // namespace

QImage decodeJpeg(const unsigned char *data, std::size_t size, const std::string &name, QImage::Format format)
{
    const bool rgb32 = format == QImage::Format_RGB32;
    if (size == 0)
        fail(name, "the file is empty");
    // Every JPEG stream opens with the SOI marker; checking it here gives a
    // clear message for a PNG or a text file.
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        fail(name, "it is not a JPEG picture");
    if (size > static_cast<std::size_t>(MaxJpegFileBytes))
        fail(name, "the file is too large");

    std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle)
        fail(name, "the JPEG decoder cannot be started");

    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &width, &height,
                            &subsampling, &colorspace) != 0)
        fail(name, decoderReason(handle.get()));
    if (width <= 0 || height <= 0)
        fail(name, "the picture has no pixels");
    if (static_cast<long long>(width) * height > MaxJpegPixels)
        fail(name, "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height)
                       + " pixels, at most " + std::to_string(MaxJpegPixels) + " are allowed)");

    QImage image(width, height, rgb32 ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (image.isNull())
        fail(name, "there is not enough memory for " + std::to_string(width) + " x " + std::to_string(height)
                       + " pixels");

    // The decoder writes the rows straight into the image, at the image's own
    // row pitch (rows are padded to 4 bytes). TJFLAG_ACCURATEDCT keeps the
    // quality of the slow integer transform; TJFLAG_LIMITSCANS refuses a
    // progressive file with an absurd number of scans, which would otherwise
    // keep the decoder busy for minutes. TJPF_BGRX in memory is QImage's RGB32
    // (0xffRRGGBB): the decoder sets the X byte to 0xFF.
    const int flags = TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), image.bits(), width,
                      static_cast<int>(image.bytesPerLine()), height, rgb32 ? TJPF_BGRX : TJPF_RGB, flags) != 0)
        fail(name, decoderReason(handle.get()));
    return image;
}

QImage loadJpeg(const std::string &path, QImage::Format format)
{
    // O_NONBLOCK keeps a FIFO under the picture's name from blocking the
    // open; it changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            fail(path, "the file does not exist");
        fail(path, std::string("the file cannot be opened (") + std::strerror(err) + ")");
    }
    FdCloser closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(path, std::string("the file cannot be read (") + std::strerror(errno) + ")");
    if (S_ISDIR(st.st_mode))
        fail(path, "it is a folder");
    if (!S_ISREG(st.st_mode))
        fail(path, "it is not a regular file");
    if (st.st_size == 0)
        fail(path, "the file is empty");
    if (st.st_size > MaxJpegFileBytes)
        fail(path, "the file is too large");

    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    std::size_t done = 0;
    // One read normally takes the whole file; the loop covers short reads
    // and signals.
    while (done < size) {
        const ssize_t n = ::read(fd, buffer.get() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(path, std::string("the file cannot be read (") + std::strerror(errno) + ")");
        if (n == 0)
            break; // the file shrank while it was read
        done += static_cast<std::size_t>(n);
    }
    return decodeJpeg(buffer.get(), done, path, format);
}

} // namespace tavrel
