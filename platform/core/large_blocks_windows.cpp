#include "platform/core/large_blocks.h"

#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <new>

namespace platform {

namespace {

constexpr std::size_t kLargePage = 2 * 1024 * 1024;

}  // namespace

// The C runtime has no aligned_alloc: aligned blocks come from _aligned_malloc and must go
// back through _aligned_free, so every block does, whatever its size.
void FreeLargeBlock::operator()(char* block) const {
    _aligned_free(block);
}

LargeBlock AllocateLargeBlock(std::size_t size) {
    void* block =
        size >= kLargePage
            ? _aligned_malloc((size + kLargePage - 1) / kLargePage * kLargePage, kLargePage)
            : _aligned_malloc(size == 0 ? 1 : size, alignof(std::max_align_t));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    // Zero-filled, as on every system; here it commits the whole block.
    std::memset(block, 0, size == 0 ? 1 : size);
    return LargeBlock(static_cast<char*>(block));
}

// The heap gives large freed blocks back to the system by itself, at once.
void ReleaseFreedMemory() {}

void GiveBackLargeBlocksLater() {}

void WaitForReleasedMemory() {}

}  // namespace platform
