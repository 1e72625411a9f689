#include "platform/memory.h"

#include <cstdlib>   // defines __GLIBC__ where the C library is glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace tavrel {

void keepLargeBlocksMapped()
{
#ifdef __GLIBC__
    // Smaller than a whole tile (256 x 297 pixels, 304 kB); a fixed
    // value also turns glibc's raising of it off.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

bool makeResident(void *data, std::size_t bytes)
{
#if defined(__linux__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23   // Linux 5.14; older kernels refuse it, which changes nothing
#endif
    if (!data || bytes == 0)
        return false;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    return ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

} // namespace tavrel
