#pragma once

namespace quorlin {

// Keeps the memory that the program frees for its next allocations instead
// of handing it back to the kernel at once. Call it first thing in main().
//
// A keystroke's preview, a player frame and a send draw the same large
// pictures over and over (a 512 x 128 area is 256 KB). glibc returns blocks
// above 128 KB, and heap tops above 128 KB, to the kernel on every free, so
// every drawing paid a page fault for each 4 KB page again: on a virtual
// machine, where a fault costs about 10 us, that was two thirds of a
// keystroke. Blocks up to 32 MB now come from the heap, and up to 128 MB of
// free heap stays in the process. Without glibc this does nothing.
void KeepFreedMemory();

} // namespace quorlin
