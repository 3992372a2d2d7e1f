// What zmr holds in memory, counted: the program's allocations are tallied here alone, by
// replacing the global operator new (the largest one, and the most held at once).
// - Outputs of an order with texts of megabytes: each text goes out in pieces, never held whole in
//   a form of its own (a copy, its escaped form, the line being built), and the table escapes only
//   the start it shows; the largest allocation stays near the output buffer's size.
// - zmr check hands on each finding as it is made and keeps no message of the budget's.
// - A document read from standard input is held once, as read, not copied twice more.
// - The rows an import keeps aside (without an ID, or for the budget's second try) cost about
//   their own bytes, not eight strings each.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>
#include <QBuffer>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "document/zelmora_doc.h"
#include "model/order_table.h"
#include "platform/core/services.h"
#include "tests/support/document_fixture.h"
#include "tools/zmr/check_command.h"
#include "tools/zmr/csv_text.h"
#include "tools/zmr/order_import.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/output.h"
#include "tools/zmr/terminal_text.h"
#include "tools/zmr/text_forms.h"
#include "tools/zmr/zmr_files.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> largest{0};
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> mostHeld{0};

void Raise(std::atomic<std::size_t>& most, std::size_t value) {
    std::size_t seen = most.load(std::memory_order_relaxed);
    while (value > seen && !most.compare_exchange_weak(seen, value)) {
    }
}

void* Allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t now = held += malloc_usable_size(p);
    if (counting.load(std::memory_order_relaxed)) {
        Raise(largest, size);
        Raise(mostHeld, now);
    }
    return p;
}

void Free(void* p) {
    if (p != nullptr) {
        held -= malloc_usable_size(p);
        std::free(p);
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// Every form a library may pair with the plain delete (the sanitizers check the pairs).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}

namespace {

// 8 MiB of a pattern with "ä", "€", a CR LF, a lone CR, a quote, a comma and a control character.
// With the pieces of 64 KiB, the pattern of the title (12 bytes) has pieces end between a CR and
// its LF, that of the company (one more "b" twice) inside "€" or "ä".
std::string LongText(const std::string& start, const std::string& fill) {
    const std::string pattern = "\xC3\xA4\x01\r\n\"a,\r" + fill + "\xE2\x82\xAC";
    std::string text = start;
    while (text.size() < (std::size_t{8} << 20)) {
        text += pattern;
    }
    return text;
}

struct Written {
    std::string text;
    std::size_t largestAllocation = 0;
};

template <typename Write>
Written WriteCounted(Write&& write) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    EXPECT_NE(file, nullptr);
    Written result;
    {
        zmr::BufferedWriter out(file.get());
        largest = 0;
        counting = true;
        write(out);
        counting = false;
        result.largestAllocation = largest;
        EXPECT_TRUE(out.Flush());
    }
    const long size = std::ftell(file.get());
    result.text.resize(static_cast<std::size_t>(std::max(size, 0L)));
    std::rewind(file.get());
    result.text.resize(std::fread(result.text.data(), 1, result.text.size(), file.get()));
    return result;
}

// The buffer holds 1 MiB before it is flushed; a piece of 64 KiB, escaped, may come on top and
// grow it once to twice that. The texts are 8 MiB each.
constexpr std::size_t kBound = std::size_t{3} << 20;

class LongTexts : public testing::Test {
  protected:
    void SetUp() override {
        table.AddExternal(5, title, "K", 1, company, 10);
        table.AddInternal(6, "kurz", costCentre, 2, 42);
    }
    const std::string title = LongText("=", "");
    const std::string company = LongText("F", "bb");
    // Short, but guarded, and with an escape on a terminal that holds the delimiter x.
    const std::string costCentre = "=K\x01";
    COrderTable table;
};

TEST_F(LongTexts, JsonGoesOutInPieces) {
    const Written json =
        WriteCounted([&](zmr::BufferedWriter& out) { zmr::WriteJson(table, 0, {}, out); });
    EXPECT_LT(json.largestAllocation, kBound);
    std::string expected = "{\"orders\":[{\"id\":5,\"kind\":\"external\",\"title\":";
    zmr::AppendJsonString(title, expected);
    expected += ",\"costCentre\":\"K\",\"effort\":1,\"employeeId\":0,\"cost\":10,\"company\":";
    zmr::AppendJsonString(company, expected);
    expected += ",\"status\":0},{\"id\":6,\"kind\":\"internal\",\"title\":\"kurz\",\"costCentre\":";
    zmr::AppendJsonString(costCentre, expected);
    expected +=
        ",\"effort\":2,\"employeeId\":42,\"cost\":0,\"company\":\"\",\"status\":0}],"
        "\"remainingBudget\":149990,\"budgetMessages\":0,\"refused\":[]}\n";
    EXPECT_TRUE(json.text == expected);
}

TEST_F(LongTexts, CsvGoesOutInPiecesInEveryForm) {
    const struct {
        bool guard;
        bool terminal;
        char delimiter;
    } forms[] = {{true, false, ','}, {false, false, ';'}, {true, true, ','}, {false, true, 'x'}};
    for (const auto& form : forms) {
        zmr::CsvOptions options;
        options.guardFormulas = form.guard;
        options.terminal = form.terminal;
        options.delimiter = form.delimiter;
        const Written csv =
            WriteCounted([&](zmr::BufferedWriter& out) { zmr::WriteCsv(table, options, out); });
        EXPECT_LT(csv.largestAllocation, kBound) << form.guard << form.terminal;
        // What the writer made of each text whole, before it wrote in pieces.
        const auto field = [&](const std::string& text) {
            std::string value = form.guard ? zmr::WithFormulaGuard(text) : text;
            if (form.terminal) {
                value = zmr::Visible(value, zmr::Layout::Keep);
            }
            std::string out;
            zmr::AppendCsvField(value, form.delimiter, out,
                                form.guard && zmr::NeedsFormulaGuard(text));
            return out;
        };
        const char d = form.delimiter;
        std::string header;
        for (std::size_t c = 0; c < zmr::kCsvHeadings.size(); ++c) {
            if (c > 0) {
                header.push_back(d);
            }
            zmr::AppendCsvField(zmr::kCsvHeadings[c], d, header);
        }
        const std::string expected = header + "\r\n5" + d + field(title) + d + "K" + d + "1" + d +
                                     "0" + d + "10" + d + field(company) + d + "0\r\n6" + d +
                                     "kurz" + d + field(costCentre) + d + "2" + d + "42" + d + "0" +
                                     d + d + "0\r\n";
        EXPECT_TRUE(csv.text == expected) << form.guard << form.terminal << form.delimiter;
    }
}

TEST_F(LongTexts, TheTableEscapesOnlyWhatItShows) {
    const Written shown =
        WriteCounted([&](zmr::BufferedWriter& out) { zmr::WriteTable(table, out); });
    EXPECT_LT(shown.largestAllocation, std::size_t{64} << 10);
    EXPECT_NE(shown.text.find(zmr::FitToWidth(zmr::OneLine(title), 40)), std::string::npos);
    EXPECT_NE(shown.text.find(zmr::FitToWidth(zmr::OneLine(company), 40)), std::string::npos);
    EXPECT_LT(shown.text.size(), std::size_t{2} << 10);
}

// The most held at once while import runs, beyond what was held before.
template <typename Import>
std::size_t MostHeldBy(Import&& import) {
    const std::size_t before = held;
    mostHeld = before;
    counting = true;
    import();
    counting = false;
    return mostHeld - before;
}

TEST(HeldRows, ARowKeptAsideCostsAboutItsBytes) {
    constexpr int kRows = 20000;
    const auto mostHeldByImport = [&](const char* cells, bool ids, bool asStored) {
        std::string csv =
            "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n";
        for (int i = 0; i < kRows; ++i) {
            csv += (ids ? std::to_string(i) : std::string()) + ",T" + std::to_string(i) + cells;
        }
        zmr::ImportOptions options;
        options.asStored = asStored;
        COrderTable table;
        zmr::ImportResult result;
        const std::size_t most = MostHeldBy([&] { result = zmr::ImportCsv(csv, options, table); });
        EXPECT_EQ(result.added + result.refused, kRows);
        return most;
    };
    constexpr const char* kInternal = ",K,1,1,,,0\r\n";
    constexpr const char* kExternal = ",K,1,,1000,F,0\r\n";  // the budget takes 150 of them
    // Against the same rows with IDs taken or refused at once: rows without an ID wait for the
    // last row, and with --as-stored the budget's refusals wait for its second try.
    const struct {
        const char* cells;
        bool ids;
        bool asStored;
    } kept[] = {{kInternal, false, false}, {kExternal, true, true}, {kExternal, false, true}};
    for (const auto& k : kept) {
        const std::size_t atOnce = mostHeldByImport(k.cells, true, false);
        const std::size_t aside = mostHeldByImport(k.cells, k.ids, k.asStored);
        // A row's cells are some 12 bytes here; eight strings of their own took 256 and more.
        EXPECT_LT((std::max(aside, atOnce) - atOnce) / kRows, 160u)
            << k.cells << k.ids << k.asStored;
    }
}

TEST(CheckFindings, GoOutAsTheyAreMade) {
    // The first external order takes the whole budget; the budget refuses each of the others
    // (one finding each), and a later record replaces the first.
    constexpr int kRecords = 20000;
    std::vector<Record> records;
    for (int i = kRecords; i > 0; --i) {
        records.emplace_back(i, "T", "K", 100, 0, 150000, "F");
    }
    records.emplace_back(kRecords, "T", "K", 1, 7);
    QByteArray bytes = File(records);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    std::size_t findings = 0;
    zmr::CheckTally tally;
    const std::size_t most = MostHeldBy(
        [&] { tally = zmr::CheckRecords(device, [&](const std::string&) { ++findings; }); });
    EXPECT_EQ(findings, std::size_t{kRecords});
    EXPECT_EQ(tally.findings, findings);
    EXPECT_EQ(tally.records, kRecords + 1);
    // The table and the holders of the IDs; the findings' lines took 200 bytes each and more.
    EXPECT_LT(most / kRecords, 64u);
}

TEST(StandardInput, ADocumentIsHeldAsRead) {
    std::vector<Record> records;
    for (int i = 50000; i > 0; --i) {
        records.emplace_back(i, std::string(60, 'T'), "K", 1, 7);
    }
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const QByteArray bytes = File(records);
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.flush());
    // The file as standard input, for this test only.
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(::lseek(file.handle(), 0, SEEK_SET), 0);
    ASSERT_EQ(::dup2(file.handle(), STDIN_FILENO), STDIN_FILENO);
    std::clearerr(stdin);
    platform::RecordingServices quiet;
    const platform::ScopedServices scope(quiet);
    CZelmoraDoc doc;
    bool opened = false;
    MostHeldBy([&] { opened = zmr::OpenDocumentInput(doc, "-"); });
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    std::clearerr(stdin);
    ASSERT_TRUE(opened);
    EXPECT_EQ(doc.m_orderTable.OrderCount(), 50000);
    // A copy of the bytes would be one allocation of their size; the table's blocks are
    // smaller.
    EXPECT_LT(largest.load(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace
