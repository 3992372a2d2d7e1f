#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Windows-1252, the code page of the document files, against the program's UTF-8. The five
// bytes the code page leaves undefined map to U+0081, U+008D, U+008F, U+0090 and U+009D and
// back, so every byte sequence survives a read and a write unchanged.
namespace platform {

// Appends the UTF-8 form of the Windows-1252 bytes to out.
void AppendCp1252AsUtf8(std::string_view cp1252, std::string& out);

// Appends the Windows-1252 form of utf8 to out. False, with out as it was, when the text is not
// valid UTF-8 or holds a character the code page cannot store.
bool AppendUtf8AsCp1252(std::string_view utf8, std::string& out);

// Writes the Windows-1252 form of utf8 to out, which must have room for utf8.size() +
// kEncodeSlack bytes (the code-page form is never longer; the slack lets it store whole words).
// Returns the number of bytes written, or kNotEncodable when AppendUtf8AsCp1252 would fail; the
// bytes in out are then of no use, and so are those beyond the count.
inline constexpr std::size_t kNotEncodable = static_cast<std::size_t>(-1);
inline constexpr std::size_t kEncodeSlack = 8;
std::size_t EncodeUtf8AsCp1252(std::string_view utf8, char* out);

// True when the code point can be stored in Windows-1252.
bool IsCp1252Representable(char32_t codePoint);

// The Windows-1252 byte of a representable code point.
unsigned char Cp1252ByteOf(char32_t codePoint);

}  // namespace platform
