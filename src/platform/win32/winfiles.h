#pragma once
// Files on Windows: the FileAccess the core uses. Every path is UTF-8 in the
// program and goes to Windows as UTF-16, so names outside the ANSI code page
// work; both '/' and '\' separate folders.
#include "core/fileaccess.h"

namespace tavrel {

class WinFileAccess final : public FileAccess {
public:
    // nullopt for nothing there, a folder or a device; FileTooLargeError past
    // maxBytes; ReadError when the file is there but cannot be read.
    std::optional<std::string> readFile(const std::string &path, std::size_t maxBytes) const override;
    // The file's name as the folder spells it (Windows' names are case-blind).
    std::string resolveCaseBlind(const std::string &path) const override;
    // A temporary file in the same folder, written and flushed, then moved over
    // the file with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
    // A read-only file is refused (WriteError) and left as it is; so is any
    // failure, with no temporary file left behind.
    void replaceFile(const std::string &path, const std::string &content) const override;
};

// The instance registered as FileAccess::standard() in every Windows program
// and test that links the file library.
const WinFileAccess &winFileAccess();

} // namespace tavrel
