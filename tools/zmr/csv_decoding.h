#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes of a CSV as spreadsheets save it, turned into the program's UTF-8.
namespace zmr {

enum class TextEncoding {
    Detect,  // by the byte-order mark, else UTF-8 when the whole file is, else Windows-1252
    Utf8,    // a byte-order mark is skipped
    Utf16,   // little- or big-endian by its byte-order mark, little-endian without one
    Utf16Le,
    Utf16Be,
    Windows1252,  // every byte is a character
};

// "utf-8", "utf-16", "utf-16le", "utf-16be", "windows-1252" (also "cp1252"), case ignored.
std::optional<TextEncoding> TextEncodingOf(std::string_view name);

struct DecodedText {
    std::string utf8;
    std::string error;  // German, one line, with the line where the bytes go wrong; utf8 empty
};

DecodedText DecodeCsvBytes(std::string_view bytes, TextEncoding encoding);

}  // namespace zmr
