#include "model/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    // Freed blocks below the mapping threshold stay with the heap otherwise, and a dropped
    // document would keep its whole size resident.
    malloc_trim(0);
#endif
}
