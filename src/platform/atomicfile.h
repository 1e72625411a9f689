#pragma once
#include <string>
#include <sys/types.h>

namespace tavrel {

// Replaces `path` with `content` in one step: a temporary file in the same
// folder is written, flushed to disk and renamed over it, so readers see the
// old file or the new one, never a part. A symlink at `path` is followed and
// its target replaced. Throws WriteError naming `path` on failure; the old
// file is then untouched.
void writeFileAtomically(const std::string &path, const std::string &content, mode_t mode);

} // namespace tavrel
