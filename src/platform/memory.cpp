#include "platform/memory.h"

#include <cstdlib>   // defines __GLIBC__ where the C library is glibc
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavrel {

void keepLargeBlocksMapped()
{
#ifdef __GLIBC__
    // Smaller than a whole tile (256 x 297 pixels, 304 kB); a fixed
    // value also turns glibc's raising of it off.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

} // namespace tavrel
