#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The slot states of a page eight at a time: which of eight slots hold an order, and which hold
// a done one, as one mask. A walk over a page then branches once per order instead of once per
// slot, and a slot taken or not at random costs no mispredicted branch.
namespace slot_masks {

// Slots per mask.
constexpr int kWidth = 8;

// Bit 8k+7 of a mask stands for slot k of the eight.
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;

inline std::uint64_t Load(const std::uint8_t* states) {
    std::uint64_t word = 0;
    std::memcpy(&word, states, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

// The slots whose state byte is not 0.
inline std::uint64_t NonZero(std::uint64_t word) {
    return (((word & kLow7) + kLow7) | word) & ~kLow7;
}

// The slots whose state byte, masked, equals value in every byte; exact, no false hits.
inline std::uint64_t Equal(std::uint64_t word, std::uint64_t mask, std::uint64_t value) {
    const std::uint64_t diff = (word & mask) ^ value;
    return ~(((diff & kLow7) + kLow7) | diff | kLow7);
}

// The number of slots in a mask, without a call into the C runtime where the processor's
// population count is not among the target's instructions.
inline int Count(std::uint64_t mask) {
    return static_cast<int>(((mask >> 7) * 0x0101010101010101ULL) >> 56);
}

// The mask as eight bits, slot k in bit k.
inline std::uint64_t Gather(std::uint64_t mask) {
    // Each slot's bit lands on its own place in the top byte; no two products overlap.
    return ((mask >> 7) * 0x0102040810204080ULL) >> 56;
}

// The slot of the lowest and of the highest bit of a mask that is not 0.
inline int Lowest(std::uint64_t mask) {
    return std::countr_zero(mask) >> 3;
}
inline int Highest(std::uint64_t mask) {
    return (63 - std::countl_zero(mask)) >> 3;
}

// The mask of eight slots that all match.
constexpr std::uint64_t kAll = ~kLow7;

// Calls visit(k) for every slot k of a mask, lowest first or highest first. Eight full slots,
// the common case in a table without gaps, take a plain counted loop: no bit scan, and nothing
// carried from one slot to the next.
template <typename Visit>
void EachUp(std::uint64_t mask, Visit&& visit) {
    if (mask == kAll) {
        for (int slot = 0; slot < kWidth; ++slot) {
            visit(slot);
        }
        return;
    }
    while (mask != 0) {
        visit(Lowest(mask));
        mask &= mask - 1;
    }
}
template <typename Visit>
void EachDown(std::uint64_t mask, Visit&& visit) {
    if (mask == kAll) {
        for (int slot = kWidth - 1; slot >= 0; --slot) {
            visit(slot);
        }
        return;
    }
    while (mask != 0) {
        const int slot = Highest(mask);
        visit(slot);
        mask &= ~(std::uint64_t{0x80} << (8 * slot));
    }
}

}  // namespace slot_masks
