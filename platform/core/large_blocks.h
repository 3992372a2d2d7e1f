#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// Memory for the table's large, long-lived blocks: pages of order records and chunks of texts.
// A block comes zero-filled, and where the system can, it takes memory for a part of the block
// only once that part is written: a page of slots holding a single order then costs a few
// kilobytes, not the whole page, however the IDs of a document are spread.
struct FreeLargeBlock {
    // Of the mapping the block is, where it is one; 0 for a block from the heap.
    std::size_t mapped = 0;
    void operator()(char* block) const;
};
using LargeBlock = std::unique_ptr<char[], FreeLargeBlock>;

// Zero-filled. Throws std::bad_alloc when there is no memory.
LargeBlock AllocateLargeBlock(std::size_t size);

// Hands memory that the heap holds free back to the system, where the C library can.
void ReleaseFreedMemory();

// Large blocks go back to the system a moment after they are freed, on a thread of their own;
// this waits until all freed so far are back (for measuring what is left).
void WaitForReleasedMemory();

}  // namespace platform
