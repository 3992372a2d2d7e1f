/*
 * Fixes the rules for turning text into a 32-bit integer and back. NumberOfText is lenient and
 * returns some number for whatever it is given, while WholeNumberOfText returns an empty optional
 * unless the text is exactly one number that fits. DecimalText goes the other way.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "platform/core/number_text.h"

namespace {

// Leading blanks, line breaks included, are skipped; one sign may stand directly before the
// digits, and reading stops at the first other character. With no digits in that place the result
// is 0, so "- 7" gives 0 but "12abc" gives 12. Size is judged by value, not length: 22 digits with
// leading zeros still give 1.
TEST(NumberOfText, LeadingNumberSaturating) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    for (const Case c : {
             Case{"", 0},
             Case{"abc", 0},
             Case{"42", 42},
             Case{"  \t\n42", 42},
             Case{"+5", 5},
             Case{"-7", -7},
             Case{"- 7", 0},
             Case{"--7", 0},
             Case{"12abc", 12},
             Case{"12 34", 12},
             Case{"007", 7},
             Case{"0000000000000000000001", 1},
             Case{"2147483647", INT_MAX},
             Case{"2147483648", INT_MAX},
             Case{"99999999999", INT_MAX},
             Case{"99999999999999999999999999", INT_MAX},
             Case{"-2147483648", INT_MIN},
             Case{"-2147483649", INT_MIN},
             Case{"-99999999999", INT_MIN},
         }) {
        EXPECT_EQ(platform::NumberOfText(c.text), c.value) << '"' << c.text << '"';
    }
}

// Only spaces and tabs may surround the number; a line break refuses it, unlike above. One past
// either limit gives nullopt instead of the limit.
TEST(WholeNumberOfText, OneNumberAndBlanksOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    for (const Case& c : {
             Case{"42", 42},
             Case{" \t42\t ", 42},
             Case{"+5", 5},
             Case{"-7", -7},
             Case{"007", 7},
             Case{"2147483647", INT_MAX},
             Case{"-2147483648", INT_MIN},
             Case{"", std::nullopt},
             Case{"   ", std::nullopt},
             Case{"-", std::nullopt},
             Case{"+-5", std::nullopt},
             Case{"--5", std::nullopt},
             Case{"- 7", std::nullopt},
             Case{"12abc", std::nullopt},
             Case{"12 34", std::nullopt},
             Case{"\n42", std::nullopt},
             Case{"42\n", std::nullopt},
             Case{"2147483648", std::nullopt},
             Case{"-2147483649", std::nullopt},
             Case{"99999999999999999999999999", std::nullopt},
         }) {
        EXPECT_EQ(platform::WholeNumberOfText(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(DecimalText, PlainBaseTen) {
    EXPECT_EQ(platform::DecimalText(0), "0");
    EXPECT_EQ(platform::DecimalText(150000), "150000");
    EXPECT_EQ(platform::DecimalText(-1), "-1");
    // INT_MIN has no positive counterpart in 32 bits, so negating it before writing the digits
    // would overflow.
    EXPECT_EQ(platform::DecimalText(INT_MIN), "-2147483648");
    EXPECT_EQ(platform::DecimalText(INT_MAX), "2147483647");
}

}  // namespace
