#include "platform/sectionpreload.h"

#include <sys/resource.h>
#include <sys/stat.h>

namespace tavrel {

namespace {
// Half way down: it still gets a share of a busy machine.
constexpr int PreloadNice = 10;
} // namespace

std::optional<Section> sectionToPrefetch(int position, int sectionFlag, bool forward)
{
    if (sectionFlag == 0)
        return forward && position > SectionSplit - PrefetchDistance ? std::optional(Section::B) : std::nullopt;
    if (forward)
        return position > WrapPosition - PrefetchDistance ? std::optional(Section::A) : std::nullopt;
    return position < SectionSplit + PrefetchDistance ? std::optional(Section::A) : std::nullopt;
}

SectionPreloader::SectionPreloader(Loader load, Starter start)
    : m_load(std::move(load)), m_start(std::move(start))
{
    if (!m_start)
        m_start = [](std::function<void()> work) {
            return std::thread([work = std::move(work)] {
                // Work ahead of need: the window and the X server come first.
                // At start-up the first section decodes while the window is
                // built and painted, and is there by the time it is shown;
                // later ones have seconds to spare.
                ::setpriority(PRIO_PROCESS, 0, PreloadNice);   // this thread only, on Linux
                work();
            });
        };
}

SectionPreloader::~SectionPreloader()
{
    wait();
}

std::optional<SectionPreloader::FileId> SectionPreloader::identify(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                  static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                  static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

void SectionPreloader::wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

void SectionPreloader::clear()
{
    wait();
    m_path.clear();
    m_image.reset();
    m_error = nullptr;
}

void SectionPreloader::prefetch(const std::string &path, SectionView view)
{
    if (!m_done.load(std::memory_order_acquire))
        return;   // one decode at a time; never block the caller
    const std::optional<FileId> id = identify(path);
    if (m_path == path && id && *id == m_id)
        return;   // held and still current
    clear();      // the worker has finished: this only frees what it left
    if (!id)
        return;   // missing: the switch loads it and reports the error itself
    m_path = path;
    m_id = *id;
    m_done.store(false, std::memory_order_release);
    try {
        m_worker = m_start([this, path, view] {
            try {
                m_image = m_load(path, view);
            } catch (...) {
                m_error = std::current_exception();
            }
            m_done.store(true, std::memory_order_release);
        });
    } catch (const std::exception &) {
        // No worker: nothing is held, and a later call may try again.
        m_path.clear();
        m_done.store(true, std::memory_order_release);
    }
}

SectionPreloader::Picture SectionPreloader::take(const std::string &path, SectionView view)
{
    if (m_path == path) {
        wait();
        const std::optional<FileId> now = identify(path);
        const bool current = now && *now == m_id;
        Picture image = std::move(m_image);
        std::exception_ptr error = m_error;
        clear();
        if (current) {
            if (error)
                std::rethrow_exception(error);
            return image;
        }
        // Changed or removed since the preload: load it as if there had been none.
    }
    return m_load(path, view);
}

} // namespace tavrel
