/*
 * Turns JPEG data into 32-bit pixels, from memory or from a file. loadJpeg checks the file's size,
 * reads it whole and passes the bytes to decodeJpeg, which checks the header's dimensions before
 * allocating and decoding. Failures in either are thrown as LoadError carrying the path or name
 * given.
 */
#include "platform/win32/winjpeg.h"

#include "core/errors.h"
#include "platform/win32/wintext.h"

#include <windows.h>
#include <turbojpeg.h>

namespace tavrel::win {

namespace {
// The handle is null when TurboJPEG cannot start, so it is checked before use and before
// tjDestroy.
struct Decompressor {
    tjhandle h = tjInitDecompress();
    ~Decompressor()
    {
        if (h)
            tjDestroy(h);
    }
};
} // namespace

Picture decodeJpeg(const unsigned char *data, std::size_t size, const std::string &name)
{
    Decompressor tj;
    if (!tj.h)
        throw LoadError("Cannot decode " + name);
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.h, data, static_cast<unsigned long>(size), &width, &height, &subsamp, &colorspace) != 0)
        throw LoadError(name + " is not a valid JPEG picture");
    // Multiplied as long long, since the product may overflow an int. 8000 x 8000 is exactly the
    // 64,000,000 allowed; 8000 x 8001 is refused.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > MaxJpegPixels)
        throw LoadError(name + " is too large a picture");
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Rows are width * 4 bytes with no padding, matching the vector's layout. TJFLAG_STOPONWARNING
    // turns damage that would otherwise just warn, such as a cut-off file, into an error;
    // TJFLAG_LIMITSCANS refuses progressive files with an excessive number of scans.
    if (tjDecompress2(tj.h, data, static_cast<unsigned long>(size), reinterpret_cast<unsigned char *>(p.pixels.data()),
                      width, width * 4, height, TJPF_BGRX, TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        throw LoadError(name + " is damaged: " + tjGetErrorStr2(tj.h));
    return p;
}

Picture loadJpeg(const std::string &path)
{
    const HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw LoadError("Cannot open " + path);
    LARGE_INTEGER size{};
    // An empty file is refused too. The upper limit also keeps the size within the DWORD that
    // ReadFile takes.
    if (!GetFileSizeEx(h, &size) || size.QuadPart > MaxJpegFileBytes || size.QuadPart <= 0) {
        // The handle is plain, so it is closed by hand before each throw.
        CloseHandle(h);
        throw LoadError("Cannot read " + path);
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    const BOOL ok = ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(h);
    if (!ok || got != bytes.size())
        throw LoadError("Cannot read " + path);
    return decodeJpeg(bytes.data(), bytes.size(), path);
}

} // namespace tavrel::win
