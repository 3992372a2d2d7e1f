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

// From this call on, large blocks go back to the system a moment after they are freed, on a
// thread of their own (unmapping ten million orders' pages takes the kernel a fifth of a
// second, which New and closing the window need not wait for). Only for a program that does
// not fork: a child forked while that thread is at work may hang in the C library or a
// sanitizer's locks. Without the call a freed block goes back at once.
void GiveBackLargeBlocksLater();

#ifndef _WIN32
// Closes a save's descriptor of the file it replaced (its name now the new file's): where that
// is the file's last, the system frees the old content at this close, which for ten million
// orders on a file system in memory takes it a tenth of a second. After
// GiveBackLargeBlocksLater on the same thread as the blocks, so that a save returns once the
// new content is safe; else at once.
void GiveBackReplacedFile(int fd);
#endif

// Waits until every large block freed so far is back with the system, and every replaced
// file handed over is closed (for measuring).
void WaitForReleasedMemory();

}  // namespace platform
