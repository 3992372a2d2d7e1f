#include "platform/core/large_blocks.h"

#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {

constexpr std::size_t kLargePage = 2 * 1024 * 1024;

}  // namespace

void FreeLargeBlock::operator()(char* block) const {
    std::free(block);
}

LargeBlock AllocateLargeBlock(std::size_t size) {
    void* block = nullptr;
    if (size >= kLargePage) {
        const std::size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
        block = std::aligned_alloc(kLargePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (block != nullptr) {
            // Only advice: where large pages are off, the block is ordinary memory.
            ::madvise(block, rounded, MADV_HUGEPAGE);
        }
#endif
    } else {
        block = std::malloc(size == 0 ? 1 : size);
    }
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return LargeBlock(static_cast<char*>(block));
}

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    // Freed blocks below the mapping threshold stay with the heap otherwise, and a dropped
    // document would keep its whole size resident.
    malloc_trim(0);
#endif
}

}  // namespace platform
