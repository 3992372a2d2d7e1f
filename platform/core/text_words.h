#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Texts looked at eight bytes at a time: a word holds them with the first byte lowest on any
// byte order, so the first byte of a kind is the word's lowest marked byte (std::countr_zero).
namespace platform {

// Eight bytes as a word with the first byte lowest, and back, on any byte order.
inline std::uint64_t Load8(const unsigned char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}
inline void Store8(char* out, std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    std::memcpy(out, &word, 8);
}

// The next eight bytes from p on, or the n < 8 that are left, in the low bytes of a word (the
// rest zero): never a byte outside the text is read. textStart lets the tail of a text of eight
// bytes or more be one load of its last eight bytes.
inline std::uint64_t LoadUpTo8(const unsigned char* p, std::size_t n,
                               const unsigned char* textStart) {
    if (n >= 8) {
        return Load8(p);
    }
    if (static_cast<std::size_t>(p - textStart) + n >= 8) {
        return Load8(p + n - 8) >> (8 * (8 - n));
    }
    if (n >= 4) {
        // Two loads of four that overlap; the bytes they share are the same.
        const auto four = [](const unsigned char* q) {
            return std::uint64_t{q[0]} | (std::uint64_t{q[1]} << 8) | (std::uint64_t{q[2]} << 16) |
                   (std::uint64_t{q[3]} << 24);
        };
        return four(p) | (four(p + n - 4) << (8 * (n - 4)));
    }
    // One to three bytes: the first, the middle and the last cover them all.
    return std::uint64_t{p[0]} | (std::uint64_t{p[n / 2]} << (8 * (n / 2))) |
           (std::uint64_t{p[n - 1]} << (8 * (n - 1)));
}

}  // namespace platform
