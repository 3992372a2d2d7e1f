#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/large_blocks.h"

// The texts of many orders back to back in a few large chunks, instead of a heap block per
// text. A text stays where it is until Clear or a compaction; texts that are no longer used
// are only counted, so that the owner can compact once they outweigh the live ones.
class TextArena {
  public:
    TextArena() = default;
    TextArena(TextArena&&) noexcept = default;
    TextArena& operator=(TextArena&&) noexcept = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // Room for size bytes, valid until Clear; nullptr for size 0.
    char* Allocate(std::size_t size);
    // Copies the texts back to back into the arena and returns where the first begins.
    const char* Store(std::string_view a, std::string_view b, std::string_view c);
    // Marks size bytes as no longer used.
    void Release(std::size_t size) { deadBytes += size; }

    std::size_t LiveBytes() const { return usedBytes - deadBytes; }
    std::size_t DeadBytes() const { return deadBytes; }
    // Worth copying the live texts into a fresh arena: the dead ones take more room.
    bool IsWasteful() const;

    // Gives every chunk back.
    void Clear();

  private:
    struct Chunk {
        platform::LargeBlock bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Chunk> chunks;
    std::size_t usedBytes = 0;
    std::size_t deadBytes = 0;
};
