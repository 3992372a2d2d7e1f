#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// Memory for the table's large, long-lived blocks: pages of order records and chunks of texts.
// Blocks of a couple of megabytes and more are placed so that the system can back them with
// large pages: a million orders then take a few hundred page faults instead of a hundred
// thousand, and giving them back is as quick.
struct FreeLargeBlock {
    void operator()(char* block) const;
};
using LargeBlock = std::unique_ptr<char[], FreeLargeBlock>;

// Throws std::bad_alloc when there is no memory.
LargeBlock AllocateLargeBlock(std::size_t size);

// Hands memory that the heap holds free back to the system, where the C library can.
void ReleaseFreedMemory();

}  // namespace platform
