#pragma once
// How the program's memory is taken from and returned to the system.

#include <cstddef>

namespace tavrel {

// Every block of a picture tile's size or more gets a mapping of its own,
// given back to the system when it is freed. Without this, glibc raises its
// threshold for such mappings the first time a large block is freed; from
// then on tiles and section files come from the heap (one per thread that
// decoded them), whose freed memory stays resident: the memory the program
// holds would grow with the pictures it has shown, not follow what it shows.
// Call first thing in main().
void keepLargeBlocksMapped();

// The pages of [data, data + bytes), writable memory the program is about to
// fill, made resident in one request to the system, instead of one page fault
// for every page the first writes touch. Best effort: where the system cannot
// (before Linux 5.14, other systems), the first writes fault the pages in as
// before. The contents stay as they are. True when the system did it.
bool makeResident(void *data, std::size_t bytes);

} // namespace tavrel
