#include "platform/core/number_text.h"

#include <charconv>
#include <limits>

namespace platform {

namespace {

constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

// The sign and the digits of a text's leading number. The magnitude is exact up to kLimit and
// stops growing once beyond it, so that it can stand for any length of digits.
struct LeadingNumber {
    bool negative = false;
    std::int64_t magnitude = 0;
};

LeadingNumber ScanLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    LeadingNumber number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.negative = text[i] == '-';
        ++i;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (number.magnitude <= kLimit) {
            number.magnitude = number.magnitude * 10 + (text[i] - '0');
        }
    }
    return number;
}

}  // namespace

std::int32_t NumberOfText(std::string_view text) {
    const LeadingNumber number = ScanLeadingNumber(text);
    if (number.negative) {
        return number.magnitude >= kLimit ? std::numeric_limits<std::int32_t>::min()
                                          : static_cast<std::int32_t>(-number.magnitude);
    }
    return number.magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max()
                                      : static_cast<std::int32_t>(number.magnitude);
}

bool NumberOfTextFits(std::string_view text) {
    const LeadingNumber number = ScanLeadingNumber(text);
    return number.negative ? number.magnitude <= kLimit : number.magnitude < kLimit;
}

std::string DecimalText(std::int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace platform
