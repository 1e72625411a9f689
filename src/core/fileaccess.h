#pragma once
// The core's only way to files. The core makes no operating-system calls; the
// platform layer implements this interface and registers its implementation as
// the standard one before any file is used.
#include <cstddef>
#include <optional>
#include <string>

namespace tavrel {

class FileAccess {
public:
    virtual ~FileAccess() = default;

    // The whole content of the regular file at path (symbolic links followed).
    // nullopt when nothing is there or it is not a regular file (a folder, a FIFO,
    // a device): such a name reads as absent and never blocks. Throws
    // FileTooLargeError when the file holds more than maxBytes, ReadError when a
    // regular file is there but cannot be read.
    virtual std::optional<std::string> readFile(const std::string &path,
                                                std::size_t maxBytes) const = 0;

    // The existing regular file the path names with the file name matched
    // without regard to ASCII letter case: the exact name first, else the first
    // case-blind match in byte order, else the path unchanged.
    virtual std::string resolveCaseBlind(const std::string &path) const = 0;

    // Replaces the file at path with content in one step, so readers see the old
    // file or the new one, never a part: a symbolic link is followed and its
    // target replaced; a replaced file keeps its mode, a new one gets the mode
    // the user's umask gives. A file the user may not write is refused even where
    // its folder could be written. Throws WriteError naming path on failure, the
    // old file then untouched.
    virtual void replaceFile(const std::string &path, const std::string &content) const = 0;

    // The implementation the platform registered. Throws std::logic_error when
    // none was registered (a program built without the platform layer).
    static const FileAccess &standard();
    static void registerStandard(const FileAccess &files);
};

} // namespace tavrel
