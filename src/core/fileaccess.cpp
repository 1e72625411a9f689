/*
 * Keeps one process-wide pointer to the registered implementation; the object is not owned, so it
 * must outlive every use made through standard().
 */
#include "core/fileaccess.h"

#include <atomic>
#include <stdexcept>

namespace tavrel {

namespace {
std::atomic<const FileAccess *> g_standard{nullptr};
} // namespace

const FileAccess &FileAccess::standard()
{
    const FileAccess *files = g_standard.load();
    if (!files)
        throw std::logic_error("no file access registered: link the platform layer");
    return *files;
}

void FileAccess::registerStandard(const FileAccess &files) { g_standard.store(&files); }

} // namespace tavrel
