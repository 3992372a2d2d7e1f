#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/zmr/csv_text.h"

// The bytes of a CSV as spreadsheets save it, turned into the program's UTF-8 as they are read.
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

// The encoding of the bytes that read gives from their start: Detect and Utf16 decided by the
// byte-order mark, and Detect without one by reading the whole (UTF-8 when all of it is, else
// Windows-1252). Nothing, with a German reason naming the line, for a file that holds UTF-8
// characters beside bytes that are not (read either way, some texts would come out wrong) or
// that cannot be read.
std::optional<TextEncoding> ResolveEncoding(const CsvSource& read, TextEncoding requested,
                                            std::string& error);

// A source of UTF-8 from one of raw bytes in a resolved encoding (not Detect or Utf16), from
// their start. A UTF-8 byte-order mark is left for the reader to skip; a UTF-16 one is taken
// off. Where the bytes are not valid UTF-16 it fails (-1) with a German reason in *error.
CsvSource DecodingSource(CsvSource raw, TextEncoding encoding, std::shared_ptr<std::string> error);

}  // namespace zmr
