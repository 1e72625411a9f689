#pragma once
// How the program's memory is returned to the system.

namespace tavrel {

// Every block of a picture tile's size or more gets a mapping of its own,
// given back to the system when it is freed. Without this, glibc raises its
// threshold for such mappings the first time a large block is freed; from
// then on tiles and section files come from the heap (one per thread that
// decoded them), whose freed memory stays resident: the memory the program
// holds would grow with the pictures it has shown, not follow what it shows.
// Call first thing in main().
void keepLargeBlocksMapped();

} // namespace tavrel
