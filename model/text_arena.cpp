#include "model/text_arena.h"

#include <algorithm>
#include <cstring>

namespace {

// Chunks start small, so that a short document takes little, and double up to a size that
// the C library maps on its own and so gives back to the system when it is freed.
constexpr std::size_t kFirstChunk = 64 * 1024;
constexpr std::size_t kLargestChunk = 64 * 1024 * 1024;

}  // namespace

char* TextArena::Allocate(std::size_t size) {
    if (size == 0) {
        return nullptr;
    }
    if (chunks.empty() || chunks.back().size - chunks.back().used < size) {
        const std::size_t grown =
            chunks.empty() ? kFirstChunk : std::min(chunks.back().size * 2, kLargestChunk);
        // A text larger than a chunk gets a chunk of its own.
        const std::size_t chunkSize = std::max(size, grown);
        chunks.push_back(Chunk{platform::AllocateLargeBlock(chunkSize), chunkSize, 0});
    }
    Chunk& chunk = chunks.back();
    char* text = chunk.bytes.get() + chunk.used;
    chunk.used += size;
    usedBytes += size;
    return text;
}

const char* TextArena::Store(std::string_view a, std::string_view b, std::string_view c) {
    char* const first = Allocate(a.size() + b.size() + c.size());
    char* out = first;
    for (const std::string_view text : {a, b, c}) {
        // An empty text may have no data pointer at all; memcpy must not see it.
        if (!text.empty()) {
            std::memcpy(out, text.data(), text.size());
            out += text.size();
        }
    }
    return first;
}

bool TextArena::IsWasteful() const {
    return deadBytes >= kFirstChunk && deadBytes > LiveBytes();
}

void TextArena::Clear() {
    std::vector<Chunk>().swap(chunks);
    usedBytes = 0;
    deadBytes = 0;
}
