#pragma once
// Decodes the next section picture on a worker thread while the current one is
// shown, so the switch itself only swaps pictures. To the window the load still
// happens at the switch: take() hands over the preloaded picture only when the
// file is the same one the worker read (device, inode, size and modification
// time unchanged); otherwise it loads the file there and then, as it would have
// without a preload. A preload that failed keeps its error, and take() throws
// it, so the error is reported at the switch as before.
//
// One worker at a time; the destructor waits for it. All calls come from one
// thread (the user-interface thread). A worker that cannot be started (the
// system refuses a thread) is no error: that preload is dropped and the switch
// loads the file itself, with its usual report if that fails too.
#include "core/sectionmodel.h"
#include "core/tileplan.h"
#include "platform/sectiontiles.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tavrel {

// How far ahead of a switch (in scroll positions) the next section is decoded.
// At the default speed (1 pixel each 50 ms) that is 100 s ahead; at 4 pixels
// each 10 ms, 5 s; a decode takes well under a second.
inline constexpr int PrefetchDistance = 2000;

// The section the scroll is heading for, when it is within PrefetchDistance of
// the switch that loads it; nothing elsewhere. `forward`: the position grows
// (positive step, or topic jumps); backward only the switch at SectionSplit
// can be reached.
std::optional<Section> sectionToPrefetch(int position, int sectionFlag, bool forward);

class SectionPreloader final {
public:
    using Picture = std::unique_ptr<SectionTiles>;
    // Opens `path` for a first view (see SectionTiles::open).
    using Loader = std::function<Picture(const std::string &path, SectionView view)>;
    // Starts the worker running `work`; throws std::system_error when the
    // system refuses a thread. Tests pass one that refuses.
    using Starter = std::function<std::thread(std::function<void()> work)>;

    explicit SectionPreloader(Loader load, Starter start = {});
    ~SectionPreloader();
    SectionPreloader(const SectionPreloader &) = delete;
    SectionPreloader &operator=(const SectionPreloader &) = delete;

    // Starts decoding `path` on the worker unless that file is already held or
    // being decoded. Cheap when there is nothing to do (one stat), so it may be
    // called on every tick. While a decode of another file is running it does
    // nothing; a later call starts the new one. A missing file is not preloaded.
    void prefetch(const std::string &path, SectionView view = {});

    // The picture of `path`: the preloaded one when the file is unchanged since
    // the preload read it (waiting for a decode still running), else a load now.
    // Throws what the loader throws, the kept error of a failed preload included.
    // The preloaded picture is handed over, not kept.
    Picture take(const std::string &path, SectionView view = {});

    // True while a preloaded picture (or its error) is held or being decoded.
    bool holds(const std::string &path) const { return !m_path.empty() && m_path == path; }
    // True while a decode runs on the worker.
    bool busy() const { return !m_done.load(std::memory_order_acquire); }

private:
    struct FileId {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const FileId &) const = default;
    };
    static std::optional<FileId> identify(const std::string &path);
    void wait();
    void clear();

    Loader m_load;
    Starter m_start;
    std::thread m_worker;
    std::atomic<bool> m_done{true};
    // Written by the worker, read only after wait().
    std::string m_path;          // the file held or being decoded; empty: none
    FileId m_id;                 // the file as it was before the worker read it
    Picture m_image;
    std::exception_ptr m_error;
};

} // namespace tavrel
