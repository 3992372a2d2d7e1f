/*
 * Reads decimal 32-bit numbers out of text and writes them back as text. The readers share one
 * scan that yields the sign, the magnitude and the place where the number ends. They differ in
 * which characters they skip first and in what they do with a value out of range: clamp it, report
 * it or reject it.
 */
#include "platform/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace platform {

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";
constexpr std::string_view kBlanks = " \t";
constexpr std::uint32_t kNegativeLimit = std::uint32_t{1} << 31;  // the magnitude of INT32_MIN

// The text's leading number after the skipped characters: its sign, its magnitude (saturated
// to the 32-bit unsigned range), whether it has digits at all, and where it ends.
struct LeadingNumber {
    bool negative = false;
    bool hasDigits = false;
    std::uint32_t magnitude = 0;
    std::size_t end = 0;

    // The negative side reaches one further: 2147483648 fits after a "-" but not without one. A
    // text without digits has magnitude 0 and fits too.
    bool Fits() const {
        return negative ? magnitude <= kNegativeLimit : magnitude < kNegativeLimit;
    }
    std::int32_t Saturated() const {
        if (negative) {
            // INT32_MIN is returned directly, since its magnitude has no positive int32_t that
            // could be negated.
            return magnitude >= kNegativeLimit ? std::numeric_limits<std::int32_t>::min()
                                               : -static_cast<std::int32_t>(magnitude);
        }
        return magnitude >= kNegativeLimit ? std::numeric_limits<std::int32_t>::max()
                                           : static_cast<std::int32_t>(magnitude);
    }
};

LeadingNumber ReadLeadingNumber(std::string_view text, std::string_view skipped) {
    LeadingNumber number;
    // An empty or wholly skipped text gives npos; min turns that into the text's end, so the
    // pointers below stay in range.
    std::size_t i = std::min(text.find_first_not_of(skipped), text.size());
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    // An unsigned reading takes no sign of its own, so "+-5" and "--5" have no digits.
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(first, last, number.magnitude);
    number.hasDigits = error != std::errc::invalid_argument;
    // On overflow from_chars leaves magnitude at 0 but still moves ptr past all the digits, so
    // "99999999999" has to be saturated here.
    if (error == std::errc::result_out_of_range) {
        number.magnitude = std::numeric_limits<std::uint32_t>::max();
    }
    number.end = number.hasDigits ? static_cast<std::size_t>(ptr - text.data()) : i;
    return number;
}

}  // namespace

std::int32_t NumberOfText(std::string_view text) {
    return ReadLeadingNumber(text, kWhiteSpace).Saturated();
}

bool NumberOfTextFits(std::string_view text) {
    return ReadLeadingNumber(text, kWhiteSpace).Fits();
}

std::optional<std::int32_t> WholeNumberOfText(std::string_view text) {
    const LeadingNumber number = ReadLeadingNumber(text, kBlanks);
    // For "12 " the scan ends at 2 and only a blank follows, giving 12; "12a" gives nothing.
    if (!number.hasDigits || !number.Fits() ||
        text.find_first_not_of(kBlanks, number.end) != std::string_view::npos) {
        return std::nullopt;
    }
    return number.Saturated();
}

std::string DecimalText(std::int32_t value) {
    // The longest value, "-2147483648", takes 11 characters. to_chars writes no terminator, so
    // result.ptr marks the end.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace platform
