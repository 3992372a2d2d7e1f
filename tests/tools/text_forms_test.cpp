/*
 * Checks the text conversions, CSV reader, command-line parser and table output of zmr against
 * fixed inputs and expected results. Most tests walk a table of cases and print the failing input,
 * so a new rule usually means a new row. The conversions are tested on their own first, and the
 * later table tests then use OneLine, FitToWidth and DisplayWidth to work out what WriteTable
 * should produce. Table output goes through a temporary stream and is read back as bytes before
 * its columns are compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/order_status.h"
#include "tools/zmr/command_line.h"

#include "model/order_table.h"
#include "tools/zmr/csv_text.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/output.h"
#include "tools/zmr/terminal_text.h"
#include "tools/zmr/text_forms.h"
#include "tools/zmr/zmr_services.h"

namespace {

// A field is quoted when it holds the delimiter in use, a quote, a CR or an LF, and inner quotes
// are doubled. The delimiter decides, not a fixed set: "a;b" stays bare with ',' but is quoted
// with ';', and even "-5" is quoted when '-' separates the fields. Blanks at the edges and letters
// beyond ASCII need no quotes.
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
        // AppendCsvField adds to the end of its output, so each case needs an empty string of its
        // own.
        std::string out;
        zmr::AppendCsvField(c.text, c.delimiter, out);
        EXPECT_EQ(out, c.field) << c.text;
    }
    std::string forced;
    // The last argument forces quotes around a text that has nothing in it to require them.
    zmr::AppendCsvField("'=1", ',', forced, true);
    EXPECT_EQ(forced, "\"'=1\"");
}

TEST(ZmrText, JsonStringEscapesEveryControlLosslessly) {
    std::string out;
    using namespace std::string_literals;
    // The s suffix gives the string its full length, so the NUL at the end is part of the input;
    // as a plain char pointer the text would stop before it. The expected form uses four
    // lower-case hex digits throughout, even for the newline, and also escapes 0x7F, while ä and €
    // pass through.
    zmr::AppendJsonString("a\"b\\c\x01\n\x1F\x7F ä€\0"s, out);
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\u0001\\u000a\\u001f\\u007f ä€\\u0000\"");
    // C1 controls (U+0080..U+009F), the bidirectional controls and the line separators; the
    // characters around them (U+00A0, U+0178, U+202F) stay as they are.
    out.clear();
    zmr::AppendJsonString(
        "\u0080\u009B\u009D\u00A0Ÿ\u202E\u2066\u2069\u200E\u200F\u061C\u2028"
        "\u2029\u202F",
        out);
    EXPECT_EQ(out,
              "\"\\u0080\\u009b\\u009d\u00A0Ÿ\\u202e\\u2066\\u2069\\u200e\\u200f\\u061c\\u2028"
              "\\u2029\u202F\"");
}

TEST(ZmrText, TerminalFormsShowControlsAsEscapes) {
    struct Case {
        const char* text;
        zmr::Layout layout;
        const char* shown;
    };
    using zmr::Layout;
    for (const Case& c : {
             Case{"a\nb\tc\x1B[31m\x7F", Layout::Spaces, "a b c\\x1B[31m\\x7F"},
             Case{"x\u009Dy\u00A0Ÿ", Layout::Spaces, "x\\u009Dy\u00A0Ÿ"},
             Case{"\u202Eevil\u2066\u200F\u061C", Layout::Spaces,
                  "\\u202Eevil\\u2066\\u200F\\u061C"},
             Case{"a\u2028b", Layout::Spaces, "a b"},
             Case{"zwei\r\nZeilen\tx\ry\x07", Layout::Keep, "zwei\r\nZeilen\tx\\x0Dy\\x07"},
             Case{"end\r", Layout::Keep, "end\\x0D"},
             Case{"a\nb\t", Layout::Escape, "a\\x0Ab\\x09"},
             Case{"bad \xFF\xC3", Layout::Spaces, "bad \\xFF\\xC3"},
             Case{"Tür € 日本", Layout::Escape, "Tür € 日本"},
         }) {
        EXPECT_EQ(zmr::Visible(c.text, c.layout), c.shown) << c.text;
    }
    // OneLine follows the Spaces layout here: the newline becomes a blank, while ESC and BEL
    // become visible escapes.
    EXPECT_EQ(zmr::OneLine("Zwei\nZeilen\x1B]0;x\x07"), "Zwei Zeilen\\x1B]0;x\\x07");
}

// Columns are neither bytes nor code points. "Tür€" has 7 bytes but takes 4 columns, "日本語" has 3
// characters but takes 6, and an "e" followed by a combining accent is 2 code points in 1 column.
TEST(ZmrText, DisplayWidthCountsColumns) {
    struct Case {
        const char* text;
        std::size_t width;
    };
    for (const Case& c : {
             Case{"", 0}, Case{"Tür€", 4}, Case{"日本語", 6}, Case{"ＡＢ", 4}, Case{"한국", 4},
             Case{"e\u0301", 1},                             // combining acute accent
             Case{"a\u200Bb", 2},                            // zero-width space
             Case{"\u20DD", 0},                              // enclosing mark
             Case{"😀", 2}, Case{"\u00AD", 1}, Case{"ｱ", 1},  // halfwidth katakana
         }) {
        EXPECT_EQ(zmr::DisplayWidth(c.text), c.width) << c.text;
    }
}

// When the text is too wide the ellipsis takes one of the columns, so only width - 1 remain for
// the text. For "日本語です" at 6 that leaves 5: two characters use 4, a third would need 6, and the
// result is 5 columns wide. At 7 there are 6 left, which three characters fill exactly.
TEST(ZmrText, FitToWidthCutsWithAnEllipsis) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* fitted;
    };
    for (const Case& c : {
             Case{"abcdef", 6, "abcdef"},
             Case{"abcdefg", 6, "abcde…"},
             Case{"日本語です", 6, "日本…"},  // a wide character never straddles the edge
             Case{"日本語です", 7, "日本語…"},
             Case{"ae\u0301e\u0301e\u0301", 3, "ae\u0301…"},  // marks stay with their letter
             Case{"ae\u0301e\u0301e\u0301", 4, "ae\u0301e\u0301e\u0301"},
         }) {
        const std::string fitted = zmr::FitToWidth(c.text, c.width);
        EXPECT_EQ(fitted, c.fitted) << c.text;
        // The bound is an upper limit, not an equality, because a wide character that does not fit
        // leaves a column free.
        EXPECT_LE(zmr::DisplayWidth(fitted), c.width);
    }
}

// A text that starts with =, +, -, @, tab or CR gets an apostrophe in front. A text that already
// looks guarded must get one more: if "'=1" stayed as it is, it could not be told from the guarded
// form of "=1", and taking the guard off would lose an apostrophe that belongs to the text. "'abc"
// is not ambiguous in this way and stays unchanged.
TEST(ZmrText, FormulaGuardComesOffExactly) {
    struct Case {
        const char* text;
        const char* guarded;
    };
    for (const Case& c : {
             Case{"", ""},
             Case{"Dach", "Dach"},
             Case{"=1+2", "'=1+2"},
             Case{"+49 30", "'+49 30"},
             Case{"-5", "'-5"},
             Case{"@SUM(A1)", "'@SUM(A1)"},
             Case{"\t=1", "'\t=1"},
             Case{"\r=1", "'\r=1"},
             Case{"a=1", "a=1"},
             Case{" =1", " =1"},
             Case{"'", "'"},
             Case{"'abc", "'abc"},
             Case{"'=1", "''=1"},
             Case{"''", "'''"},
             Case{"'''=", "''''="},
         }) {
        EXPECT_EQ(zmr::WithFormulaGuard(c.text), c.guarded) << c.text;
        // The way back is checked for the unguarded rows as well, so an apostrophe that was there
        // from the start, as in "'abc", must survive.
        EXPECT_EQ(zmr::WithoutFormulaGuard(c.guarded), c.text) << c.text;
    }
}

TEST(ZmrText, CsvReaderKeepsLinesAndQuotes) {
    zmr::CsvReader reader("a,\"b\r\nc\",\"d\"\"e\"\r\n\r\nx;y,,\nlast", ',');
    std::vector<zmr::CsvRecord> records;
    while (auto record = reader.Next()) {
        records.push_back(*record);
    }
    EXPECT_TRUE(reader.Error().empty());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].fields, (std::vector<std::string>{"a", "b\r\nc", "d\"e"}));
    EXPECT_EQ(records[0].line, 1);
    // A blank line is not skipped: it comes back as a record with a single empty field.
    EXPECT_EQ(records[1].fields, std::vector<std::string>{""});
    EXPECT_EQ(records[1].line, 3);
    // The semicolon is ordinary text with ',' as delimiter, and the comma at the end of the line
    // opens a third, empty field.
    EXPECT_EQ(records[2].fields, (std::vector<std::string>{"x;y", "", ""}));
    EXPECT_EQ(records[2].line, 4);
    EXPECT_EQ(records[3].fields, std::vector<std::string>{"last"});
    EXPECT_EQ(records[3].line, 5);

    zmr::CsvReader open("a\n\"b\nc", ',');
    EXPECT_TRUE(open.Next());
    EXPECT_FALSE(open.Next());
    EXPECT_EQ(open.Error(), "Zeile 2: Ein Anführungszeichen wird nicht geschlossen.");
}

TEST(ZmrText, MessageLineShowsTheFileNameExactly) {
    // The same newline is treated in two ways: inside the „ “ quotes it belongs to the file name
    // and is shown as \x0A, outside them it separates two sentences and becomes a blank.
    EXPECT_EQ(zmr::MessageLine("Die Datei „a\nb\x1B[2J.zmr“ konnte nicht geöffnet werden.\n"
                               "Die Datei existiert nicht."),
              "Die Datei „a\\x0Ab\\x1B[2J.zmr“ konnte nicht geöffnet werden. Die Datei existiert "
              "nicht.");
    EXPECT_EQ(zmr::MessageLine("Abgebrochen wegen Budgetüberschreitung..."),
              "Abgebrochen wegen Budgetüberschreitung...");
    // Controls are escaped outside the quotes as well; only the treatment of line breaks differs.
    EXPECT_EQ(zmr::MessageLine("Unbekannter Befehl: \u202Ex"), "Unbekannter Befehl: \\u202Ex");
    // Each of several names on its own; the sentences between them joined as usual.
    EXPECT_EQ(zmr::MessageLine("Die Datei „a.zmr“ konnte nicht geöffnet werden.\nSie liegt in "
                               "„a\n.zmr~1“."),
              "Die Datei „a.zmr“ konnte nicht geöffnet werden. Sie liegt in „a\\x0A.zmr~1“.");
}

TEST(ZmrText, StatusWords) {
    for (const StatusInfo& state : kStatuses) {
        EXPECT_EQ(zmr::StatusText(state.status), state.name);
    }
    // Codes outside the table, one past its end and below zero, are shown as plain decimal numbers
    // instead of being looked up.
    EXPECT_EQ(zmr::StatusText(kStatusCount), std::to_string(kStatusCount));
    EXPECT_EQ(zmr::StatusText(-1), "-1");
}

TEST(ZmrCommandLine, DelimiterForms) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        char delimiter;
    };
    // Without the option the delimiter is a comma. A value may follow as its own argument or after
    // '=', and the two characters backslash and t stand for a tab. The value must be one byte
    // other than the quote character: "§" looks like one character but has two bytes in UTF-8, so
    // it is refused just as ";;" is. The last case has no value at all.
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
        // This has to be an ASSERT because the invocation is dereferenced below. The message reads
        // args[2], so every case needs at least three arguments.
        ASSERT_EQ(parsed.invocation.has_value(), c.ok) << c.args[2];
        if (c.ok) {
            EXPECT_EQ(parsed.invocation->delimiter, c.delimiter);
            EXPECT_EQ(parsed.invocation->files, std::vector<std::string>{"a.zmr"});
        } else {
            EXPECT_FALSE(parsed.error.empty());
        }
    }
}

TEST(ZmrCommandLine, ExportAndImportOptions) {
    // Flags may stand in any order before the file, and the second call checks that raw and bom
    // are off unless given.
    const auto exportAll = zmr::ParseCommandLine({"export", "--raw", "--csv", "--bom", "a.zmr"});
    ASSERT_TRUE(exportAll.invocation);
    EXPECT_TRUE(exportAll.invocation->raw);
    EXPECT_TRUE(exportAll.invocation->bom);
    const auto exportPlain = zmr::ParseCommandLine({"export", "--csv", "a.zmr"});
    ASSERT_TRUE(exportPlain.invocation);
    EXPECT_FALSE(exportPlain.invocation->raw);
    EXPECT_FALSE(exportPlain.invocation->bom);

    // The ';' is consumed as the value of --delimiter and must not turn up among the files, whose
    // order, source before target, is kept.
    const auto import = zmr::ParseCommandLine(
        {"import", "--csv", "--delimiter", ";", "--keep-valid", "--raw", "in.csv", "a.zmr"});
    ASSERT_TRUE(import.invocation);
    EXPECT_EQ(import.invocation->command, zmr::Invocation::Command::Import);
    EXPECT_EQ(import.invocation->delimiter, ';');
    EXPECT_TRUE(import.invocation->keepValid);
    EXPECT_TRUE(import.invocation->raw);
    EXPECT_EQ(import.invocation->files, (std::vector<std::string>{"in.csv", "a.zmr"}));

    // Each call breaks one rule: import without --csv, import with only one file, and then options
    // given to a command that does not take them.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"import", "in.csv", "a.zmr"},
             {"import", "--csv", "in.csv"},
             {"import", "--csv", "--bom", "in.csv", "a.zmr"},
             {"export", "--csv", "--keep-valid", "a.zmr"},
             {"show", "--raw", "a.zmr"},
         }) {
        EXPECT_FALSE(zmr::ParseCommandLine(wrong).invocation) << wrong[0] << " " << wrong[1];
    }
}

// An empty name is refused with the same message wherever it stands, even next to a valid name or
// after "--", and errorOnly is set with it.
TEST(ZmrCommandLine, EmptyFileNameIsAUsageErrorOfItsOwn) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"show", ""},
             {"show", "--json", ""},
             {"export", "--csv", ""},
             {"resave", "a.zmr", ""},
             {"resave", "", "a.zmr"},
             {"import", "--csv", "", "a.zmr"},
             {"import", "--csv", "a.csv", ""},
             {"show", "--", ""},
         }) {
        const auto parsed = zmr::ParseCommandLine(args);
        EXPECT_FALSE(parsed.invocation);
        EXPECT_TRUE(parsed.errorOnly);
        EXPECT_EQ(parsed.error, "Leerer Dateiname; zmr --help zeigt den Aufruf.");
    }
}

TEST(ZmrCommandLine, DoubleDashEndsOptions) {
    // After "--" the word --json is a file name, so the flag stays off and the word lands in
    // files.
    const auto parsed = zmr::ParseCommandLine({"show", "--", "--json"});
    ASSERT_TRUE(parsed.invocation);
    EXPECT_FALSE(parsed.invocation->json);
    EXPECT_EQ(parsed.invocation->files, std::vector<std::string>{"--json"});
}

// What zmr show writes for the table, through a real stream as on a terminal or into a file.
void ShowTable(const COrderTable& table, std::string& shown) {
    std::FILE* stream = std::tmpfile();
    // The ASSERT macros return from the current function and need it to be void, which is why the
    // text goes out through a parameter. They end only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(stream, nullptr);
    {
        zmr::BufferedWriter out(stream);
        zmr::WriteTable(table, out);
        // The writer holds bytes back until it is flushed, so this must succeed before the stream
        // is read.
        ASSERT_TRUE(out.Flush());
    }
    // A stream that was written to must be repositioned before it may be read, and reading has to
    // begin at the first byte.
    std::rewind(stream);
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stream)) > 0;) {
        shown.append(chunk, n);
    }
    std::fclose(stream);
}

// The table's cells are what the general path makes of each text (escapes, then the cut), and
// the next column starts where its heading does, whichever texts take the quick way.
TEST(ZmrText, TableCellsMatchTheGeneralPathAndLineUp) {
    const std::string forty(40, 'a');
    const std::vector<std::string> texts = {
        "",
        "Dach",
        forty,                                   // exactly the width: stays
        forty + "b",                             // one more: cut
        std::string(38, 'x') + "ää",             // the width in letters, more in bytes
        std::string(38, 'x') + "äöü",            // cut before a two-byte letter
        std::string(39, 'x') + "äö",             // ASCII up to the cut, then letters
        std::string(37, 'x') + "Tür€",           // a character beyond U+02FF near the cut
        "a\tb\x01c\x7F" + std::string(40, 'd'),  // controls inside the first eight bytes
        "\xC2\xA0Rand\xCB\xBF",                  // U+00A0 and U+02FF stand as they are
        "Ende\xC2\x85",                          // U+0085, a control
        "e\u0301" + std::string(40, 'e'),        // a combining mark takes no column
        "日本語" + std::string(40, 'j'),         // wide
        "\u202Egpj.zmr",                         // a bidirectional control
        std::string(20, 'z') + "\xC3",           // a byte that starts nothing whole
        std::string(50, 'z') + "\xC3\xA4\xC3",
    };
    // Each text gets a table of its own, so no other row can influence the column widths.
    for (const std::string& text : texts) {
        COrderTable table;
        table.AddInternal(1, text, "KST", 5, 3);
        std::string shown;
        ASSERT_NO_FATAL_FAILURE(ShowTable(table, shown));
        const std::string heading = shown.substr(0, shown.find('\n'));
        // The row is the second line: it starts after the heading's newline and ends before the
        // next one.
        const std::string row = shown.substr(
            heading.size() + 1, shown.find('\n', heading.size() + 1) - heading.size() - 1);
        // Escaping comes before the cut because escapes take up columns themselves: a tab becomes
        // one blank, but \x01 becomes four characters.
        const std::string cell = zmr::FitToWidth(zmr::OneLine(text), 40);
        // The ID stands right-aligned under its heading.
        EXPECT_EQ(row.substr(0, 4 + cell.size()), " 1  " + cell) << text;
        // Both sides are measured in columns, since umlauts, wide characters and marks make byte
        // positions differ. The search for "KST" relies on no title containing it.
        EXPECT_EQ(zmr::DisplayWidth(row.substr(0, row.find("KST"))),
                  zmr::DisplayWidth(heading.substr(0, heading.find("Kostenstelle"))))
            << text;
    }
}

// Every column is as wide as its widest cell, wherever in the list that cell stands: after a
// column has reached the cut, after narrower ones, a negative number among positive ones.
TEST(ZmrText, TableColumnsTakeTheirWidestCellWhereverItStands) {
    COrderTable table;
    // The widest cells are spread over different rows: the title in the first, the cost centre in
    // the second, the company in the third (39 columns but 40 bytes) and the effort in the fourth.
    table.AddInternal(1, std::string(45, 't'), "K", 5, 3);
    ASSERT_TRUE(table.AddExternal(2, "kurz", "Kostenstelle Süd", 1, std::string(30, 'f'), 10));
    ASSERT_TRUE(table.AddExternal(3, "Tür", "K", 2, "Gebäude " + std::string(31, 'g'), 20));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so the
    // direct form would have a wider type.
    table.AddInternal(4, "x", "KST", -2147483647 - 1, -7);
    table.SetStatus(9, 4);  // a state with no name: its number
    std::string shown;
    ASSERT_NO_FATAL_FAILURE(ShowTable(table, shown));
    // The last column (the state) starts at the same place in the heading and every row.
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    // Five lines: the heading and one for each of the four orders.
    for (int line = 0; line < 5; ++line) {
        const std::size_t end = shown.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const std::string text = shown.substr(at, end - at);
        // The last cell is taken to start after the last blank of the line, which works only while
        // the state words and their heading contain no blank themselves.
        const std::size_t last = text.find_last_of(' ') + 1;
        starts.push_back(zmr::DisplayWidth(text.substr(0, last)));
        at = end + 1;
    }
    for (const std::size_t start : starts) {
        EXPECT_EQ(start, starts[0]) << shown;
    }
}

}  // namespace
