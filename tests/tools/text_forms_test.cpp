#include <gtest/gtest.h>

#include "tools/zmr/command_line.h"
#include "tools/zmr/text_forms.h"

namespace {

TEST(ZmrText, CsvFieldQuotesOnlyWhenNeeded) {
    struct Case {
        const char* text;
        char delimiter;
        const char* field;
    };
    for (const Case c :
         {Case{"", ',', ""}, Case{"Dach", ',', "Dach"}, Case{"a;b", ',', "a;b"},
          Case{"a;b", ';', "\"a;b\""}, Case{"a,b", ',', "\"a,b\""},
          Case{"sagt \"hallo\"", ',', "\"sagt \"\"hallo\"\"\""},
          Case{"zwei\nZeilen", ',', "\"zwei\nZeilen\""}, Case{"cr\r", ',', "\"cr\r\""},
          Case{"a\tb", '\t', "\"a\tb\""}, Case{"-5", '-', "\"-5\""}, Case{" Rand ", ',', " Rand "},
          Case{"Tür", ',', "Tür"}}) {
        std::string out;
        zmr::AppendCsvField(c.text, c.delimiter, out);
        EXPECT_EQ(out, c.field) << c.text;
    }
}

TEST(ZmrText, JsonStringEscapes) {
    std::string out;
    using namespace std::string_literals;
    zmr::AppendJsonString("a\"b\\c\x01\n\x1F\x7F ä€\0"s, out);
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\u0001\\u000a\\u001f\x7F ä€\\u0000\"");
}

TEST(ZmrText, OneLineKeepsTerminalControlsOut) {
    EXPECT_EQ(zmr::OneLine("a\nb\tc\x1B[31m\x7F"), "a b c [31m ");
    // U+009D (from the undefined byte 9D) is a C1 control; "Ÿ" (U+0178) and NBSP stay.
    EXPECT_EQ(zmr::OneLine("x\xC2\x9Dy\xC2\xA0Ÿ"), "x y\xC2\xA0Ÿ");
    EXPECT_EQ(zmr::DisplayWidth("Tür€"), 4u);
}

TEST(ZmrText, StatusWords) {
    EXPECT_EQ(zmr::StatusText(0), "vergeben");
    EXPECT_EQ(zmr::StatusText(1), "in Arbeit");
    EXPECT_EQ(zmr::StatusText(2), "abgenommen");
    EXPECT_EQ(zmr::StatusText(3), "erledigt");
    EXPECT_EQ(zmr::StatusText(4), "4");
    EXPECT_EQ(zmr::StatusText(-1), "-1");
}

TEST(ZmrCommandLine, DelimiterForms) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        char delimiter;
    };
    for (const Case& c : std::vector<Case>{
             {{"export", "--csv", "a.zmr"}, true, ','},
             {{"export", "--delimiter", ";", "--csv", "a.zmr"}, true, ';'},
             {{"export", "--csv", "--delimiter=|", "a.zmr"}, true, '|'},
             {{"export", "--csv", "--delimiter", "\\t", "a.zmr"}, true, '\t'},
             {{"export", "--csv", "--delimiter", "\"", "a.zmr"}, false, 0},
             {{"export", "--csv", "--delimiter", ";;", "a.zmr"}, false, 0},
             {{"export", "--csv", "--delimiter", "§", "a.zmr"}, false, 0},
             {{"export", "--csv", "a.zmr", "--delimiter"}, false, 0},
         }) {
        const auto parsed = zmr::ParseCommandLine(c.args);
        ASSERT_EQ(parsed.invocation.has_value(), c.ok) << c.args[2];
        if (c.ok) {
            EXPECT_EQ(parsed.invocation->delimiter, c.delimiter);
            EXPECT_EQ(parsed.invocation->files, std::vector<std::string>{"a.zmr"});
        } else {
            EXPECT_FALSE(parsed.error.empty());
        }
    }
}

TEST(ZmrCommandLine, DoubleDashEndsOptions) {
    const auto parsed = zmr::ParseCommandLine({"show", "--", "--json"});
    ASSERT_TRUE(parsed.invocation);
    EXPECT_FALSE(parsed.invocation->json);
    EXPECT_EQ(parsed.invocation->files, std::vector<std::string>{"--json"});
}

}  // namespace
