// zmr import --csv: the rules a row must pass, the command's answers, and export -> import.
#include <gtest/gtest.h>

#include <QBuffer>

#include <random>
#include <string>

#include "model/budget.h"
#include "model/order_status.h"
#include "platform/core/cp1252.h"
#include "tests/support/document_fixture.h"
#include "tests/support/test_bytes.h"
#include "tests/tools/zmr_process.h"
#include "tools/zmr/order_import.h"

namespace {

constexpr const char* kHeader =
    "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n";

// Each row alone on a table that holds order 5 and whose budget has 20000 left.
TEST(ZmrImportRows, EachRuleAndTheBudget) {
    // One data row without its line break, and the exact refusal text it must produce.
    struct Case {
        std::string row;
        std::string reason;  // empty: the row is added
    };
    // The daily rate is cost divided by effort, so at an effort of 1 the cost is the rate itself.
    // That lets these two strings stand on either side of the limit.
    const std::string rate = std::to_string(CBudget::kMaxDailyRate);
    const std::string rateAbove = std::to_string(CBudget::kMaxDailyRate + 1);
    // Zeros and blanks depend on the kind of order: a cost of 0 is accepted for an internal order
    // and an employee ID of 0 for an external one, yet each is refused where the kind needs the
    // value. "abc" gets the same range message as an empty effort, while "12 Tage", which starts
    // with digits, is quoted as no whole number. An effort of 63 keeps the daily rate low (20001 /
    // 63 is about 317), so that row fails on the remaining budget and not on the rate.
    const std::vector<Case> cases = {
        {",Dach,K1,5,42,,,", ""},
        {"7,Dach,K1,5,42,0,,3", ""},
        {",Dach,K1,5,42,,,erledigt", ""},
        {", ,K1,007,1,,,", ""},  // a blank title is not empty; 007 is 7
        {",T,K,365,2147483647,,,", ""},
        {",T,K,1, 3 ,,,", ""},
        {",T,K,1,," + rate + ",Firma,", ""},  // exactly the highest daily rate
        {",T,K,1,0," + rate + ",Firma,in Arbeit", ""},
        {",T,K,63,,20000,Firma,", ""},  // exactly what is left
        {",,K,1,1,,,", "Der Titel wurde nicht eingegeben!"},
        {",T,,1,1,,,", "Die Kostenstelle wurde nicht eingegeben!"},
        {",T,K,0,1,,,", "Bitte Aufwand zwischen 1 und 365 eingeben!"},
        {",T,K,366,1,,,", "Bitte Aufwand zwischen 1 und 365 eingeben!"},
        {",T,K,,1,,,", "Bitte Aufwand zwischen 1 und 365 eingeben!"},
        {",T,K,abc,1,,,", "Bitte Aufwand zwischen 1 und 365 eingeben!"},
        {",T,K,12 Tage,1,,,", "Aufwand „12 Tage“ ist keine ganze Zahl."},
        {",T,K,1,0,,,", "Bitte BearbeiterID zwischen 1 und 9999999999 eingeben!"},
        {",T,K,1,,,,", "Bitte BearbeiterID zwischen 1 und 9999999999 eingeben!"},
        {",T,K,1,99999999999,,,", "Bitte BearbeiterID zwischen 1 und 9999999999 eingeben!"},
        {",T,K,1,1.5,,,", "Bearbeiter ID „1.5“ ist keine ganze Zahl."},
        {",T,K,1,,0,F,", "Bitte Kosten zwischen 1 und 150000 eingeben!"},
        {",T,K,1,,150001,F,", "Bitte Kosten zwischen 1 und 150000 eingeben!"},
        {",T,K,1,,,F,", "Bitte Kosten zwischen 1 und 150000 eingeben!"},
        {",T,K,1,,500,,", "Der Firmenname wurde nicht eingegeben!"},  // costs make it external
        {",,K,1,,500,,", "Der Titel wurde nicht eingegeben!"},
        {",T,K,1,,500 €,F,", "Kosten „500 €“ ist keine ganze Zahl."},
        {",T,K,1,3,500,F,", "Ein externer Auftrag (mit Firmenname) hat keine Bearbeiter ID."},
        {",T,K,1,3,500,,", "Ein interner Auftrag (ohne Firmenname) hat keine Kosten."},
        {",T,K,1,1,,,4",
         "Ungültiger Status „4“ (0 bis 3 oder vergeben, in Arbeit, abgenommen, "
         "erledigt)."},
        {",T,K,1,1,,,fertig",
         "Ungültiger Status „fertig“ (0 bis 3 oder vergeben, in Arbeit, "
         "abgenommen, erledigt)."},
        {"5,T,K,1,1,,,", "Die Auftrags-ID 5 ist schon vergeben."},
        {"-1,T,K,1,1,,,", "Ungültige Auftrags-ID „-1“ (erlaubt sind 0 bis 16777215)."},
        {"16777216,T,K,1,1,,,", "Ungültige Auftrags-ID „16777216“ (erlaubt sind 0 bis 16777215)."},
        {"x,T,K,1,1,,,", "Ungültige Auftrags-ID „x“ (erlaubt sind 0 bis 16777215)."},
        {",日本,K,1,1,,,",
         "Titel enthält ein Zeichen, das eine Auftragsdatei nicht speichern kann."},
        {",T,K,1,1,,", "7 Felder statt 8."},
        {",T,K,1,," + rateAbove + ",F,", "Abgebrochen wegen Budgetüberschreitung... (Kosten " +
                                             rateAbove +
                                             ", Aufwand 1, verbleibendes Budget 20000)"},
        {",T,K,63,,20001,F,",
         "Abgebrochen wegen Budgetüberschreitung... (Kosten 20001, Aufwand "
         "63, verbleibendes Budget 20000)"},
    };
    // Services and table are built anew for each row, so no row sees an ID, a charge or a message
    // left by an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        platform::RecordingServices services;
        const platform::ScopedServices scope(services);
        COrderTable table;
        table.AddInternal(5, "da", "K", 1, 1);
        // 150000 - 130000 leaves the 20000 that the cases count on. The 63 days bring the rate to
        // about 2063 a day. If this order were refused, the budget cases would test nothing, hence
        // the assertion.
        ASSERT_TRUE(table.AddExternal(6, "teuer", "K", 63, "F", 130000));
        const zmr::ImportResult result =
            zmr::ImportCsv(std::string(kHeader) + c.row + "\r\n", {}, table);
        // An error concerns the input as a whole, whereas a refusal concerns one row. A row that
        // breaks a rule must still leave the error empty.
        ASSERT_TRUE(result.error.empty()) << result.error;
        if (c.reason.empty()) {
            EXPECT_EQ(result.added, 1);
            // The streamed text is evaluated only when the expectation fails, so refusals[0] is
            // not touched while the list is empty.
            EXPECT_TRUE(result.refusals.empty()) << result.refusals[0].reason;
        } else {
            EXPECT_EQ(result.added, 0);
            ASSERT_EQ(result.refusals.size(), 1u);
            EXPECT_EQ(result.refusals[0].line, 2);
            EXPECT_EQ(result.refusals[0].reason, c.reason);
            EXPECT_EQ(table.LastIndex(), 6);
            // A refused row must not have charged its cost: the budget stays where order 6 left
            // it.
            EXPECT_EQ(table.RemainingBudget(), 20000);
        }
        EXPECT_TRUE(services.messages.empty());  // refusals come with their line instead
    }
}

// Every state comes in by its word and by its number.
TEST(ZmrImportRows, EveryStateByWordAndByNumber) {
    for (const StatusInfo& state : kStatuses) {
        // The braced list holds temporary strings that live until the loop ends, so binding cell
        // by reference is valid. Both spellings must lead to the same stored number.
        for (const std::string& cell : {std::string(state.name), std::to_string(state.status)}) {
            SCOPED_TRACE(cell);
            COrderTable table;
            const zmr::ImportResult result =
                zmr::ImportCsv(std::string(kHeader) + "3,T,K,1,1,,," + cell + "\r\n", {}, table);
            ASSERT_TRUE(result.error.empty()) << result.error;
            EXPECT_EQ(result.added, 1);
            // Starts at a value that is no state, so a status that was not filled in cannot pass
            // for state 0.
            std::int32_t status = -1;
            table.GetStatus(3, status);
            EXPECT_EQ(status, state.status);
        }
    }
}

// Runs several rows through one table, so each row depends on what the earlier ones took. Order 1
// exists beforehand, which makes the free IDs 0, 2, 3 and so on. The columns stand in another
// order than in kHeader, so cells must be matched by column name.
TEST(ZmrImportRows, FileOrderIdsStatesAndTheGuard) {
    platform::RecordingServices services;
    const platform::ScopedServices scope(services);
    COrderTable table;
    table.AddInternal(1, "da", "K", 1, 1);
    const std::string csv = std::string("\xEF\xBB\xBF") +  // a byte-order mark is skipped
                            "Status;Titel;ID;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;"
                            "Firmenname\r\n"
                            "2;'=A1;;K;1;1;;\r\n"                                // takes ID 0
                            "\r\n"                                               // blank: skipped
                            "abgenommen;\"zwei\r\nZeilen\";;K;63;;100000;F\r\n"  // ID 2, line 4
                            "0;zu teuer;;K;63;;60000;F\r\n"  // refused: 50000 left
                            "3;'abc;9;'-K;1;1;;\r\n"         // ID 9
                            "0;passt;;K;63;;50000;'@F\r\n"   // ID 3, the rest of the budget
                            "1;doppelt;9;K;1;1;;\r\n";
    // The options are the delimiter and the raw switch. With raw off, an apostrophe put before a
    // formula start is taken off again.
    const zmr::ImportResult result = zmr::ImportCsv(csv, {';', false}, table);
    ASSERT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.added, 4);
    ASSERT_EQ(result.refusals.size(), 2u);
    EXPECT_EQ(result.refusals[0].line, 6);
    EXPECT_EQ(result.refusals[1].line, 9);
    EXPECT_EQ(result.refusals[1].reason, "Die Auftrags-ID 9 ist schon vergeben.");
    // 150000 - 100000 - 50000 = 0. The refused 60000 is not charged, otherwise the last 50000
    // would not fit.
    EXPECT_EQ(table.RemainingBudget(), 0);
    const auto order = [&](std::int32_t id) {
        OrderData data;
        table.GetData(id, data);
        return data;
    };
    EXPECT_EQ(order(0).title, "=A1");
    EXPECT_EQ(order(0).status, 2);
    EXPECT_EQ(order(2).title, "zwei\r\nZeilen");
    EXPECT_EQ(order(2).status, 2);
    EXPECT_EQ(order(2).company, "F");
    EXPECT_EQ(order(9).title, "'abc");  // not a guard: stays
    EXPECT_EQ(order(9).costCentre, "-K");
    EXPECT_EQ(order(9).status, 3);
    EXPECT_EQ(order(3).company, "@F");

    // With raw on, the apostrophe belongs to the text and stays. The table is empty and the row
    // gives no ID, so the order is found under 0.
    COrderTable rawTable;
    ASSERT_TRUE(zmr::ImportCsv(std::string(kHeader) + ",'=A1,K,1,1,,,\r\n", {',', true}, rawTable)
                    .error.empty());
    OrderData raw;
    rawTable.GetData(0, raw);
    EXPECT_EQ(raw.title, "'=A1");
}

// Faults in the header or the quoting fail the whole input with an error that names the line,
// instead of refusing single rows. A repeated column is reported even though other columns are
// missing too.
TEST(ZmrImportRows, CsvThatIsNotAnExport) {
    struct Case {
        std::string csv;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"", "Die Datei hat keine Kopfzeile."},
             {"ID,Titel\r\n", "Zeile 1: Die Spalte „Kostenstelle“ fehlt."},
             {std::string(kHeader).replace(0, 2, "Nr"), "Zeile 1: Unbekannte Spalte „Nr“."},
             {"ID,ID,Titel\r\n", "Zeile 1: Die Spalte „ID“ steht doppelt da."},
             {std::string(kHeader) + ",\"T,K,1,1,,,\r\n",
              "Zeile 2: Ein Anführungszeichen wird nicht geschlossen."},
         }) {
        COrderTable table;
        const zmr::ImportResult result = zmr::ImportCsv(c.csv, {}, table);
        EXPECT_EQ(result.error, c.error);
        // -1 is the last index of a table without orders, so nothing was added.
        EXPECT_EQ(table.LastIndex(), -1);
    }
}

using ZmrImport = ZmrFiles;

TEST_F(ZmrImport, NothingIsWrittenWhenARowIsRefusedUnlessAsked) {
    // The refused row stands between two good ones, so the run with --keep-valid also shows that
    // reading goes on after a refusal. The first row gives no ID and gets 0.
    const QString csv = Write("ein.csv", QByteArray(kHeader) +
                                             ",Dach,K1,5,42,,,1\r\n"
                                             ",T,K,0,1,,,\r\n"
                                             "3,Tür,K2,2,,2400,Holz,erledigt\r\n");
    const QString out = dir.filePath("neu.zmr");
    const ZmrResult refused = Zmr({"import", "--csv", csv, out});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(refused.err),
              "Zeile 3: Bitte Aufwand zwischen 1 und 365 eingeben!\n"
              "Nichts geschrieben: 1 Zeile abgelehnt (--keep-valid schreibt die übrigen).\n");
    // The target did not exist before, and a refused import must not leave an empty or partial
    // file there.
    EXPECT_FALSE(QFile::exists(out));

    const ZmrResult kept = Zmr({"import", "--csv", "--keep-valid", csv, out});
    EXPECT_EQ(kept.exitCode, 0);
    // Only the external order is charged: 150000 - 2400 = 147600.
    EXPECT_EQ(kept.out, "2 Aufträge übernommen, verbleibendes Budget 147600\n");
    EXPECT_EQ(QString::fromUtf8(kept.err), "Zeile 3: Bitte Aufwand zwischen 1 und 365 eingeben!\n");
    // The orders are expected from the highest ID down, not in CSV order. The title comes in as
    // UTF-8 and is stored in code page 1252, where ü is the single byte FC.
    EXPECT_EQ(Read(out), File({{3, "T\xFCr", "K2", 2, 0, 2400, "Holz", 3},
                               {0, "Dach", "K1", 5, 42, 0, "", 1}}));

    // Into an existing document: its orders stay, its budget is where its load left it, and
    // the IDs it uses are taken.
    const QString more = Write("mehr.csv", QByteArray(kHeader) +
                                               ",Neu,K,1,7,,,\r\n"
                                               ",Fenster,K,63,,100000,Glas,\r\n");
    // IDs 0 and 3 are taken, so the two rows get 1 and 2. The budget goes on from 147600 and ends
    // at 47600.
    const ZmrResult added = Zmr({"import", "--csv", more, out});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, "2 Aufträge hinzugefügt, verbleibendes Budget 47600\n");
    EXPECT_EQ(Read(out), File({{3, "T\xFCr", "K2", 2, 0, 2400, "Holz", 3},
                               {2, "Fenster", "K", 63, 0, 100000, "Glas", 0},
                               {1, "Neu", "K", 1, 7, 0, "", 0},
                               {0, "Dach", "K1", 5, 42, 0, "", 1}}));
    const QByteArray before = Read(out);
    // The same CSV no longer fits: its second row costs 100000 with 47600 left. The first row
    // alone would pass, but without --keep-valid one refusal holds back both, and the file keeps
    // its bytes.
    const ZmrResult again = Zmr({"import", "--csv", more, out});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("Zeile 3: Abgebrochen wegen Budgetüberschreitung..."));
    EXPECT_EQ(Read(out), before);

    // A CSV that is not an export's changes nothing either.
    const QString other = Write("fremd.csv", "Nr,Name\r\n1,A\r\n");
    const ZmrResult foreign = Zmr({"import", "--csv", other, out});
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(foreign.err),
              "Die Datei „" + other +
                  "“ konnte nicht eingelesen werden. Zeile 1: Unbekannte Spalte „Nr“.\n");
    EXPECT_EQ(Read(out), before);

    // A document that does not open is never replaced by the import.
    const QString broken = Write("kaputt.zmr", QByteArray("\x02\x00\x00\x00", 4));
    const ZmrResult bad = Zmr({"import", "--csv", more, broken});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(
        QString::fromUtf8(bad.err).startsWith("Die Datei „" + broken + "“ konnte nicht geöffnet"));
    EXPECT_EQ(Read(broken), QByteArray("\x02\x00\x00\x00", 4));
}

TEST_F(ZmrImport, TheNextOpenTakesBackEveryImportedOrder) {
    // A credit of 100000 on order 0 raises the budget to 250000 while it is read first; the
    // import charges 150000 and 100000 in file order. Read from ID 2 down, order 1 would no
    // longer fit, so the save puts the credit first.
    const QByteArray credit = File({{0, "Gutschrift", "K", 1, 0, -100000, "F"}});
    const QString doc = Write("alt.zmr", credit);
    const QString csv = Write("ein.csv", QByteArray(kHeader) +
                                             ",A,K,63,,150000,F,\r\n"
                                             ",B,K,63,,100000,F,\r\n");
    // The rows get IDs 1 and 2 and use up 150000 + 100000 = 250000, exactly what the credit
    // allows. Read as 2, 1, 0, order 2 would leave 50000 of the plain 150000, too little for order
    // 1.
    const ZmrResult r = Zmr({"import", "--csv", csv, doc});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.err), "");
    // Opens the saved file in a new process, so the budget is worked out again from the order of
    // the records on disk.
    const ZmrResult shown = Zmr({"show", "--json", doc});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(shown.err), "");
    // The comma after the number keeps "1" from matching a longer ID such as 10.
    for (const char* id : {"\"id\":0,", "\"id\":1,", "\"id\":2,"}) {
        EXPECT_TRUE(shown.out.contains(id)) << id;
    }
}

// Orders that the entry dialogs would take, with texts that test the CSV: formula starts,
// apostrophes, quotes, both delimiters, line breaks, C1 controls from the code page's
// undefined bytes, and every state.
QByteArray GeneratedDocument(std::int32_t count, std::uint32_t seed) {
    // The standard fixes the numbers this generator yields for a seed, and the plain remainders
    // below add no library-dependent distribution, so a seed gives the same draws everywhere.
    std::mt19937 rng(seed);
    const std::vector<std::string> pieces = {
        "Wartung", "=SUM(A1)", "+49", "-",    "@Kunde", "'", "''=",    "\t",   "\r\n", "\"Zitat\"",
        "a,b",     "a;b",      "Tür", "\x81", "\x9D",   " ", "Straße", "\x80", "'abc"};
    // Joins randomly chosen pieces, so special characters also meet at the seams, such as an
    // apostrophe followed by "=SUM(A1)". Callers ask for at least one part and no piece is empty,
    // so the required texts are never empty.
    const auto text = [&](std::size_t parts) {
        std::string t;
        for (std::size_t i = 0; i < parts; ++i) {
            t += pieces[rng() % pieces.size()];
        }
        return t;
    };
    platform::RecordingServices services;
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    std::int32_t id = 0;
    for (std::int32_t n = 0; n < count; ++n) {
        // IDs rise by 1 to 3, starting from at most 3. Even 100000 orders stay at or below 300000,
        // well under the highest ID of 16777215. Because of the gaps, an import that handed out
        // the lowest free IDs would not reproduce the document.
        id += 1 + static_cast<std::int32_t>(rng() % 3);  // gaps
        const auto effort = static_cast<std::int32_t>(1 + rng() % 365);
        // Each text is drawn in a statement of its own. Drawn as arguments of one call, their
        // order would be up to the compiler, and a seed would no longer mean one document.
        const std::string title = testing_bytes::Utf8OfCp1252(text(1 + rng() % 4));
        const std::string costCentre = testing_bytes::Utf8OfCp1252(text(1 + rng() % 2));
        // About one order in ten is external, at a cost of 1 to 10. For 100000 orders that makes
        // roughly 55000 in all, well within the budget of 150000. Raising the count, share or cost
        // can make AddExternal refuse.
        if (rng() % 10 == 0) {
            const auto cost = static_cast<std::int32_t>(1 + rng() % 10);
            EXPECT_TRUE(doc.m_orderTable.AddExternal(
                id, title, costCentre, effort, testing_bytes::Utf8OfCp1252(text(1 + rng() % 2)),
                cost));
        } else {
            // The remainder is at most 2147483646, so adding 1 covers the whole range from 1 to
            // the largest 32-bit value without overflow.
            doc.m_orderTable.AddInternal(id, title, costCentre, effort,
                                         static_cast<std::int32_t>(1 + rng() % 2147483647));
        }
        // The status comes first here and the ID second, the reverse of GetStatus. Both are
        // integers, so swapping them would still compile.
        doc.m_orderTable.SetStatus(static_cast<std::int32_t>(rng() % 4), id);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::string reason;
    EXPECT_TRUE(doc.WriteTo(buffer, reason)) << reason;
    return buffer.data();
}

TEST_F(ZmrImport, ExportThenImportGivesBackTheSameOrders) {
    struct Case {
        std::uint32_t seed;
        QStringList options;
    };
    // The same options go to the export and the import; both sides must agree on the delimiter and
    // on whether apostrophes are added and removed. "\\t" hands the command a backslash and a t,
    // not a tab character.
    for (const Case& c : std::vector<Case>{
             {1, {}}, {2, {"--delimiter", ";"}}, {3, {"--raw", "--delimiter", "\\t"}}}) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QByteArray original = GeneratedDocument(100000, c.seed);
        const QString path = Write("gross.zmr", original);
        const QString csv = dir.filePath("gross.csv");
        const ZmrResult exported =
            ZmrToFile(QStringList{"export", "--csv"} + c.options + QStringList{path}, csv);
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        const QString back = dir.filePath("zurueck.zmr");
        // Removes the result of the previous pass. Otherwise the import would add to that document
        // and find IDs already taken.
        QFile::remove(back);
        const ZmrResult imported =
            Zmr(QStringList{"import", "--csv"} + c.options + QStringList{csv, back});
        ASSERT_EQ(imported.exitCode, 0) << imported.err.left(2000).toStdString();
        EXPECT_TRUE(imported.err.isEmpty());
        EXPECT_TRUE(imported.out.startsWith("100000 Aufträge übernommen"));
        // The writer puts the same orders into the same bytes.
        const QByteArray again = Read(back);
        EXPECT_EQ(again.size(), original.size());
        // Compared as a bool, so a mismatch does not print two documents of 100000 orders each;
        // the size check before it gives a first hint.
        EXPECT_TRUE(again == original);
    }
}

}  // namespace
