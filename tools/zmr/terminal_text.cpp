/*
 * Decodes UTF-8 strictly and builds two things on it: text with dangerous characters made visible,
 * and widths in terminal columns. Both rest on NextChar, which moves its index forward by at least
 * one byte per call, so the loops over a text end whatever bytes it holds. Visible sorts decoded
 * characters into kept, replaced and escaped; DisplayWidth and FitToWidth add up what CharWidth
 * returns. Widths are counted on the string as passed, so a text with control characters has to go
 * through Visible first for its escapes to be counted.
 */
#include "tools/zmr/terminal_text.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace zmr {

namespace {

constexpr char32_t kInvalid = kNotUtf8;

}  // namespace

// The lead byte is read unchecked, so i must be below text.size() on entry.
char32_t NextChar(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    // The smallest value that needs this many bytes. C0 AF decodes to 0x2F, below 0x80, and is
    // refused, so a character has one accepted spelling.
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, lowest = 0x10000;
    } else {
        // A continuation byte with no lead (80..BF), or F8..FF, which starts no sequence.
        ++i;
        return kInvalid;
    }
    if (i + length > text.size()) {
        ++i;
        return kInvalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is given up, so the byte that broke the sequence is read afresh:
            // C3 41 gives one invalid byte and then "A".
            ++i;
            return kInvalid;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += length;
    return c;
}

bool IsControl(char32_t c) {
    // Meant for decoded characters, not raw bytes: 80..9F also occur as continuation bytes inside
    // ordinary letters.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

namespace {

bool IsLineOrTab(char32_t c) {
    return c == '\n' || c == '\r' || c == '\t' || c == 0x2028 || c == 0x2029;
}

// "\xHH" for a byte (or a character below U+0080), "\uHHHH" for a character above.
void AppendEscape(char32_t c, std::string& out, bool byte = false) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const int digits = c < 0x80 || byte ? 2 : c <= 0xFFFF ? 4 : 6;
    out.append(c < 0x80 || byte ? "\\x" : "\\u");
    for (int d = digits - 1; d >= 0; --d) {
        out.push_back(kHex[(c >> (4 * d)) & 0xF]);
    }
}

// East Asian Wide (W) and Fullwidth (F) ranges of Unicode 15, merged where they touch.
constexpr std::array<std::pair<char32_t, char32_t>, 48> kWide = {{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274E},
    {0x2753, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27BF},   {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B55},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
}};

int CharWidth(char32_t c) {
    // Below the combining marks everything takes one column, the soft hyphen (a format
    // character that terminals show) included; invalid bytes count one each.
    if (c < 0x0300 || c == kInvalid) {
        return 1;
    }
    // Has to come before the category test, which sees these as letters and would let them count a
    // column.
    if (c >= 0x1160 && c <= 0x11FF) {
        return 0;  // Hangul medial vowels and final consonants join the syllable before them
    }
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            return 0;
        default:
            break;
    }
    if (c < kWide.front().first) {
        return 1;
    }
    // Finds the first range that does not end before c, which relies on kWide being sorted and
    // free of overlaps. U+4E2D lands in 4E00..9FFF and is wide; U+2330 lands on 23E9..23EC, which
    // starts after it, so it is narrow.
    const auto range = std::lower_bound(
        kWide.begin(), kWide.end(), c,
        [](const std::pair<char32_t, char32_t>& r, char32_t value) { return r.second < value; });
    return range != kWide.end() && range->first <= c ? 2 : 1;
}

}  // namespace

std::string Visible(std::string_view utf8, Layout layout) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char byte = utf8[i];
        // Holds for signed and unsigned char alike: bytes from 0x80 up fail one of the two
        // comparisons.
        if (byte >= 0x20 && byte < 0x7F) {
            out.push_back(byte);
            ++i;
            continue;
        }
        const std::size_t start = i;
        const char32_t c = NextChar(utf8, i);
        if (c == kInvalid) {
            // c holds only the marker here, so the byte itself is fetched from where the character
            // began.
            AppendEscape(static_cast<unsigned char>(utf8[start]), out, true);
        } else if (IsLineOrTab(c) && layout == Layout::Spaces) {
            out.push_back(' ');
        } else if (IsLineOrTab(c) && layout == Layout::Keep &&
                   (c != '\r' || (i < utf8.size() && utf8[i] == '\n'))) {
            // i is already past the character, so the condition looks at what follows a CR:
            // "a\r\n" is kept, while "a\rb" becomes "a\x0Db".
            out.append(utf8.substr(start, i - start));
        } else if (IsControl(c) || IsBidiControl(c) || IsLineOrTab(c)) {
            AppendEscape(c, out);
        } else {
            out.append(utf8.substr(start, i - start));
        }
    }
    return out;
}

std::size_t DisplayWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        // ASCII control characters count one column here too.
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++width;
            ++i;
            continue;
        }
        width += static_cast<std::size_t>(CharWidth(NextChar(utf8, i)));
    }
    return width;
}

std::string FitToWidth(std::string_view utf8, std::size_t width) {
    // No character takes more columns than it has bytes.
    if (utf8.size() <= width || DisplayWidth(utf8) <= width || width == 0) {
        return std::string(width == 0 ? std::string_view() : utf8);
    }
    // Room for the ellipsis; a wide character that would straddle the edge stays out.
    std::size_t used = 0;
    std::size_t end = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const auto w = static_cast<std::size_t>(CharWidth(NextChar(utf8, i)));
        // One column is held back for the ellipsis; width is at least 1 here, so the subtraction
        // cannot wrap. At width 4, "abcdef" becomes "abc…", and "日本語" becomes "日…", three columns,
        // as the second character would need columns 3 and 4. A combining mark adds 0 and so never
        // triggers the cut.
        if (used + w > width - 1) {
            end = start;
            break;
        }
        used += w;
        end = i;
    }
    std::string cut(utf8.substr(0, end));
    cut.append("…");
    return cut;
}

}  // namespace zmr
