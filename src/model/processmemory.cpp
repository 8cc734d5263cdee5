#include "processmemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorlin {

void KeepFreedMemory() {
#if defined(__GLIBC__)
    // 32 MB is the largest block glibc's own threshold would grow to; a
    // fixed value also stops it from moving.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

} // namespace quorlin
