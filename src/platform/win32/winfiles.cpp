/*
 * Reads, respells and replaces files for the core through the Win32 wide-character calls. Reading
 * separates "nothing usable there" (nullopt) from "there but unreadable" (an exception). Replacing
 * goes through a temporary file that is complete and flushed before it takes the target's name, so
 * a failed write leaves the old content in place. The Handle wrapper closes files even when an
 * exception leaves the function.
 */
#include "platform/win32/winfiles.h"

#include "core/errors.h"
#include "platform/win32/wintext.h"

#include <windows.h>

namespace tavrel {

using win::narrow;
using win::widen;

namespace {
// INVALID_HANDLE_VALUE, not null, marks "no file", because that is what CreateFileW returns on
// failure.
struct Handle {
    HANDLE h;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

std::size_t lastSeparator(const std::string &path)
{
    return path.find_last_of("/\\");
}
} // namespace

std::optional<std::string> WinFileAccess::readFile(const std::string &path, std::size_t maxBytes) const
{
    const std::wstring wide = widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Folders are sorted out here because opening one with CreateFileW would fail and end up as a
    // ReadError.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // Full sharing lets other programs go on writing, renaming or deleting the file while it is
    // read.
    Handle f{CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // The file can vanish between the attribute check and the open; that still counts as
        // nothing there.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        throw ReadError(path);
    }
    if (GetFileType(f.h) != FILE_TYPE_DISK)
        return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f.h, &size))
        throw ReadError(path);
    // Checked before the buffer is allocated. A file of exactly maxBytes is accepted.
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        throw FileTooLargeError(path, maxBytes);
    std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        DWORD got = 0;
        // Reads go in pieces of at most 1 MiB, which keeps the count within a DWORD: 2.5 MiB takes
        // pieces of 1, 1 and 0.5 MiB.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
        if (!ReadFile(f.h, content.data() + done, want, &got, nullptr))
            throw ReadError(path);
        if (got == 0)
            break;   // the file shrank while it was read
        done += got;
    }
    // Cuts off the zero bytes left at the end if the file shrank.
    content.resize(done);
    return content;
}

std::string WinFileAccess::resolveCaseBlind(const std::string &path) const
{
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileW(widen(path).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    FindClose(h);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return path;
    const std::size_t slash = lastSeparator(path);
    // Just the last part is respelled; the folder part stays as the caller wrote it. If the folder
    // lists "Tavrel.ini", then "C:/data/TAVREL.INI" becomes "C:/data/Tavrel.ini".
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + narrow(found.cFileName);
}

void WinFileAccess::replaceFile(const std::string &path, const std::string &content) const
{
    const std::wstring target = widen(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        throw WriteError(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Only a file on disk is ever replaced: a name that opens a device or
        // a pipe is refused, as a refused write is.
        Handle existing{CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
        // An existing file that cannot be opened here is not refused yet; the final move decides.
        if (existing.h != INVALID_HANDLE_VALUE && GetFileType(existing.h) != FILE_TYPE_DISK)
            throw WriteError(path);
    }
    // The temporary file goes beside the target so that the move stays on one volume and is a
    // rename, not a copy.
    const std::size_t slash = lastSeparator(path);
    const std::wstring folder = slash == std::string::npos ? L"." : widen(path.substr(0, slash + 1));
    wchar_t temp[MAX_PATH * 2];
    // Creates the (empty) temporary file: fails when the folder is missing or refused.
    if (GetTempFileNameW(folder.c_str(), L"tav", 0, temp) == 0)
        throw WriteError(path);
    bool ok = false;
    {
        // The inner block closes this handle before the move; opened without sharing, it would
        // block the rename.
        Handle f{CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (f.h != INVALID_HANDLE_VALUE) {
            ok = true;
            std::size_t done = 0;
            while (ok && done < content.size()) {
                DWORD wrote = 0;
                const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
                // A short write counts as failure, so a truncated file does not replace the
                // target.
                ok = WriteFile(f.h, content.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
                done += wrote;
            }
            // Flushed before the move, so the new name does not point at content still waiting in
            // the cache.
            ok = ok && FlushFileBuffers(f.h);
        }
    }
    ok = ok && MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileW(temp);
        throw WriteError(path);
    }
}

const WinFileAccess &winFileAccess()
{
    // Built on first call, so the registration that runs during static initialisation gets a
    // finished object whatever the order of source files.
    static const WinFileAccess files;
    return files;
}

} // namespace tavrel
