#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The number of a text: leading white space, an optional sign, then the digits up to the first
// non-digit; no digits give 0. Values beyond the 32-bit range saturate to the nearer end, so a
// long digit string can never wrap round to a small, plausible value.
std::int32_t NumberOfText(std::string_view text);

// Whether the number of a text is the leading number as written, not saturated.
bool NumberOfTextFits(std::string_view text);

// A text that is one whole 32-bit number and nothing else: blanks (space, tab) around it, an
// optional sign, at least one digit. Anything else, and any value out of range, gives nothing.
std::optional<std::int32_t> WholeNumberOfText(std::string_view text);

// Base 10, a leading "-" for negatives, no leading zeros, no grouping.
std::string DecimalText(std::int32_t value);

}  // namespace platform
