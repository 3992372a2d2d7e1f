#pragma once

#include <string>
#include <string_view>

// Checks on the program's UTF-8 texts where they come from outside (file names, arguments).
namespace platform {

// Well-formed UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view text);

// The text for a message: as it is when it is UTF-8, otherwise every byte that is not part of a
// well-formed sequence as "\xHH", so a name that is not UTF-8 is shown as it is, byte for byte,
// instead of with replacement characters that would name another file.
std::string ShownUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (the caller has checked that it is one).
void AppendUtf8(char32_t c, std::string& out);

// The reason given for a file name that is not UTF-8.
inline constexpr const char* kNameNotUtf8 =
    "Der Dateiname ist kein gültiges UTF-8. Er lässt sich nicht unverändert verwenden (mit "
    "ersetzten Zeichen wäre es eine andere Datei); bitte die Datei umbenennen.";

}  // namespace platform
