#include "platform/core/cp1252.h"

#include "platform/core/text_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

int HighControlIndex(char32_t cp) {
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// UTF-8 of the bytes 0x80..0xFF, and for every byte how many bytes its UTF-8 form adds.
struct Utf8OfHigh {
    std::array<std::array<char, 3>, 128> bytes{};
    std::array<unsigned char, 256> extra{};
};

constexpr Utf8OfHigh MakeUtf8OfHigh() {
    Utf8OfHigh table;
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const char32_t cp = byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
        auto& bytes = table.bytes[byte - 0x80];
        if (cp < 0x800) {
            bytes = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0};
            table.extra[byte] = 1;
        } else {
            bytes = {static_cast<char>(0xE0 | (cp >> 12)),
                     static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (cp & 0x3F))};
            table.extra[byte] = 2;
        }
    }
    return table;
}

constexpr Utf8OfHigh kUtf8OfHigh = MakeUtf8OfHigh();

// Bytes from p on that are ASCII, eight at a time: both forms agree on them, so they are
// copied as they stand.
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The ASCII bytes from p on, up to end at most, copied to out; returns how many. Eight at a
// time, whole words written: out must have room for end - p + 8 bytes. The last few bytes of
// a text of eight or more are one load of its last eight, so a run never ends in a loop over
// single bytes; textStart is where the text begins.
std::size_t CopyAscii(const unsigned char* p, const unsigned char* end,
                      const unsigned char* textStart, char* out) {
    std::size_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (;;) {
            const auto left = static_cast<std::size_t>(end - p) - n;
            std::uint64_t word = 0;
            if (left >= 8) {
                std::memcpy(&word, p + n, 8);
            } else if (left == 0) {
                return n;
            } else if (static_cast<std::size_t>(p + n - textStart) + left >= 8) {
                std::memcpy(&word, end - 8, 8);
                word >>= 8 * (8 - left);
            } else {
                break;
            }
            std::memcpy(out + n, &word, 8);
            const std::uint64_t high = word & kHighBits;
            if (high != 0) {
                // The first byte with its high bit set ends the run.
                return n + static_cast<std::size_t>(std::countr_zero(high)) / 8;
            }
            if (left <= 8) {
                return n + left;
            }
            n += 8;
        }
    }
    while (p + n != end && p[n] < 0x80) {
        out[n] = static_cast<char>(p[n]);
        ++n;
    }
    return n;
}

// How many bytes from p on are ASCII: a word at a time, the tail of a text one load too, the
// end of the run found in the word that holds it (no loop over single bytes, whose end the
// processor cannot foresee in a text with umlauts).
std::size_t AsciiPrefix(const char* text, std::size_t size) {
    const auto* const p = reinterpret_cast<const unsigned char*>(text);
    std::size_t n = 0;
    for (;;) {
        const std::size_t left = size - n;
        if (left == 0) {
            return n;
        }
        const std::uint64_t high = LoadUpTo8(p + n, left, p) & kHighBits;
        if (high != 0) {
            return n + static_cast<std::size_t>(std::countr_zero(high)) / 8;
        }
        if (left <= 8) {
            return size;
        }
        n += 8;
    }
}

}  // namespace

void AppendCp1252AsUtf8(std::string_view cp1252, std::string& out) {
    // A text of ASCII alone, the most common kind, is the same in both forms.
    const std::size_t ascii = AsciiPrefix(cp1252.data(), cp1252.size());
    if (ascii == cp1252.size()) {
        out.append(cp1252.data(), ascii);
        return;
    }
    // Decoded straight into the text, grown once to the most the rest can take (three bytes
    // per byte, and a word's slack) and cut back to what it took.
    const std::size_t start = out.size();
    out.resize(start + ascii + (cp1252.size() - ascii) * 3 + 8);
    char* o = out.data() + start;
    std::memcpy(o, cp1252.data(), ascii);
    o += ascii;
    const auto* const text = reinterpret_cast<const unsigned char*>(cp1252.data());
    const auto* const end = text + cp1252.size();
    for (const unsigned char* in = text + ascii; in != end;) {
        // A byte of the upper half: two or three bytes of UTF-8.
        const unsigned char byte = *in++;
        const auto& bytes = kUtf8OfHigh.bytes[byte - 0x80];
        o[0] = bytes[0];
        o[1] = bytes[1];
        o[2] = bytes[2];
        o += 1 + kUtf8OfHigh.extra[byte];
        // Then the ASCII that follows, a word at a time.
        const std::size_t run = CopyAscii(in, end, text, o);
        o += run;
        in += run;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

bool IsCp1252Representable(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return true;
    }
    return HighControlIndex(cp) >= 0;
}

unsigned char Cp1252ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<unsigned char>(cp);
    }
    const int index = HighControlIndex(cp);
    return index < 0 ? '?' : static_cast<unsigned char>(0x80 + index);
}

namespace {

// One character of UTF-8 from p on (its lead byte at or above 0x80) as its code-page byte;
// the bytes it took, or 0 when it is invalid or outside the code page.
std::size_t EncodeOneAbove127(const unsigned char* p, const unsigned char* end, char& out) {
    const unsigned lead = *p;
    const std::size_t left = static_cast<std::size_t>(end - p);
    // Latin-1 letters (U+00A0..U+00FF, the umlauts among them) are the same byte in the code
    // page: two bytes in, one out, nothing to look up.
    if (left >= 2 && (p[1] & 0xC0) == 0x80 && (lead == 0xC3 || (lead == 0xC2 && p[1] >= 0xA0))) {
        out = static_cast<char>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
        return 2;
    }
    char32_t cp = 0;
    std::size_t length = 0;
    if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        length = 3;
    } else {
        // Four-byte sequences lie outside the code page anyway; stray bytes are invalid.
        return 0;
    }
    if (left < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    const bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800);
    if (overlong || !IsCp1252Representable(cp)) {
        return 0;
    }
    out = static_cast<char>(Cp1252ByteOf(cp));
    return length;
}

}  // namespace

std::size_t EncodeUtf8AsCp1252(std::string_view utf8, char* out) {
    char* const first = out;
    const auto* const start = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* p = start;
    const auto* const end = p + utf8.size();
    while (p != end) {
        // ASCII is the same in both forms, and most texts are mostly that: eight bytes at a
        // time, the tail of a text too, copied as a whole word whatever it holds (the caller's
        // slack takes what lies beyond the text) and kept up to the first byte above 127.
        const std::size_t left = static_cast<std::size_t>(end - p);
        const std::uint64_t word = LoadUpTo8(p, left, start);
        Store8(out, word);
        const std::uint64_t high = word & kHighBits;
        if (high == 0) {
            const std::size_t n = left < 8 ? left : 8;
            p += n;
            out += n;
            continue;
        }
        const auto ascii = static_cast<std::size_t>(std::countr_zero(high)) / 8;
        p += ascii;
        out += ascii;
        const std::size_t taken = EncodeOneAbove127(p, end, *out);
        if (taken == 0) {
            return kNotEncodable;
        }
        p += taken;
        ++out;
    }
    return static_cast<std::size_t>(out - first);
}

bool AppendUtf8AsCp1252(std::string_view utf8, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + utf8.size() + kEncodeSlack);
    const std::size_t written = EncodeUtf8AsCp1252(utf8, out.data() + start);
    if (written == kNotEncodable) {
        out.resize(start);
        return false;
    }
    out.resize(start + written);
    return true;
}

}  // namespace platform
