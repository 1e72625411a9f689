#include "platform/sectiontiles.h"

#include "core/errors.h"
#include "platform/jpegloader.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace tavrel {

namespace {

// Columns decoded on either side of a pass's tiles and then dropped: chroma
// upsampling at the edge of a cropped decode reads no neighbour, so the
// columns next to it could differ from a whole decode. Two MCUs cover it.
constexpr int CropMargin = 32;

// libjpeg's errors and warnings end the pass (a warning is a damaged file, as
// for the whole-picture loader); the message is kept for the report.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool skipsRowEnds = false;   // a narrowed stream (below): bytes before a marker are expected
};

void onError(j_common_ptr cinfo)
{
    auto *e = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    auto *e = reinterpret_cast<ErrorManager *>(cinfo->err);
    if (level < 0 && !(e->skipsRowEnds && cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA))
        onError(cinfo);   // a warning: corrupt data, a premature end
}

// --- Narrowed passes --------------------------------------------------------
//
// Once a file has been read whole without a fault, a pass for tiles that end
// at column `right` need not decode the entropy-coded data right of them: when
// every MCU row is its own restart interval, the stream is given to the
// decoder as a picture only `right` columns wide (frame width and restart
// interval patched). After the MCUs of that width the decoder looks for the
// row's restart marker and passes over the rest of the row's bytes unread,
// which costs a byte scan instead of Huffman decoding. Only the header is
// copied; the entropy-coded data is read in place.

unsigned readU16(const unsigned char *p) { return (unsigned(p[0]) << 8) | p[1]; }
void writeU16(unsigned char *p, unsigned v) { p[0] = static_cast<unsigned char>(v >> 8), p[1] = static_cast<unsigned char>(v); }

// Where the header's fields for a narrowed pass are; found once per file.
template <class NarrowPlan>
NarrowPlan planNarrowing(const unsigned char *data, std::size_t size, int width)
{
    NarrowPlan plan;
    std::size_t pos = 2;
    unsigned maxH = 1, maxV = 1, components = 0, interval = 0, height = 0;
    bool baseline = false;
    while (pos + 4 <= size && data[pos] == 0xFF) {
        const unsigned char marker = data[pos + 1];
        const std::size_t length = readU16(data + pos + 2);
        if (length < 2 || pos + 2 + length > size)
            return plan;
        const unsigned char *seg = data + pos + 4;
        if (marker == 0xC0 || marker == 0xC1) {
            if (length < 8)
                return plan;
            baseline = true;
            components = seg[5];
            if (length != 8 + 3 * std::size_t(components))
                return plan;
            for (unsigned c = 0; c < components; ++c) {
                maxH = std::max(maxH, unsigned(seg[6 + 3 * c + 1] >> 4));
                maxV = std::max(maxV, unsigned(seg[6 + 3 * c + 1] & 15));
            }
            height = readU16(seg + 1);
            plan.widthAt = pos + 4 + 3;
        } else if (marker == 0xDD && length == 4) {
            interval = readU16(seg);
            plan.intervalAt = pos + 4;
        } else if (marker == 0xDA) {
            if (!baseline || interval == 0 || length < 3 || seg[0] != components)
                return plan;
            plan.scanStart = pos + 2 + length;
            break;
        }
        pos += 2 + length;
    }
    if (plan.scanStart == 0 || maxH == 0)
        return plan;
    plan.mcuWidth = 8 * int(components == 1 ? 1 : maxH);
    plan.mcusPerRow = (width + plan.mcuWidth - 1) / plan.mcuWidth;
    const int mcuHeight = 8 * int(components == 1 ? 1 : std::max(1u, maxV));
    plan.mcuRows = (int(height) + mcuHeight - 1) / mcuHeight;
    plan.interval = int(interval);
    if (int(interval) < plan.mcusPerRow) {
        plan.splits = plan.mcusPerRow % int(interval) == 0 && plan.mcuRows > 0;
        return plan;
    }
    if (int(interval) % plan.mcusPerRow != 0)
        return plan;
    plan.rowsPerInterval = int(interval) / plan.mcusPerRow;
    plan.possible = true;
    return plan;
}

// --- Spliced passes ---------------------------------------------------------
//
// Where the restart interval divides a row (the section files cut each row
// into intervals of 9 MCUs), a pass for columns [left, right) needs, of each
// MCU row, only the intervals over those columns: the DC prediction starts
// afresh at each interval, so they decode alone. The pass hands the decoder
// those intervals of every row as one stream (their restart markers numbered
// anew, 0 to 7 in turn) behind the file's header with the frame width patched
// to theirs; the bytes left of them are neither read nor decoded. The offsets
// of the intervals are found once, by a byte scan of a file read whole without
// a fault (0xFF in the data is always followed by a stuffed 0).
//
// The edge columns of a spliced picture are not a whole decode's (chroma
// upsampling reads the neighbouring sample, which is not there): the pass's
// CropMargin keeps its tiles two MCUs clear of them.

// Finds the markers of the entropy-coded data fed in order, from its first
// byte; `expected`: the intervals the frame must have.
class IntervalScan {
public:
    explicit IntervalScan(std::size_t expected) : m_expected(expected) {}
    // `data` holds the file's bytes from `offset`; false once the data is not
    // as expected (then, or once done(), no more need be fed).
    bool feed(const unsigned char *data, std::size_t size, std::size_t offset)
    {
        for (std::size_t i = 0; i < size && !m_done; ++i) {
            if (!m_afterFF) {
                const void *ff = std::memchr(data + i, 0xFF, size - i);
                if (!ff)
                    break;
                i = std::size_t(static_cast<const unsigned char *>(ff) - data);
                m_afterFF = true;
                continue;
            }
            const unsigned char b = data[i];
            if (b == 0xFF)   // a fill byte before a marker
                continue;
            m_afterFF = false;
            if (b == 0x00)   // a stuffed data byte
                continue;
            if (offset + i > UINT32_MAX)
                return m_failed = true, false;
            m_ends.push_back(std::uint32_t(offset + i));
            if (b >= 0xD0 && b <= 0xD7) {
                // A restart marker: numbered 0 to 7 in turn, and one fewer than the intervals.
                if (b - 0xD0 != int((m_ends.size() - 1) % 8) || m_ends.size() >= m_expected)
                    return m_failed = true, false;
            } else {
                m_done = true;   // the marker after the scan
            }
        }
        return !m_failed;
    }
    bool done() const { return m_done; }
    // The ends of the intervals, or empty when the data did not have the expected ones.
    std::vector<std::uint32_t> take()
    {
        if (m_failed || !m_done || m_ends.size() != m_expected)
            return {};
        return std::move(m_ends);
    }

private:
    std::size_t m_expected;
    std::vector<std::uint32_t> m_ends;
    bool m_afterFF = false, m_done = false, m_failed = false;
};

// Reads `size` bytes at `offset` of `fd` whole; the errno of a refused read,
// or -1 for a file shorter than that.
int readAt(int fd, unsigned char *to, std::size_t size, std::size_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, to, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : -1;
        to += n, size -= std::size_t(n), offset += std::size_t(n);
    }
    return 0;
}

// Where a pass reads the stream: an optional patched header, then the file's
// own bytes from `restOffset` on, held in memory or read from the open file a
// chunk at a time.
struct PassInput {
    const std::vector<unsigned char> *header = nullptr;
    const unsigned char *bytes = nullptr;   // the whole file in memory, or null:
    const JpegFile *file = nullptr;         // read from here
    std::size_t size = 0;                   // the file's size
    std::size_t restOffset = 0;
};

constexpr std::size_t ChunkBytes = 64 * 1024;
// A streamed open finds the header (the markers up to the scan) in this many
// of the file's first bytes; a file with a longer header is read whole.
constexpr std::size_t HeaderBytes = 64 * 1024;

struct PassSource {
    jpeg_source_mgr pub;
    const PassInput *in;
    std::size_t offset;            // the next byte of the file to hand over
    bool inHeader;
    unsigned char *chunk;          // ChunkBytes, for reads from the file
    int readError;                 // errno of a refused read: the pass then ends
};

void sourceNoop(j_decompress_ptr) {}

boolean sourceFill(j_decompress_ptr cinfo)
{
    auto *src = reinterpret_cast<PassSource *>(cinfo->src);
    static const JOCTET eoi[2] = {0xFF, JPEG_EOI};
    const PassInput &in = *src->in;
    src->inHeader = false;
    if (src->offset < in.size && src->readError == 0) {
        if (in.bytes) {
            src->pub.next_input_byte = in.bytes + src->offset;
            src->pub.bytes_in_buffer = in.size - src->offset;
            src->offset = in.size;
            return TRUE;
        }
        for (;;) {
            const ssize_t n = ::pread(in.file->fd(), src->chunk, std::min(ChunkBytes, in.size - src->offset),
                                      static_cast<off_t>(src->offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                src->pub.next_input_byte = src->chunk;
                src->pub.bytes_in_buffer = std::size_t(n);
                src->offset += std::size_t(n);
                return TRUE;
            }
            if (n < 0)
                src->readError = errno;
            break;   // n == 0: the file is shorter than it was
        }
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = eoi;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void sourceSkip(j_decompress_ptr cinfo, long count)
{
    auto *src = reinterpret_cast<PassSource *>(cinfo->src);
    if (count <= 0)
        return;
    if (std::size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= std::size_t(count);
        return;
    }
    std::size_t rest = std::size_t(count) - src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    if (src->inHeader) {   // a skip out of the patched header: the file's bytes follow at restOffset
        src->inHeader = false;
        src->offset = src->in->restOffset;
    }
    const std::size_t left = src->offset < src->in->size ? src->in->size - src->offset : 0;
    src->offset += std::min(rest, left);
    if (rest > left) {   // past the end, as a memory source would be
        sourceFill(cinfo);
        sourceSkip(cinfo, long(rest - left));
    }
}

// Where the rows of a pass go: each decoded row, `columns` wide from column
// `left` of the picture, is handed to `row`.
struct RowSink {
    void (*row)(void *self, int y, const unsigned char *pixels, int left, int columns);
    void *self;
};

// One pass over the whole stream, transforming only columns [left, left +
// width) (widened by the decoder to its block grid). Plain data only in this
// frame: the error jump leaves it. Returns false with `message` set on a fault
// (and `readError` set when the system refused a read). `in.header`: when
// given, the patched header of a narrowed pass, read in place of the file's
// bytes before `in.restOffset`.
bool runPass(const PassInput &in, int left, int width, RowSink sink, char *message, int &readError,
             std::vector<unsigned char> &rowBuffer)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    PassSource source;
    std::unique_ptr<unsigned char[]> chunk(in.bytes ? nullptr : new unsigned char[ChunkBytes]);
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    err.message[0] = 0;
    err.skipsRowEnds = in.header != nullptr;
    readError = 0;
    source.readError = 0;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        std::strcpy(message, err.message);
        readError = source.readError;
        cinfo.src = nullptr;   // not libjpeg's to free
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    source.pub.init_source = sourceNoop;
    source.pub.fill_input_buffer = sourceFill;
    source.pub.skip_input_data = sourceSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = sourceNoop;
    source.in = &in;
    source.chunk = chunk.get();
    source.inHeader = in.header != nullptr;
    source.offset = in.header ? in.restOffset : 0;
    source.pub.next_input_byte = in.header ? in.header->data() : nullptr;
    source.pub.bytes_in_buffer = in.header ? in.header->size() : 0;
    cinfo.src = &source.pub;
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;   // QImage's RGB32 in memory
    cinfo.dct_method = JDCT_ISLOW;          // as the whole-picture loader
    cinfo.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&cinfo);
    JDIMENSION xoff = static_cast<JDIMENSION>(left), w = static_cast<JDIMENSION>(width);
    if (xoff != 0 || w != cinfo.output_width)
        jpeg_crop_scanline(&cinfo, &xoff, &w);
    if (rowBuffer.size() < std::size_t(cinfo.output_width) * 4)
        rowBuffer.resize(std::size_t(cinfo.output_width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rowBuffer.data();
        const int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
        sink.row(sink.self, y, rowBuffer.data(), static_cast<int>(xoff), static_cast<int>(cinfo.output_width));
    }
    jpeg_finish_decompress(&cinfo);
    cinfo.src = nullptr;   // not libjpeg's to free
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// True for a file of one interleaved scan with Huffman coding: every pass then
// streams it row by row in a few rows' memory.
bool streamable(const unsigned char *data, std::size_t size)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const bool ok = !cinfo.progressive_mode && !cinfo.arith_code && !jpeg_has_multiple_scans(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// Where the entropy-coded data of the first scan starts (just past the SOS
// segment), when the markers before it lie within the `size` bytes; else 0.
std::size_t scanDataStart(const unsigned char *data, std::size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 0;
    std::size_t pos = 2;
    while (pos + 2 <= size) {
        if (data[pos] != 0xFF)
            return 0;
        const unsigned char marker = data[pos + 1];
        if (marker == 0xFF) {   // fill byte before a marker
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {   // markers without a segment
            pos += 2;
            continue;
        }
        if (pos + 4 > size)
            return 0;
        const std::size_t end = pos + 2 + readU16(data + pos + 2);
        if (end > size)
            return 0;
        if (marker == 0xDA)
            return end;
        pos = end;
    }
    return 0;
}

[[noreturn]] void fail(const std::string &name, const std::string &reason)
{
    throw LoadError("Cannot load the picture " + name + ": " + reason);
}

} // namespace

SectionTiles::SectionTiles(int width, int height, int scale)
    : m_width(width), m_height(height), m_scale(std::max(1, scale)), m_grid(width, m_scale)
{
}

SectionTiles::~SectionTiles()
{
    wait();
}

std::unique_ptr<SectionTiles> SectionTiles::open(const std::string &path, int scale, int viewLeft, int viewWidth,
                                                Bytes bytes, FirstTiles first)
{
    if (bytes == Bytes::Streamed) {
        if (auto s = openStreamed(path, scale, viewLeft, viewWidth, first))
            return s;
    }
    JpegBytes whole = readJpegFile(path);
    const QSize size = checkJpegHeader(whole.data.get(), whole.size, path);
    if (!streamable(whole.data.get(), whole.size))
        return fromImage(decodeJpeg(whole.data.get(), whole.size, path, QImage::Format_RGB32), scale);
    std::unique_ptr<SectionTiles> s(new SectionTiles(size.width(), size.height(), scale));
    s->m_name = path;
    s->m_bytes = std::move(whole.data);
    s->m_size = whole.size;
    s->firstPass(viewLeft, viewWidth, first, planNarrowing<Narrowing>(s->m_bytes.get(), s->m_size, s->m_width));
    return s;
}

std::unique_ptr<SectionTiles> SectionTiles::openStreamed(const std::string &path, int scale, int viewLeft,
                                                        int viewWidth, FirstTiles first)
{
    JpegFile file = openJpegFile(path);
    const std::optional<Stamp> stamp = stampOf(file);
    if (!stamp)
        return nullptr;   // the plain open reports it
    // The header: the markers up to the scan, found in the file's first bytes
    // (a file whose header is longer takes the plain open, as does one that is
    // not a single baseline scan, which is decoded whole).
    std::vector<unsigned char> head(std::min(file.size(), HeaderBytes));
    head.resize(readJpegBytes(file, head.data(), head.size(), 0, path));
    if (scanDataStart(head.data(), head.size()) == 0)
        return nullptr;
    const QSize size = checkJpegHeader(head.data(), head.size(), path);
    if (!streamable(head.data(), head.size()))
        return nullptr;
    std::unique_ptr<SectionTiles> s(new SectionTiles(size.width(), size.height(), scale));
    s->m_name = path;
    s->m_size = static_cast<std::size_t>(stamp->size);
    s->m_stamp = *stamp;
    s->m_file = std::move(file);
    const Narrowing plan = planNarrowing<Narrowing>(head.data(), head.size(), size.width());
    if (plan.possible || plan.splits)   // the header later passes patch
        s->m_header.assign(head.begin(), head.begin() + std::ptrdiff_t(plan.scanStart));
    s->firstPass(viewLeft, viewWidth, first, plan);
    return s;
}

void SectionTiles::firstPass(int viewLeft, int viewWidth, FirstTiles first, const Narrowing &plan)
{
    TileSpan span = first == FirstTiles::Urgent ? m_grid.urgent(viewLeft * m_scale, viewWidth * m_scale)
                                                : m_grid.visible(viewLeft * m_scale, viewWidth * m_scale);
    if (span.empty())
        span = {0, 0};
    m_tiles = decodeSpan(span);   // reads the whole stream: any fault is found here
    m_narrow = plan;
    m_checked = true;
    indexIntervals();
}

void SectionTiles::indexIntervals()
{
    const Narrowing &plan = m_narrow;
    if (!plan.splits || m_rewritten || (!m_bytes && m_header.empty()))
        return;
    // Every marker takes two bytes: a frame claiming more intervals than that
    // cannot be this file's (and is not worth a scan).
    const std::size_t expected = std::size_t(plan.mcuRows) * std::size_t(plan.mcusPerRow / plan.interval);
    if (expected > m_size / 2)
        return;
    IntervalScan scan(expected);
    if (m_bytes) {
        scan.feed(m_bytes.get() + plan.scanStart, m_size - plan.scanStart, plan.scanStart);
    } else {
        // From the page cache: the open has just read the file.
        std::vector<unsigned char> chunk(ChunkBytes);
        for (std::size_t at = plan.scanStart; at < m_size && !scan.done(); at += ChunkBytes) {
            const std::size_t n = std::min(ChunkBytes, m_size - at);
            if (readAt(m_file.fd(), chunk.data(), n, at) != 0 || !scan.feed(chunk.data(), n, at))
                return;
        }
        if (stampOf(m_file) != m_stamp)
            return;   // not the bytes the open checked
    }
    m_intervals = scan.take();
}

bool SectionTiles::splice(int left, int right, std::vector<unsigned char> &stream, int &origin) const
{
    const Narrowing &plan = m_narrow;
    const int perRow = plan.mcusPerRow / plan.interval;
    const int columns = plan.interval * plan.mcuWidth;   // of an interval
    const int j0 = std::max(0, left / columns), j1 = std::min(perRow - 1, (right - 1) / columns);
    if (j1 < j0 || (j0 == 0 && j1 == perRow - 1))
        return false;   // the whole width: a plain pass
    origin = j0 * columns;
    const unsigned char *ownHeader = m_bytes ? m_bytes.get() : m_header.data();
    stream.assign(ownHeader, ownHeader + plan.scanStart);
    writeU16(&stream[plan.widthAt], unsigned(std::min(m_width, (j1 + 1) * columns) - origin));
    unsigned written = 0;   // intervals in the stream, numbering its restart markers
    for (int r = 0; r < plan.mcuRows; ++r) {
        const std::size_t first = std::size_t(r) * std::size_t(perRow) + std::size_t(j0);
        const std::size_t last = first + std::size_t(j1 - j0);
        const std::size_t from = first == 0 ? plan.scanStart : m_intervals[first - 1] + 1;
        const std::size_t to = m_intervals[last] - 1;   // the 0xFF of the marker after them
        if (to < from || to > m_size)
            return false;
        const std::size_t at = stream.size();
        stream.resize(at + (to - from));
        if (m_bytes)
            std::memcpy(stream.data() + at, m_bytes.get() + from, to - from);
        else if (readAt(m_file.fd(), stream.data() + at, to - from, from) != 0)
            return false;   // the plain pass meets the fault and deals with it
        for (std::size_t k = first; k < last; ++k) {
            unsigned char *marker = stream.data() + at + (m_intervals[k] - from);
            if (marker[-1] != 0xFF || (marker[0] & 0xF8) != 0xD0)
                return false;   // not the bytes indexed
            *marker = static_cast<unsigned char>(0xD0 + written++ % 8);
        }
        if (r + 1 < plan.mcuRows) {
            stream.push_back(0xFF);
            stream.push_back(static_cast<unsigned char>(0xD0 + written++ % 8));
        }
    }
    stream.push_back(0xFF);
    stream.push_back(JPEG_EOI);
    return true;
}

std::optional<SectionTiles::Stamp> SectionTiles::stampOf(const JpegFile &file)
{
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        return std::nullopt;
    return Stamp{static_cast<long long>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
                 st.st_ctim.tv_nsec};
}

std::unique_ptr<SectionTiles> SectionTiles::fromImage(QImage picture, int scale)
{
    std::unique_ptr<SectionTiles> s(new SectionTiles(picture.width(), picture.height(), scale));
    s->m_whole = picture.format() == QImage::Format_RGB32 ? std::move(picture)
                                                           : picture.convertToFormat(QImage::Format_RGB32);
    return s;
}

SectionTiles::Tiles SectionTiles::decodeSpan(TileSpan span) const
{
    Tiles tiles;
    span.first = std::max(span.first, 0);
    span.last = std::min(span.last, m_grid.tileCount() - 1);
    if (span.empty())
        return tiles;
    for (int t = span.first; t <= span.last; ++t) {
        QImage tile(m_grid.tileRight(t) - m_grid.tileLeft(t), m_height, QImage::Format_RGB32);
        if (tile.isNull())
            fail(m_name.empty() ? std::string("(in memory)") : m_name,
                 "there is not enough memory for " + std::to_string(tile.width()) + " x " + std::to_string(m_height)
                     + " pixels");
        tiles.emplace(t, std::move(tile));
    }
    if (!m_whole.isNull()) {
        for (auto &[t, tile] : tiles)
            for (int y = 0; y < m_height; ++y)
                std::memcpy(tile.scanLine(y), m_whole.constScanLine(y) + std::size_t(m_grid.tileLeft(t)) * 4,
                            std::size_t(tile.width()) * 4);
        return tiles;
    }
    const int left = std::max(0, m_grid.tileLeft(span.first) - CropMargin);
    const int right = std::min(m_width, m_grid.tileRight(span.last) + CropMargin);
    struct Target {
        Tiles *tiles;
        const TileGrid *grid;
        int origin;   // the picture column of the decoded picture's first
    } target{&tiles, &m_grid, 0};
    RowSink sink{[](void *self, int y, const unsigned char *pixels, int rowLeft, int columns) {
                     auto *t = static_cast<Target *>(self);
                     rowLeft += t->origin;
                     for (auto &[index, tile] : *t->tiles) {
                         // Always true for the bytes the open checked; a file
                         // rewritten in place since may be of another size.
                         const int from = t->grid->tileLeft(index) - rowLeft;
                         if (y >= tile.height() || from < 0 || from + tile.width() > columns)
                             continue;
                         std::memcpy(tile.scanLine(y), pixels + std::size_t(from) * 4, std::size_t(tile.width()) * 4);
                     }
                 },
                 &target};
    char message[JMSG_LENGTH_MAX];
    std::vector<unsigned char> rowBuffer;
    // After the first pass the file is known sound: later ones decode only
    // the intervals over their tiles, or stop each row at the tiles' right edge.
    m_spliced.store(false, std::memory_order_release);
    if (m_checked && !m_rewritten && !m_intervals.empty()) {
        std::vector<unsigned char> stream;
        int origin = 0;
        if (splice(left, right, stream, origin)) {
            PassInput in;
            in.bytes = stream.data();
            in.size = stream.size();
            target.origin = origin;
            int readError = 0;
            if (runPass(in, left - origin, right - left, sink, message, readError, rowBuffer)) {
                m_spliced.store(true, std::memory_order_release);
                return tiles;
            }
            // Not the bytes indexed at the open: the pass below reads the file
            // as it is and deals with what it finds as every pass does.
            target.origin = 0;
        }
    }
    std::vector<unsigned char> header;
    const Narrowing &plan = m_narrow;
    const unsigned char *ownHeader = m_bytes ? m_bytes.get() : m_header.empty() ? nullptr : m_header.data();
    if (m_checked && !m_rewritten && plan.possible && ownHeader) {
        const int narrow = std::min(m_width, (right + plan.mcuWidth - 1) / plan.mcuWidth * plan.mcuWidth);
        if (narrow < m_width) {
            header.assign(ownHeader, ownHeader + plan.scanStart);
            writeU16(&header[plan.widthAt], unsigned(narrow));
            writeU16(&header[plan.intervalAt], unsigned(narrow / plan.mcuWidth * plan.rowsPerInterval));
        }
    }
    PassInput in;
    in.header = header.empty() ? nullptr : &header;
    in.bytes = m_bytes.get();
    in.file = m_bytes ? nullptr : &m_file;
    in.size = m_size;
    in.restOffset = plan.scanStart;
    int readError = 0;
    if (!runPass(in, left, right - left, sink, message, readError, rowBuffer)) {
        if (m_rewritten || (m_checked && readError != 0)) {
            // Bytes other than those checked at the open, or a file that can
            // no longer be read (a disk or network fault): what they cannot
            // give is drawn black rather than ending the program.
            for (auto &[t, tile] : tiles)
                tile.fill(Qt::black);
            return tiles;
        }
        if (readError != 0)
            fail(m_name, "the file cannot be read (" + std::system_category().message(readError) + ")");
        fail(m_name, jpegErrorReason(message));
    }
    return tiles;
}

void SectionTiles::wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

void SectionTiles::collect()
{
    if (!m_done.load(std::memory_order_acquire))
        return;
    wait();
    // The view may have moved on while the pass ran: only what it keeps.
    for (auto &[t, tile] : m_fresh)
        if (!m_followed || m_keep.contains(t))
            m_tiles.try_emplace(t, std::move(tile));
    if (!m_fresh.empty())
        m_idle = false;
    m_fresh.clear();
}

void SectionTiles::follow(int viewLeft, int viewWidth)
{
    const int left = viewLeft * m_scale, width = viewWidth * m_scale;
    // What follows depends only on the tiles the view shows and the tiles
    // held: while both stay as they were when it last found nothing to do,
    // it has nothing to do (most ticks move the view inside the same tiles).
    const TileSpan view = m_grid.visible(left, width);
    if (m_idle && m_idleView == view)
        return;
    m_idle = false;
    const TileSpan keep = m_grid.kept(left, width);
    m_followed = true;
    m_keep = keep;
    collect();
    for (auto it = m_tiles.begin(); it != m_tiles.end();)
        it = keep.contains(it->first) ? std::next(it) : m_tiles.erase(it);
    if (!m_done.load(std::memory_order_acquire))
        return;   // one pass at a time
    // A pass may have ended since the collect above: its thread is joined and
    // its tiles kept before the next pass takes the thread's place.
    collect();
    const TileSpan span = m_grid.refill(left, width, [this](int t) { return m_tiles.count(t) != 0; });
    if (span.empty()) {
        m_idle = true;
        m_idleView = view;
        return;
    }
    m_done.store(false, std::memory_order_release);
    m_worker = std::thread([this, span] {
        try {
            checkStamp();
            m_fresh = decodeSpan(span);
        } catch (...) {
            // The file decoded whole before: only memory can fail here, and
            // the view's own decode reports that when it needs the tiles.
        }
        m_done.store(true, std::memory_order_release);
    });
}

void SectionTiles::ensure(TileSpan span)
{
    span.first = std::max(span.first, 0);
    span.last = std::min(span.last, m_grid.tileCount() - 1);
    auto missing = [&] {
        TileSpan m;
        for (int t = span.first; t <= span.last; ++t)
            if (!m_tiles.count(t)) {
                if (m.empty())
                    m.first = t;
                m.last = t;
            }
        return m;
    };
    collect();
    if (missing().empty())
        return;
    if (!m_done.load(std::memory_order_acquire)) {
        wait();   // the worker may be decoding them now
        collect();
    }
    const TileSpan m = missing();
    if (m.empty())
        return;
    checkStamp();
    for (auto &[t, tile] : decodeSpan(m))
        m_tiles.try_emplace(t, std::move(tile));
    m_idle = false;
}

QImage SectionTiles::tile(int t)
{
    if (t < 0 || t >= m_grid.tileCount())
        return QImage();
    ensure({t, t});
    return m_tiles.at(t);
}

void SectionTiles::checkStamp()
{
    if (!m_bytes && m_file.fd() >= 0 && !m_rewritten && stampOf(m_file) != m_stamp)
        m_rewritten = true;   // passes read the file as it is now, checking it whole
}

bool SectionTiles::holdsBytes()
{
    wait();
    collect();
    return m_bytes != nullptr;
}

bool SectionTiles::holds(int t)
{
    collect();
    return m_tiles.count(t) != 0;
}

int SectionTiles::heldCount()
{
    collect();
    return static_cast<int>(m_tiles.size());
}

int sectionScaleIn(const std::string &dir, Section section, double devicePixelRatio)
{
    std::error_code ec;
    return sectionScaleFor(devicePixelRatio,
                           sectionScaleFor(devicePixelRatio, true) > 1
                               && std::filesystem::is_regular_file(dir + sectionFileName(section, 2), ec));
}

std::unique_ptr<SectionTiles> openSection(const std::string &path, SectionView view)
{
    return SectionTiles::open(path, view.scale, view.left, view.width, SectionTiles::Bytes::Streamed,
                              view.lookahead ? SectionTiles::FirstTiles::Urgent : SectionTiles::FirstTiles::Shown);
}

} // namespace tavrel
