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
// A picture file opened for reading and checked as readJpegFile checks it; the
// descriptor is closed with the object.
class JpegFile final {
public:
    JpegFile() = default;
    JpegFile(int fd, std::size_t size) : m_fd(fd), m_size(size) {}
    JpegFile(JpegFile &&other) noexcept : m_fd(other.m_fd), m_size(other.m_size) { other.m_fd = -1; }
    JpegFile &operator=(JpegFile &&other) noexcept;
    ~JpegFile();
    int fd() const { return m_fd; }
    std::size_t size() const { return m_size; }   // at the open
private:
    int m_fd = -1;
    std::size_t m_size = 0;
};
JpegFile openJpegFile(const std::string &path);
// Reads up to `size` bytes at `offset` (fewer only at the file's end);
// throws LoadError naming `path` when the system refuses.
std::size_t readJpegBytes(const JpegFile &file, unsigned char *to, std::size_t size, std::size_t offset,
                          const std::string &path);
// What the decoder's message `message` means, as loadJpeg's messages say it.
std::string jpegErrorReason(std::string message);
// The picture's size from the header of the JPEG bytes; throws LoadError as
// decodeJpeg does for bytes that are no JPEG or ask for too many pixels.
QSize checkJpegHeader(const unsigned char *data, std::size_t size, const std::string &name);
// The same for bytes in memory; `name` is used in messages.
QImage decodeJpeg(const unsigned char *data, std::size_t size, const std::string &name,
                  QImage::Format format = QImage::Format_RGB888);

} // namespace tavrel
