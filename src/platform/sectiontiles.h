#pragma once
// A section picture held as its compressed file and decoded a few tiles at a
// time (core/tileplan.h says which): the memory it takes follows the view,
// not the picture's length.
//
// open() reads the file and decodes the tiles of a first view in one pass.
// That first pass reads the whole entropy-coded stream (only the columns
// asked for are transformed and converted), so it finds every fault a whole
// decode would, with the same message; later passes over the same bytes in
// cannot fail. Where the file's restart intervals cut every MCU row alike
// (the section files), a later pass reads and decodes only the intervals over
// its tiles; where each row is one interval, it decodes each row only as far
// as its tiles reach.
// A file that changes or vanishes afterwards changes nothing. The pixels of a
// tile are those of a whole decode of the file (RGB32).
//
// A section the program opens (Bytes::Streamed) never holds its file's bytes:
// it keeps the open file, and every pass reads it a chunk at a time (later
// passes from the page cache, skipping what the tiles do not need). On a 2x
// screen the bytes are 7 to 8 MB a section. Reading from the same open file
// means a file removed or replaced by another since the open still changes
// nothing. A file rewritten in place (its size or times differ from the
// open's) is decoded from its new bytes from then on, each pass checking them
// whole; tiles that cannot be decoded from them are drawn black.
//
// A file that is not baseline (progressive, arithmetic-coded) is decoded whole
// once and cut into tiles from that picture.
//
// Calls come from one thread (the user-interface thread), except that the
// object decodes ahead on a worker of its own (follow()).
#include "core/tileplan.h"
#include "platform/jpegloader.h"

#include <QImage>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavrel {

class SectionTiles final {
public:
    // Reads `path` and decodes the tiles urgent for a view of `viewWidth`
    // scroll positions at `viewLeft` (scroll positions). `scale`: the file's
    // pixels per scroll position. Throws LoadError (the messages of loadJpeg).
    // `bytes`: held from the open, or never (streamed; see above).
    // `first`: the tiles the open decodes: those urgent for the view (its own
    // and the start of its lookahead), or only those it shows.
    enum class Bytes { AtOpen, Streamed };
    enum class FirstTiles { Urgent, Shown };
    static std::unique_ptr<SectionTiles> open(const std::string &path, int scale, int viewLeft, int viewWidth,
                                              Bytes bytes = Bytes::AtOpen, FirstTiles first = FirstTiles::Urgent);
    // A picture already decoded, cut into tiles as it is needed.
    static std::unique_ptr<SectionTiles> fromImage(QImage picture, int scale);
    ~SectionTiles();
    SectionTiles(const SectionTiles &) = delete;
    SectionTiles &operator=(const SectionTiles &) = delete;

    int width() const { return m_width; }     // the picture's own pixels
    int height() const { return m_height; }
    int scale() const { return m_scale; }
    const TileGrid &grid() const { return m_grid; }

    // The view moved to `viewLeft` (scroll positions) and is `viewWidth`
    // wide: tiles it no longer keeps are dropped, and a pass for the tiles it
    // wants ahead starts on the worker when one is due.
    void follow(int viewLeft, int viewWidth);
    // Decodes now, in one pass, the tiles of `span` that are not held
    // (waiting first for a pass on the worker, which may hold them). Throws
    // LoadError only when memory runs out.
    void ensure(TileSpan span);
    // The tile `tile`, decoded now when it is not held (waiting for a pass on
    // the worker that is decoding it). Null only past the picture's end.
    QImage tile(int tile);
    // Tiles held decoded (the count for tests; holds() also tells the view
    // which tiles it may copy ahead from without decoding), and whether a
    // pass is running (for tests).
    int heldCount();
    bool holds(int tile);
    bool decoding() const { return !m_done.load(std::memory_order_acquire); }
    // Whether the file's bytes are held in memory (for tests).
    bool holdsBytes();
    // Whether the last pass decoded only the restart intervals over its tiles (for tests).
    bool lastPassSpliced() const { return m_spliced.load(std::memory_order_acquire); }
    // Whether the file is kept open (for tests).
    bool holdsFile() const { return m_file.fd() >= 0; }
    // Waits for the pass on the worker, if one runs.
    void wait();

private:
    SectionTiles(int width, int height, int scale);
    using Tiles = std::map<int, QImage>;
    struct Stamp {   // an open file's size and times, to see it rewritten in place
        long long size = -1, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Stamp &) const = default;
    };
    struct Narrowing {
        bool possible = false;
        std::size_t scanStart = 0, widthAt = 0, intervalAt = 0;
        int mcuWidth = 0, mcusPerRow = 0, rowsPerInterval = 0;
        int mcuRows = 0, interval = 0;   // MCU rows; MCUs per restart interval
        bool splits = false;             // the interval divides a row: passes may splice
    };
    // Where each restart interval of the scan ends: at(k) is the offset of
    // the second byte of the marker after interval k (a restart marker, or
    // the one ending the scan); its data is [at(k-1) + 1, at(k) - 1).
    using IntervalEnds = std::vector<std::uint32_t>;
    // Decodes `span` (whole tiles) in one pass; throws LoadError.
    Tiles decodeSpan(TileSpan span) const;
    // The stream of a pass for columns [left, right) made of the intervals
    // over them only, with its picture's first column; false (and nothing
    // spliced) where the file cannot give it.
    bool splice(int left, int right, std::vector<unsigned char> &stream, int &origin) const;
    // Indexes the intervals of a file read whole without a fault.
    void indexIntervals();
    // A streamed section's file rewritten in place since the open: from then
    // on no pass trusts it.
    void checkStamp();
    static std::unique_ptr<SectionTiles> openStreamed(const std::string &path, int scale, int viewLeft,
                                                      int viewWidth, FirstTiles first);
    // The pass of an open: the tiles `first` names for the view, reading the
    // whole stream; later passes then use `plan`.
    void firstPass(int viewLeft, int viewWidth, FirstTiles first, const Narrowing &plan);
    static std::optional<Stamp> stampOf(const JpegFile &file);
    void collect();   // takes the worker's finished tiles

    int m_width, m_height, m_scale;
    TileGrid m_grid;
    std::string m_name;
    std::unique_ptr<unsigned char[]> m_bytes;   // the file (baseline), or null:
    JpegFile m_file;                            // the open file a streamed section reads
    std::vector<unsigned char> m_header;        // its markers up to the scan
    std::size_t m_size = 0;
    Stamp m_stamp;                              // the open file as it was read
    bool m_rewritten = false;                   // rewritten in place since: no pass trusts the bytes
    bool m_checked = false;                     // read whole once without a fault
    Narrowing m_narrow;                         // how later passes stop each row early
    IntervalEnds m_intervals;                   // or splice the intervals they need (empty: they do not)
    QImage m_whole;                             // the picture (any other file)
    Tiles m_tiles;                              // held, by index
    bool m_followed = false;                    // follow() has named a view:
    TileSpan m_keep;                            // the tiles it keeps
    bool m_idle = false;                        // follow() found nothing to do for
    TileSpan m_idleView;                        // the tiles this view showed, and none was added since
    std::thread m_worker;
    std::atomic<bool> m_done{true};
    Tiles m_fresh;                              // the worker's result, read after wait()
    mutable std::atomic<bool> m_spliced{false}; // of the last pass (for tests)
};

// The scale of `section`'s picture in the program folder `dir` for a screen
// of `devicePixelRatio` (sectionScaleFor, with the 2x file looked for only
// where the ratio asks for it).
int sectionScaleIn(const std::string &dir, Section section, double devicePixelRatio);

// How the program opens a section for its window (at a switch, or ahead of
// it): streamed.
std::unique_ptr<SectionTiles> openSection(const std::string &path, SectionView view);

} // namespace tavrel
