#include "platform/jpegloader.h"

#include "core/errors.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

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

// The system's text for an error number. Loads also run on the preload
// worker, so the thread-safe form: strerror_r, in either of its two variants.
[[maybe_unused]] std::string errorTextOf(char *text, const char *) { return text; }             // GNU
[[maybe_unused]] std::string errorTextOf(int rc, const char *buffer) { return rc == 0 ? buffer : "unknown error"; }   // POSIX
std::string errnoText(int err)
{
    char buffer[256] = "";
    return errorTextOf(::strerror_r(err, buffer, sizeof buffer), buffer);
}

[[noreturn]] void fail(const std::string &name, const std::string &reason)
{
    throw LoadError("Cannot load the picture " + name + ": " + reason);
}

struct HandleCloser {
    void operator()(void *handle) const { tjDestroy(handle); }
};

struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string decoderReason(tjhandle handle)
{
    return jpegErrorReason(tjGetErrorStr2(handle));
}

} // namespace

std::string jpegErrorReason(std::string message)
{
    if (message.find("Premature end") != std::string::npos)
        return "the file is truncated";
    if (message.find("Not a JPEG") != std::string::npos)
        return "it is not a JPEG picture";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return "the picture data is corrupt (" + message + ")";
}

// The picture's kind when it is a valid JPEG of a kind the loader does not
// decode (read from the frame header), or empty: the loader takes 8-bit
// greyscale or three-component colour, baseline, extended or progressive.
std::string unsupportedKind(const unsigned char *data, std::size_t size)
{
    bool adobeYcck = false;
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return {};
        const unsigned char marker = data[pos + 1];
        if (marker == 0xFF) {   // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)   // end of image, start of scan: no frame seen
            return {};
        const std::size_t length = (static_cast<std::size_t>(data[pos + 2]) << 8) | data[pos + 3];
        if (length < 2 || pos + 2 + length > size)
            return {};
        const unsigned char *segment = data + pos + 4;
        // Adobe's APP14 segment: transform 2 means the four components are YCCK.
        if (marker == 0xEE && length >= 14 && std::memcmp(segment, "Adobe", 5) == 0)
            adobeYcck = segment[11] == 2;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
                           && marker != 0xCC;
        if (frame) {
            if (length < 8)
                return {};
            const int precision = segment[0];
            const int components = segment[5];
            if (marker == 0xC5 || marker == 0xC6 || marker == 0xC7 || marker == 0xCD || marker == 0xCE
                || marker == 0xCF)
                return "a hierarchical JPEG";
            if (marker == 0xC3 || marker == 0xCB)
                return "a lossless JPEG";
            if (precision != 8)
                return std::to_string(precision) + "-bit samples";
            if (components == 4)
                return adobeYcck ? "CMYK colours, stored as YCCK" : "CMYK colours";
            if (components != 1 && components != 3)
                return std::to_string(components) + " colour components";
            return {};
        }
        pos += 2 + length;
    }
    return {};
}

namespace {

// The pixels of a large picture in a mapping of their own, advised to use
// transparent huge pages: the decoder writes every byte once, and a fresh
// 20 MB section then costs about ten page faults instead of some five
// thousand (a fresh process decodes the first section in 39 ms instead of
// 54 ms). Where huge pages are off the advice is ignored and this is an
// ordinary anonymous mapping. Small pictures use QImage's own allocation.
QImage newPicture(int width, int height, QImage::Format format)
{
    constexpr std::size_t HugePage = std::size_t{2} << 20;
    const std::size_t pitch = (static_cast<std::size_t>(width) * (format == QImage::Format_RGB32 ? 4 : 3) + 3)
                              & ~std::size_t{3};   // QImage rows are 32-bit aligned
    const std::size_t bytes = pitch * static_cast<std::size_t>(height);
    if (bytes < 4 * HugePage)
        return QImage(width, height, format);
    // One huge page more than needed, so the pixels can start on a boundary.
    struct Mapping {
        void *base;
        std::size_t size;
    };
    const std::size_t size = bytes + HugePage;
    void *base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return QImage();
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(base) + HugePage - 1) & ~(HugePage - 1);
    ::madvise(reinterpret_cast<void *>(start), bytes, MADV_HUGEPAGE);
    auto *mapping = new Mapping{base, size};
    auto release = [](void *info) {
        auto *m = static_cast<Mapping *>(info);
        ::munmap(m->base, m->size);
        delete m;
    };
    QImage image(reinterpret_cast<uchar *>(start), width, height, static_cast<qsizetype>(pitch), format, release,
                 mapping);
    if (image.isNull())
        release(mapping);
    return image;
}

} // namespace

QSize checkJpegHeader(const unsigned char *data, std::size_t size, const std::string &name)
{
    if (size == 0)
        fail(name, "the file is empty");
    // Every JPEG stream opens with the SOI marker; checking it here gives a
    // clear message for a PNG or a text file.
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        fail(name, "it is not a JPEG picture");
    if (size > static_cast<std::size_t>(MaxJpegFileBytes))
        fail(name, "the file is too large");

    if (const std::string kind = unsupportedKind(data, size); !kind.empty())
        fail(name, "the picture's kind is not supported (" + kind + ")");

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

    return QSize(width, height);
}

QImage decodeJpeg(const unsigned char *data, std::size_t size, const std::string &name, QImage::Format format)
{
    const bool rgb32 = format == QImage::Format_RGB32;
    const QSize dims = checkJpegHeader(data, size, name);
    const int width = dims.width(), height = dims.height();
    std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle)
        fail(name, "the JPEG decoder cannot be started");

    QImage image = newPicture(width, height, rgb32 ? QImage::Format_RGB32 : QImage::Format_RGB888);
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
    const int pixelFormat = rgb32 ? TJPF_BGRX : TJPF_RGB;
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), image.bits(), width,
                      static_cast<int>(image.bytesPerLine()), height, pixelFormat, flags) != 0)
        fail(name, decoderReason(handle.get()));
    return image;
}

JpegFile &JpegFile::operator=(JpegFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_size = other.m_size;
        other.m_fd = -1;
    }
    return *this;
}

JpegFile::~JpegFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

JpegFile openJpegFile(const std::string &path)
{
    // O_NONBLOCK keeps a FIFO under the picture's name from blocking the
    // open; it changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            fail(path, "the file does not exist");
        fail(path, std::string("the file cannot be opened (") + errnoText(err) + ")");
    }
    FdCloser closer{fd};   // on a failure below

    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(path, std::string("the file cannot be read (") + errnoText(errno) + ")");
    if (S_ISDIR(st.st_mode))
        fail(path, "it is a folder");
    if (!S_ISREG(st.st_mode))
        fail(path, "it is not a regular file");
    if (st.st_size == 0)
        fail(path, "the file is empty");
    if (st.st_size > MaxJpegFileBytes)
        fail(path, "the file is too large");
    closer.fd = -1;
    return JpegFile(fd, static_cast<std::size_t>(st.st_size));
}

std::size_t readJpegBytes(const JpegFile &file, unsigned char *to, std::size_t size, std::size_t offset,
                          const std::string &path)
{
    std::size_t done = 0;
    // One read normally takes it all; the loop covers short reads and signals.
    while (done < size) {
        const ssize_t n = ::pread(file.fd(), to + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(path, std::string("the file cannot be read (") + errnoText(errno) + ")");
        if (n == 0)
            break;   // the file shrank since it was opened
        done += static_cast<std::size_t>(n);
    }
    return done;
}

JpegBytes readJpegFile(const std::string &path)
{
    const JpegFile file = openJpegFile(path);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[file.size()]);
    const std::size_t done = readJpegBytes(file, buffer.get(), file.size(), 0, path);
    return {std::move(buffer), done};
}

QImage loadJpeg(const std::string &path, QImage::Format format)
{
    const JpegBytes bytes = readJpegFile(path);
    return decodeJpeg(bytes.data.get(), bytes.size, path, format);
}

} // namespace tavrel
