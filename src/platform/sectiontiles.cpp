#include "platform/sectiontiles.h"

#include "core/errors.h"
#include "platform/jpegloader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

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
};

void onError(j_common_ptr cinfo)
{
    auto *e = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        onError(cinfo);   // a warning: corrupt data, a premature end
}

// Where the rows of a pass go: each decoded row, `columns` wide from column
// `left` of the picture, is handed to `row`.
struct RowSink {
    void (*row)(void *self, int y, const unsigned char *pixels, int left, int columns);
    void *self;
};

// One pass over the whole stream, transforming only columns [left, left +
// width) (widened by the decoder to its block grid). Plain data only in this
// frame: the error jump leaves it. Returns false with `message` set on a fault.
bool runPass(const unsigned char *data, std::size_t size, int left, int width, RowSink sink, char *message,
             std::vector<unsigned char> &rowBuffer)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    err.message[0] = 0;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        std::strcpy(message, err.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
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

std::unique_ptr<SectionTiles> SectionTiles::open(const std::string &path, int scale, int viewLeft, int viewWidth)
{
    JpegBytes bytes = readJpegFile(path);
    const QSize size = checkJpegHeader(bytes.data.get(), bytes.size, path);
    if (!streamable(bytes.data.get(), bytes.size))
        return fromImage(decodeJpeg(bytes.data.get(), bytes.size, path, QImage::Format_RGB32, 1), scale);
    std::unique_ptr<SectionTiles> s(new SectionTiles(size.width(), size.height(), scale));
    s->m_name = path;
    s->m_bytes = std::move(bytes.data);
    s->m_size = bytes.size;
    const int k = s->m_scale;
    TileSpan first = s->m_grid.urgent(viewLeft * k, viewWidth * k);
    if (first.empty())
        first = {0, 0};
    s->m_tiles = s->decodeSpan(first);   // reads the whole stream: any fault is found here
    return s;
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
    } target{&tiles, &m_grid};
    RowSink sink{[](void *self, int y, const unsigned char *pixels, int rowLeft, int) {
                     auto *t = static_cast<Target *>(self);
                     for (auto &[index, tile] : *t->tiles)
                         std::memcpy(tile.scanLine(y), pixels + std::size_t(t->grid->tileLeft(index) - rowLeft) * 4,
                                     std::size_t(tile.width()) * 4);
                 },
                 &target};
    char message[JMSG_LENGTH_MAX];
    std::vector<unsigned char> rowBuffer;
    if (!runPass(m_bytes.get(), m_size, left, right - left, sink, message, rowBuffer))
        fail(m_name, jpegErrorReason(message));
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
    m_fresh.clear();
}

void SectionTiles::follow(int viewLeft, int viewWidth)
{
    const int left = viewLeft * m_scale, width = viewWidth * m_scale;
    const TileSpan keep = m_grid.kept(left, width);
    m_followed = true;
    m_keep = keep;
    collect();
    for (auto it = m_tiles.begin(); it != m_tiles.end();)
        it = keep.contains(it->first) ? std::next(it) : m_tiles.erase(it);
    if (!m_done.load(std::memory_order_acquire))
        return;   // one pass at a time
    const TileSpan span = m_grid.refill(left, width, [this](int t) { return m_tiles.count(t) != 0; });
    if (span.empty())
        return;
    m_done.store(false, std::memory_order_release);
    m_worker = std::thread([this, span] {
        try {
            m_fresh = decodeSpan(span);
        } catch (...) {
            // The bytes decoded whole before: only memory can fail here, and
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
    for (auto &[t, tile] : decodeSpan(m))
        m_tiles.try_emplace(t, std::move(tile));
}

QImage SectionTiles::tile(int t)
{
    if (t < 0 || t >= m_grid.tileCount())
        return QImage();
    ensure({t, t});
    return m_tiles.at(t);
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

} // namespace tavrel
