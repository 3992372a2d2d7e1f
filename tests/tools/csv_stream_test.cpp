// The CSV reader on a source that hands out its bytes in chunks: the same records as from the
// whole text, wherever the chunks end, a bound on a record's size, and a failed read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tools/zmr/csv_text.h"
#include "tools/zmr/order_import.h"

namespace {

struct Read {
    std::vector<zmr::CsvRecord> records;
    std::string error;
};

Read AllOf(zmr::CsvReader& reader) {
    Read read;
    while (auto record = reader.Next()) {
        read.records.push_back(std::move(*record));
    }
    read.error = reader.Error();
    return read;
}

// A source over text that gives at most chunk bytes per call, and fails once it has given
// failAfter bytes.
zmr::CsvSource Chunks(const std::string& text, std::size_t chunk,
                      std::size_t failAfter = std::string::npos) {
    return [&text, chunk, failAfter, at = std::size_t{0}](
               char* buffer, std::size_t size) mutable -> std::ptrdiff_t {
        if (at >= failAfter) {
            return -1;
        }
        const std::size_t n = std::min({size, chunk, text.size() - at, failAfter - at});
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
}

void ExpectSame(const Read& a, const Read& b) {
    EXPECT_EQ(a.error, b.error);
    ASSERT_EQ(a.records.size(), b.records.size());
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].fields, b.records[i].fields) << i;
        EXPECT_EQ(a.records[i].line, b.records[i].line) << i;
        EXPECT_EQ(a.records[i].tooLong, b.records[i].tooLong) << i;
    }
}

TEST(CsvStream, ChunkEndsChangeNothing) {
    const std::vector<std::string> texts = {
        "a,\"b\r\nc\",\"d\"\"e\"\r\n\r\nx;y,,\nlast",
        "a\r",
        "a\rb\r\nc\r\n",
        "\"q\"\"\"\r\n\"\"\r\n",
        "\"x\"y,z\n",
        "a\n\"b\nc",
        "\xEF\xBB\xBFID\r\n1\r\n",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        zmr::CsvReader whole(text, ',');
        const Read expected = AllOf(whole);
        for (const std::size_t chunk : {1, 2, 3, 7, 65536}) {
            SCOPED_TRACE(chunk);
            zmr::CsvReader streamed(Chunks(text, chunk), ',');
            ExpectSame(AllOf(streamed), expected);
        }
    }
}

// One huge line costs no more than the bound: it is passed over as too long, and the lines
// after it are read as ever, with their line numbers.
TEST(CsvStream, RecordsBeyondTheBoundArePassedOver) {
    const std::size_t bound = zmr::CsvReader::kMaxRecordBytes;
    const std::string fits = std::string(bound - 2, 'x') + ",y";
    const std::string over =
        "\"" + std::string(bound / 2, 'x') + "\n" + std::string(bound / 2, 'x') + "\",y";
    const std::string text = fits + "\r\n" + over + "\r\nnach,her\r\n";
    zmr::CsvReader reader(Chunks(text, 65536), ',');
    const Read read = AllOf(reader);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_FALSE(read.records[0].tooLong);
    EXPECT_EQ(read.records[0].fields.size(), 2u);
    EXPECT_TRUE(read.records[1].tooLong);
    EXPECT_TRUE(read.records[1].fields.empty());
    EXPECT_EQ(read.records[1].line, 2);
    EXPECT_EQ(read.records[2].fields, (std::vector<std::string>{"nach", "her"}));
    EXPECT_EQ(read.records[2].line, 4);

    // The import refuses that row with its line, and takes the others.
    const std::string csv =
        "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n"
        ",A,K,1,1,,,\r\n,\"" +
        std::string(bound, 'x') + "\",K,1,1,,,\r\n,B,K,1,1,,,\r\n";
    COrderTable table;
    const zmr::ImportResult result = zmr::ImportCsv(csv, {}, table);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.added, 2);
    ASSERT_EQ(result.refusals.size(), 1u);
    EXPECT_EQ(result.refusals[0].line, 3);
    EXPECT_EQ(result.refusals[0].reason,
              "Die Zeile ist länger als 16 MiB; so lange Zeilen liest der Import nicht.");
}

// A line of delimiters within the bound keeps at most kMaxFields fields (each a string of its
// own: 16 MiB of commas took half a gigabyte) and counts the rest; the import still names the
// row's true number of fields, and still skips a row of empty cells however wide.
TEST(CsvStream, FieldsBeyondTheKeptOnesAreCounted) {
    const std::size_t kept = zmr::CsvReader::kMaxFields;
    const std::size_t bound = zmr::CsvReader::kMaxRecordBytes;
    const std::string text = std::string(bound - 1, ',') + "x\r\n" + std::string(kept - 1, ',') +
                             "\r\n" + std::string(kept, ',') + "\"\"\r\n";
    zmr::CsvReader reader(Chunks(text, 65536), ',');
    const Read read = AllOf(reader);
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records[0].fields.size(), kept);
    EXPECT_EQ(read.records[0].moreFields, bound - kept);
    EXPECT_TRUE(read.records[0].moreText);
    EXPECT_EQ(read.records[1].fields.size(), kept);
    EXPECT_EQ(read.records[1].moreFields, 0u);
    EXPECT_EQ(read.records[2].moreFields, 1u);
    EXPECT_FALSE(read.records[2].moreText);

    const std::string header =
        "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n";
    const struct {
        std::string row;
        bool blank;
    } cases[] = {
        {std::string(bound - 16, ','), true},  // however wide
        {"1,T,K,1,1,,,0" + std::string(bound - 29, ','), false},
        {std::string(bound - 17, ',') + "x", false},  // the text in a field not kept
        {"1,T,K,1,1,,,0" + std::string(kept - 8, ','), false},
    };
    for (const auto& c : cases) {
        COrderTable table;
        const zmr::ImportResult result =
            zmr::ImportCsv(header + c.row + "\r\n2,T,K,1,1,,,0\r\n", {}, table);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.added, 1);
        ASSERT_EQ(result.refusals.size(), c.blank ? 0u : 1u);
        if (!c.blank) {
            const auto fields = std::count(c.row.begin(), c.row.end(), ',') + 1;
            EXPECT_EQ(result.refusals[0].line, 2);
            EXPECT_EQ(result.refusals[0].reason, std::to_string(fields) + " Felder statt 8.");
        }
    }
}

// The bound is on the line as it stands in the file, quotes included: a line of exactly the
// bound is read, one byte more is too long, however its fields are quoted.
TEST(CsvStream, TheBoundCountsEveryByteOfTheLine) {
    const std::size_t bound = zmr::CsvReader::kMaxRecordBytes;
    struct Case {
        const char* what;
        std::string before;  // the line's bytes around its run of x
        std::string after;
    };
    const std::vector<Case> cases = {
        {"unquoted", "", ",y"},
        {"one quoted field", "\"", "\",y"},
        {"doubled quotes", "\"\"\"", "\"\"\",y"},
        {"every field quoted", "\"a\",\"", "\",\"\""},
    };
    for (const Case& c : cases) {
        for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.what) + (extra == 0 ? ", at the bound" : ", one over"));
            const std::string line =
                c.before + std::string(bound + extra - c.before.size() - c.after.size(), 'x') +
                c.after;
            ASSERT_EQ(line.size(), bound + extra);
            const std::string text = line + "\r\nnach,her\r\n";
            zmr::CsvReader reader(Chunks(text, 65536), ',');
            const Read read = AllOf(reader);
            EXPECT_EQ(read.error, "");
            ASSERT_EQ(read.records.size(), 2u);
            EXPECT_EQ(read.records[0].tooLong, extra == 1);
            EXPECT_EQ(read.records[1].fields, (std::vector<std::string>{"nach", "her"}));
        }
    }
}

// A read that fails ends the text with an error, and the record it cut off is not handed out.
TEST(CsvStream, FailedReadIsAnErrorNotAnEnd) {
    const std::string text = "a,b\r\nc,d\r\ne,f\r\n";
    for (std::size_t failAfter = 0; failAfter < text.size(); ++failAfter) {
        SCOPED_TRACE(failAfter);
        zmr::CsvReader reader(Chunks(text, 4, failAfter), ',');
        const Read read = AllOf(reader);
        EXPECT_EQ(read.error, "Die Datei kann nicht gelesen werden.");
        for (const zmr::CsvRecord& r : read.records) {
            EXPECT_EQ(r.fields.size(), 2u);
            EXPECT_EQ(r.fields[1].size(), 1u);
        }
    }
}

}  // namespace
