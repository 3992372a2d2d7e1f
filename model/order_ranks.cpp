/*
 * Takes a snapshot of a table's occupied slots and answers which ID has rank n. Take stores the
 * bits and a running count per block; IdAt finds the block by binary search, then walks its words
 * and bits.
 */
#include "model/order_ranks.h"

#include <algorithm>

#include "model/order_table.h"

namespace {

// Set bits of a word, without a call into the C runtime where the processor's population count
// is not among the target's instructions.
int Ones(std::uint64_t word) {
    // Adds up bits in pairs, fours and bytes; the multiplication then gathers the eight byte sums
    // in the top byte.
    word -= (word >> 1) & 0x5555555555555555ULL;
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
}

}  // namespace

void OrderRanks::Take(const COrderTable& table) {
    table.OccupiedBits(bits);
    const std::size_t blocks = (bits.size() + kWordsPerBlock - 1) / kWordsPerBlock;
    before.resize(blocks);
    std::uint32_t seen = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        // Stored before the block's own bits are counted, so before[0] is 0 and the search in IdAt
        // never lands in front of the first block.
        before[b] = seen;
        const std::size_t end = std::min(bits.size(), (b + 1) * kWordsPerBlock);
        for (std::size_t w = b * kWordsPerBlock; w < end; ++w) {
            seen += static_cast<std::uint32_t>(Ones(bits[w]));
        }
    }
    count = seen;
}

void OrderRanks::Clear() {
    bits.clear();
    before.clear();
    count = 0;
}

std::int32_t OrderRanks::IdAt(std::size_t n) const {
    if (n >= count) {
        return -1;
    }
    // The last block with fewer orders before it than n + 1 holds it.
    const auto block = static_cast<std::size_t>(
        std::upper_bound(before.begin(), before.end(), static_cast<std::uint32_t>(n)) -
        before.begin() - 1);
    // With before {0, 5, 5, 9} and n = 5 the block is 2, past the empty one, and left is 0.
    std::size_t left = n - before[block];
    for (std::size_t w = block * kWordsPerBlock; w < bits.size(); ++w) {
        std::uint64_t word = bits[w];
        const auto ones = static_cast<std::size_t>(Ones(word));
        if (left >= ones) {
            left -= ones;
            continue;
        }
        // Each round clears the lowest set bit, one order of lower rank.
        for (; left > 0; --left) {
            word &= word - 1;
        }
        int bit = 0;
        while ((word & 1) == 0) {
            word >>= 1;
            ++bit;
        }
        return static_cast<std::int32_t>(w * 64 + static_cast<std::size_t>(bit));
    }
    return -1;
}
