#pragma once
// Files on a POSIX system: the FileAccess the core uses, and the one atomic
// writer behind every file the program writes (INI files, the desktop
// launcher, ~/.xscreensaver).
#include "core/fileaccess.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tavrel {

// The whole regular file at path, symbolic links followed; nullopt when nothing
// is there or it is a folder, FIFO, socket or device (opened without blocking,
// so a FIFO never hangs the caller). Throws FileTooLargeError when it holds more
// than maxBytes, ReadError when it is there but cannot be read.
std::optional<std::string> readRegularFile(const std::string &path, std::size_t maxBytes);

struct ReplaceOptions {
    // Follow: a symbolic link at the path stays and its target is replaced (a
    // settings file kept in a dotfiles folder). Replace: the link itself is
    // replaced by the new file and its target left alone.
    enum class Links { Follow, Replace };
    Links links = Links::Follow;
    // The mode a new file is created with before the umask takes its bits off.
    mode_t newFileMode = 0666;
    // True: a replaced file keeps its mode, and one the user may not write is
    // refused even where its folder could be written. False: the file always
    // gets newFileMode less the umask (a file of the program's own, like the
    // launcher).
    bool keepExisting = true;
};

// Replaces the file at path with content in one step: a temporary file in the
// same folder (close-on-exec) is written, flushed to disk and renamed over it,
// so readers see the old file or the new one, never a part. Throws WriteError
// naming path on failure; the old file is then untouched and no temporary file
// is left.
void replaceFileAtomically(const std::string &path, std::string_view content,
                           const ReplaceOptions &options = {});

// Test seam: when set, every replacement stops after the temporary file is
// complete and before it replaces the file, as an interrupted write would.
void setFailBeforeRenameForTest(bool fail);

class PosixFileAccess final : public FileAccess {
public:
    std::optional<std::string> readFile(const std::string &path,
                                        std::size_t maxBytes) const override;
    std::string resolveCaseBlind(const std::string &path) const override;
    void replaceFile(const std::string &path, const std::string &content) const override;
};

// The instance registered as FileAccess::standard() in every program and test
// that links the platform's file library.
const PosixFileAccess &posixFileAccess();

} // namespace tavrel
