#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Texts of orders as the tool shows them; all input and output is UTF-8.
namespace zmr {

// The list's word for a state ("vergeben" … "erledigt"); any other value as its number.
std::string StatusText(std::int32_t status);

// A JSON string literal, quotes included; control characters as \u00XX.
void AppendJsonString(std::string_view utf8, std::string& out);

// One CSV field (RFC 4180): quoted, with quotes doubled, when it holds the delimiter, a quote,
// a line break or carriage return; otherwise as it stands.
void AppendCsvField(std::string_view text, char delimiter, std::string& out);

// Width on a terminal, counted in characters (the code page holds no double-width ones).
std::size_t DisplayWidth(std::string_view utf8);

// For a one-line table cell on a terminal: line breaks, tabs and every other control character
// (C0, DEL and C1) become spaces, so a text from a file cannot steer the terminal.
std::string OneLine(std::string_view utf8);

}  // namespace zmr
