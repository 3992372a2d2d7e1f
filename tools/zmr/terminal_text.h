#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts on their way to a terminal. Nothing from a document or a file name may act on it:
// control characters (C0, DEL, C1) and the bidirectional controls (U+061C, U+200E/F,
// U+202A..U+202E, U+2066..U+2069) are shown as visible escapes, "\x1B" below U+0080 and "\u202E"
// above. All input is UTF-8; a byte that is not part of a valid sequence shows as "\xHH" too.
namespace zmr {

// What becomes of line breaks (LF, CR, U+2028, U+2029) and tabs.
enum class Layout {
    Spaces,  // a one-line table cell: each becomes a space
    Keep,    // CSV on a terminal: LF, CR LF and tab stay; a lone CR is escaped
    Escape,  // a quoted file name: escaped like every other control
};

std::string Visible(std::string_view utf8, Layout layout);

// The character at utf8[i], with i moved past it; kNotUtf8 (and i moved by one byte) for a byte
// that does not start a valid, shortest-form sequence.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;
char32_t NextChar(std::string_view utf8, std::size_t& i);

bool IsControl(char32_t c);  // C0, DEL, C1
bool IsBidiControl(char32_t c);

// Columns on a terminal: combining marks and format characters 0, East Asian wide and
// fullwidth characters 2, others 1. Invalid bytes count 1 each.
std::size_t DisplayWidth(std::string_view utf8);

// At most `width` columns: a longer text is cut before the character that would not fit, with
// "…" as its last column. Combining marks stay with their base character.
std::string FitToWidth(std::string_view utf8, std::size_t width);

}  // namespace zmr
