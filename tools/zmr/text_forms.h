#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Texts of orders as the tool shows them; all input and output is UTF-8.
namespace zmr {

// The list's word for a state ("vergeben" … "erledigt"); any other value as its number.
std::string StatusText(std::int32_t status);

// A state given as its number 0..3 or as its word; nothing for anything else.
std::optional<std::int32_t> StatusOfWord(std::string_view text);
// The words of the states, for a message: "vergeben, in Arbeit, abgenommen, erledigt".
std::string StatusWords();

// A JSON string literal, quotes included. Every control character (C0, DEL, C1), the
// bidirectional controls and the line and paragraph separators as \u00XX / \uXXXX, so the
// output is plain to any terminal and still gives back the exact text.
void AppendJsonString(std::string_view utf8, std::string& out);
// The same without the quotes; escapes one character at a time, so a text may be handed over
// in pieces that end on whole characters.
void AppendJsonEscaped(std::string_view utf8, std::string& out);

// For a one-line table cell on a terminal: line breaks and tabs become spaces, every other
// control character and the bidirectional controls visible escapes.
std::string OneLine(std::string_view utf8);

}  // namespace zmr
