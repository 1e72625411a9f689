// A section picture opened both ways the window opens one: its bytes read at
// the open, or streamed from the file with the bytes read when a view first
// follows it. On any bytes both give the same outcome: the same message, or
// the same tiles wherever the view goes; never a crash. Pictures taller than
// a section (or larger than a few of them) are left out: they only cost time.
#include "core/errors.h"
#include "platform/jpegloader.h"
#include "platform/sectiontiles.h"

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string &filePath()
{
    static const std::string path = [] {
        char name[] = "/tmp/tavrel-fuzz-section-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            std::abort();
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

struct Outcome {
    std::string error;
    std::vector<QImage> tiles;
};

Outcome open(tavrel::SectionTiles::Bytes bytes)
{
    constexpr int View = 300;
    Outcome out;
    try {
        auto s = tavrel::SectionTiles::open(filePath(), 1, 0, View, bytes);
        for (const int left : {0, s->width() / 2, s->width() - View / 2, 0}) {
            s->follow(left, View);
            s->wait();
            const tavrel::TileSpan v = s->grid().visible(left, View);
            for (int t = v.first; t <= v.last; ++t)
                out.tiles.push_back(s->tile(t));
        }
    } catch (const tavrel::LoadError &e) {
        out.error = e.what();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        const QSize dims = tavrel::checkJpegHeader(data, size, "fuzz.jpg");
        if (dims.height() > 1200 || static_cast<long long>(dims.width()) * dims.height() > 4'000'000)
            return 0;
    } catch (const tavrel::LoadError &) {
        // Both opens must report it alike: go on.
    }
    std::FILE *f = std::fopen(filePath().c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    const Outcome whole = open(tavrel::SectionTiles::Bytes::AtOpen);
    const Outcome streamed = open(tavrel::SectionTiles::Bytes::Streamed);
    if (whole.error != streamed.error || whole.tiles.size() != streamed.tiles.size())
        std::abort();
    for (std::size_t i = 0; i < whole.tiles.size(); ++i)
        if (whole.tiles[i] != streamed.tiles[i])
            std::abort();
    return 0;
}
