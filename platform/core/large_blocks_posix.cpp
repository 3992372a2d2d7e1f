#include "platform/core/large_blocks.h"

#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>

namespace platform {

namespace {

// From this size on a block is a mapping of its own: the system hands out its pages zeroed
// as they are first written, and takes all of them back when it is freed. Smaller blocks come
// from the heap.
constexpr std::size_t kMappedFrom = 64 * 1024;

}  // namespace

void FreeLargeBlock::operator()(char* block) const {
    if (mapped != 0) {
        ::munmap(block, mapped);
    } else {
        std::free(block);
    }
}

LargeBlock AllocateLargeBlock(std::size_t size) {
    if (size < kMappedFrom) {
        void* block = std::calloc(size == 0 ? 1 : size, 1);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return LargeBlock(static_cast<char*>(block));
    }
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        throw std::bad_alloc();
    }
#if defined(MADV_NOHUGEPAGE)
    // Small pages only, measured: a large page makes one order in a page of slots cost 2 MB,
    // and with ten million orders on a busy machine the kernel's search for free large pages
    // made the open two to three times slower than with small pages; at a million they gained
    // nothing against the noise. Said here so that a system that hands out large pages on its
    // own does not either.
    ::madvise(block, size, MADV_NOHUGEPAGE);
#endif
    return LargeBlock(static_cast<char*>(block), FreeLargeBlock{size});
}

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    // Freed blocks below the mapping threshold stay with the heap otherwise, and a dropped
    // document would keep its whole size resident.
    malloc_trim(0);
#endif
}

}  // namespace platform
