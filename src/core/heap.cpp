#include "core/heap.h"

#include <cstdlib>  // which tells the C library (__GLIBC__)
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvic {

void return_large_blocks_to_the_system() {
#if defined(__GLIBC__)
    // Setting the threshold also keeps the library from raising it as large blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void return_freed_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace tarvic
