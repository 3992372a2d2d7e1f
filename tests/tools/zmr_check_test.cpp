/*
 * Feeds order files built in memory to the record check and compares its German findings word for
 * word, then runs the check command itself to pin its exit codes and output streams. The first two
 * tests go through Findings and need no file on disk; the last one uses the ZmrFiles fixture,
 * because there the path and a missing file matter. The values of a record stand in the order ID,
 * title, cost centre, effort, employee ID, cost, company, status.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "tests/support/document_fixture.h"
#include "tests/support/test_bytes.h"
#include "tests/tools/zmr_process.h"
#include "tools/zmr/check_command.h"

namespace {

using testing_bytes::Hex;

// Takes the bytes by value because QBuffer works through a pointer on an array it does not own;
// the parameter outlives the buffer.
std::vector<std::string> Findings(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return zmr::CheckRecords(buffer).findings;
}

using Lines = std::vector<std::string>;

// In the last case the credit of -2147333647 lifts the starting budget of 150000 to 2147483647,
// the largest signed 32-bit number, and the order for 2000000000 brings it down to 147483647. By
// descending ID the credit of 1 would come first, and the large one would then reach 2147483648,
// one too many.
TEST(ZmrCheckRecords, AFileThatOpensWholeHasNoFindings) {
    EXPECT_EQ(Findings({}), Lines{});
    EXPECT_EQ(Findings(Hex("00 00 00 00")), Lines{});
    EXPECT_EQ(Findings(Hex("FE FF FF FF")), Lines{});
    EXPECT_EQ(Findings(File({{2, "A", "K", 1, 0, 100, "F", 3}, {0, "B", "K", 1, 5, 0, "", 1}})),
              Lines{});
    // Descending ID order would lose orders here, but the save writes the order the records
    // were read in, which replays whole: nothing is lost, so nothing is to be said.
    EXPECT_EQ(Findings(File({{2, "A", "K", 1, 0, -2147333647, "F"},
                             {1, "D", "K", 1000000, 0, 2000000000, "G"},
                             {3, "B", "K", 1, 0, -1, "F"}})),
              Lines{});
}

TEST(ZmrCheckRecords, NamesWhatTheOpenWouldRefuseSkipOrReplace) {
    struct Case {
        const char* what;
        QByteArray file;
        Lines findings;
    };
    // The budget starts at 150000. In the budget case record 1 spends all of it over 100 days, so
    // even a cost of 1 is too much for record 2. The cost of 9999 fails with 150000 left because
    // it falls on a single day. In the last case the credit makes 150100, which order 2 uses up;
    // with order 1 now internal the credit is gone, and a saved file would ask for 150100 out of
    // 150000.
    const std::vector<Case> cases = {
        {"both kinds",
         File({{1, "A", "K", 1, 0, 0, "", 0}, {4, "B", "K", 1, 7, 100, "F", 0}}),
         {"Datensatz 2, ID 4: Firmenname und Bearbeiter ID zugleich (weder intern noch extern); "
          "das Öffnen übergeht ihn."}},
        {"budget",
         File({{1, "A", "K", 100, 0, 150000, "F", 0}, {2, "B", "K", 1, 0, 1, "G", 0}}),
         {"Datensatz 2, ID 2: Abgebrochen wegen Budgetüberschreitung... Das Öffnen übergeht ihn "
          "(Kosten 1, Aufwand 1, verbleibendes Budget 0)."}},
        {"replaced, and a refused record replaces nothing",
         File({{5, "A", "K", 1, 3}, {5, "B", "K", 1, 4}, {5, "C", "K", 1, 0, 9999, "F"}}),
         {"Datensatz 2, ID 5: ersetzt Datensatz 1 mit derselben ID; das Öffnen behält nur "
          "diesen.",
          "Datensatz 3, ID 5: Abgebrochen wegen Budgetüberschreitung... Das Öffnen übergeht ihn "
          "(Kosten 9999, Aufwand 1, verbleibendes Budget 150000)."}},
        {"bytes after the last record",
         File({{0, "A", "K", 1, 1}}) + Hex("AA BB"),
         {"Nach dem letzten Datensatz folgen 2 Bytes, die das Öffnen nicht liest; ein Speichern "
          "schriebe sie nicht mehr."}},
        {"a negative count with a byte after it",
         Hex("FE FF FF FF 01"),
         {"Nach dem letzten Datensatz folgt 1 Byte, das das Öffnen nicht liest; ein Speichern "
          "schriebe es nicht mehr."}},
        {"state",
         File({{0, "A", "K", 1, 1, 0, "", 7}}),
         {"Datensatz 1, ID 0: Status 7 gibt es nicht; das Öffnen setzt „vergeben“."}},
        {"ID out of range, and reading goes on",
         File({{-1, "A"}, {16777216, "B"}, {3, "C", "K", 1, 1}, {3, "D", "K", 1, 2}}),
         {"Datensatz 1, ID -1: Ungültige Auftrags-ID (erlaubt sind 0 bis 16777215); das Öffnen "
          "der Datei schlägt daran fehl.",
          "Datensatz 2, ID 16777216: Ungültige Auftrags-ID (erlaubt sind 0 bis 16777215); das "
          "Öffnen der Datei schlägt daran fehl.",
          "Datensatz 4, ID 3: ersetzt Datensatz 3 mit derselben ID; das Öffnen behält nur "
          "diesen."}},
        {"file ends early",
         File(3, {{1, "A", "K", 1, 1}, {1, "B", "K", 1, 1}}),
         {"Datensatz 2, ID 1: ersetzt Datensatz 1 mit derselben ID; das Öffnen behält nur "
          "diesen.",
          "Datensatz 3: Die Datei endet vorzeitig. Das Öffnen der Datei schlägt daran fehl."}},
        // The credit that paid for order 2 is replaced by an internal order: the save asks.
        {"a save that the next open could not take back whole",
         File({{1, "Gutschrift", "K", 1, 0, -100, "F"},
               {2, "Teuer", "K", 100, 0, 150100, "G"},
               {1, "Intern", "K", 1, 5}}),
         {"Datensatz 3, ID 1: ersetzt Datensatz 1 mit derselben ID; das Öffnen behält nur "
          "diesen.",
          "Beim nächsten Öffnen nach einem Speichern lehnte das Budget diese Aufträge ab: 2."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so an extra, missing or reordered finding fails as well.
        EXPECT_EQ(Findings(c.file), c.findings);
    }
}

using ZmrCheck = ZmrFiles;

TEST_F(ZmrCheck, ExitsOneWhenThereIsSomethingToSay) {
    const QString clean = Write("gut.zmr", File({{0, "A", "K", 1, 1}, {1, "B", "K", 1, 2}}));
    const ZmrResult ok = Zmr({"check", clean});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(ok.out),
              "Keine Befunde: das Öffnen übernimmt alle 2 Datensätze so, wie sie sind.\n");
    const QString doubled = Write("doppelt.zmr", File({{0, "A", "K", 1, 1}, {0, "B", "K", 1, 2}}));
    const ZmrResult found = Zmr({"check", doubled});
    EXPECT_EQ(found.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(found.out),
              "Datensatz 2, ID 0: ersetzt Datensatz 1 mit derselben ID; das Öffnen behält nur "
              "diesen.\n1 Befund.\n");
    EXPECT_TRUE(found.err.isEmpty());
    const ZmrResult missing = Zmr({"check", dir.filePath("fehlt.zmr")});
    // A file that cannot be opened exits with 1 just as findings do; the stream tells them apart,
    // findings on standard output and this message on standard error.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(missing.err),
              "Die Datei „" + dir.filePath("fehlt.zmr") +
                  "“ konnte nicht geöffnet werden. Die Datei existiert nicht.\n");
}

}  // namespace
