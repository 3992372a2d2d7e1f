// zmr import --csv of what spreadsheets save: their encodings, line ends and delimiters, blank
// rows and state words as typed; the order in which IDs are given; --as-stored.
#include <gtest/gtest.h>

#include <QProcess>

#include "platform/core/cp1252.h"
#include "tests/support/document_fixture.h"
#include "tests/support/test_bytes.h"
#include "tests/tools/zmr_process.h"
#include "tools/zmr/order_import.h"

namespace {

using zmr::ImportOptions;
using zmr::TextEncoding;

// Copies one order out of the table so that a test can compare single fields. It does not report
// an ID that is absent, so a test relies on the import's count or on a distinctive title to show
// that the order is really there.
OrderData Order(const COrderTable& table, std::int32_t id) {
    OrderData data;
    table.GetData(id, data);
    return data;
}

// Converts through QString to UTF-16 units and writes each unit as two bytes behind a byte order
// mark. "ü" (00FC) becomes FC 00 in little endian and 00 FC in big endian. A test that needs
// UTF-16 without the mark cuts the first two bytes off the result.
std::string Utf16(std::string_view utf8, bool bigEndian) {
    const std::u16string units =
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // The braces make a string of exactly these two characters and keep zero bytes, which
        // every ASCII letter has as its high half. Parentheses would select the constructor that
        // takes a count and a character.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

using ZmrSpreadsheetFiles = ZmrFiles;

// The same two orders as each kind of spreadsheet saves them: code page, line ends, delimiter.
TEST(ZmrSpreadsheetCsv, EveryEncodingLineEndAndDelimiterGivesTheSameOrders) {
    // Builds a header and two rows. The first names ID 3 and is internal: a Bearbeiter ID, no
    // costs, no company. The second has no ID and is external, with costs of 500 and a company.
    // Its quoted title contains the file's own line end, so a reader that splits lines before it
    // looks at quotes would break the row in two.
    const auto csv = [](char d, const std::string& end) {
        const std::string s(1, d);
        return "ID" + s + "Titel" + s + "Kostenstelle" + s + "Aufwand" + s + "Bearbeiter ID" + s +
               "Kosten" + s + "Firmenname" + s + "Status" + end + "3" + s + "Tür öffnen" + s +
               "Straße" + s + "2" + s + "42" + s + s + s + "Erledigt" + end + s + "\"zwei" + end +
               "Zeilen €\"" + s + "K" + s + "1" + s + s + "500" + s + "Müller" + s + " in arbeit " +
               end;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string secondTitleEnd;  // the line end inside the quoted title
    };
    std::vector<Case> cases;
    // Three delimiters, three line ends and five encodings give 45 cases. All characters used, "€"
    // included, exist in Windows-1252, so the same text can be written in each encoding.
    for (const char d : {',', ';', '\t'}) {
        for (const std::string end : {"\r\n", "\n", "\r"}) {
            const std::string text = csv(d, end);
            cases.push_back({"UTF-8", text, end});
            cases.push_back({"UTF-8 with mark", "\xEF\xBB\xBF" + text, end});
            cases.push_back({"UTF-16 LE", Utf16(text, false), end});
            cases.push_back({"UTF-16 BE", Utf16(text, true), end});
            std::string cp1252;
            ASSERT_TRUE(platform::AppendUtf8AsCp1252(text, cp1252));
            cases.push_back({"Windows-1252", cp1252, end});
        }
    }
    for (const Case& c : cases) {
        // Nine cases share each name, so the trace adds the first 40 bytes in hex: they show the
        // mark, if there is one, and the delimiter right after "ID".
        SCOPED_TRACE(std::string(c.name) + " " +
                     testing_bytes::HexOf(QByteArray::fromStdString(c.bytes.substr(0, 40))));
        // Declared in this order because C++ destroys in reverse: the table goes first, then the
        // scope, and last the services the scope was built from. A new set for each case keeps
        // orders and budget from carrying over into the next.
        platform::RecordingServices services;
        const platform::ScopedServices scope(services);
        COrderTable table;
        const zmr::ImportResult result = zmr::ImportCsv(c.bytes, {}, table);
        ASSERT_EQ(result.error, "");
        // An assertion, not an expectation, since the lines below need both orders. The message
        // may index refusals[0] because googletest evaluates it only on failure, when the list is
        // not empty.
        ASSERT_TRUE(result.refusals.empty())
            << result.refusals[0].line << " " << result.refusals[0].reason;
        EXPECT_EQ(result.added, 2);
        EXPECT_EQ(Order(table, 3).title, "Tür öffnen");
        EXPECT_EQ(Order(table, 3).costCentre, "Straße");
        EXPECT_EQ(Order(table, 3).status, 3);
        // The row without an ID got 0, the lowest one free beside 3. The line end inside its
        // quotes must arrive unchanged: a lone CR stays a CR and is not turned into LF.
        EXPECT_EQ(Order(table, 0).title, "zwei" + c.secondTitleEnd + "Zeilen €");
        EXPECT_EQ(Order(table, 0).company, "Müller");
        // " in arbeit " was written in lower case with blanks around it and still counts as state
        // 1.
        EXPECT_EQ(Order(table, 0).status, 1);
    }
}

// Files far larger than one read: characters of several bytes fall across the reads' seams,
// both where the encoding is found and where the text is decoded.
TEST_F(ZmrSpreadsheetFiles, LargeFilesInEachEncodingComeInWhole) {
    std::string text = "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\r\n";
    for (int i = 0; i < 6000; ++i) {
        // With a four-digit ID a row is 49 bytes long in UTF-8. As that is odd, the characters of
        // two and three bytes drift against any block whose size is a power of two, instead of
        // meeting each seam at the same place. The ID inside the title lets a single row be found
        // again later.
        text += std::to_string(i) + ";Tür öffnen „" + std::to_string(i) + "“ €;Straße;1;1;;;\r\n";
    }
    std::string cp1252;
    ASSERT_TRUE(platform::AppendUtf8AsCp1252(text, cp1252));
    for (const auto& [name, bytes] :
         std::vector<std::pair<const char*, std::string>>{{"utf8", text},
                                                          {"utf16le", Utf16(text, false)},
                                                          {"utf16be", Utf16(text, true)},
                                                          {"cp1252", cp1252}}) {
        SCOPED_TRACE(name);
        const QString csv = Write(QString(name) + ".csv", QByteArray::fromStdString(bytes));
        const QString doc = dir.filePath(QString(name) + ".zmr");
        const ZmrResult r = Zmr({"import", "--csv", csv, doc});
        // Up to 6000 rows could each be refused with a message, so only the start of the error
        // output is shown.
        ASSERT_EQ(r.exitCode, 0) << r.err.left(500).toStdString();
        // The orders are internal and cost nothing, so the whole budget of 150000 is left.
        EXPECT_EQ(r.out, "6000 Aufträge übernommen, verbleibendes Budget 150000\n");
        // Reads the document back in a second run. Order 5999 shows that the last row arrived,
        // order 2731 that the middle did, and both that no character was damaged on the way.
        const ZmrResult shown = Zmr({"show", "--json", doc});
        EXPECT_TRUE(
            shown.out.contains("\"title\":\"Tür öffnen „5999“ €\",\"costCentre\":\"Straße\""));
        EXPECT_TRUE(shown.out.contains("\"title\":\"Tür öffnen „2731“ €\""));
    }
}

TEST(ZmrSpreadsheetCsv, EncodingsThatCannotBeRead) {
    const std::string header =
        "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\n";
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        const char* error;  // empty: read, and the first title is checked
        const char* title;  // or, when it is empty, the first row's refusal
    };
    for (const Case& c : std::vector<Case>{
             // UTF-8 beside a byte that is not: no guess either way.
             {header + ",Tür,K,1,1,,,\n,T\xFCr,K,1,1,,,\n", TextEncoding::Detect,
              "Zeile 3: Die Datei ist nicht gültiges UTF-8, enthält aber UTF-8-Zeichen; "
              "--encoding windows-1252 liest sie Byte für Byte als Windows-1252.",
              ""},
             // Windows-1252 in which a letter and the sign after it happen to form a UTF-8
             // character (ß“ is DF 93): still Windows-1252.
             {header + ",\x84"
                       "Fu\xDF\x93,K,1,1,,,\n,T\xFCr,K,1,1,,,\n",
              TextEncoding::Detect, "", "„Fuß“"},
             // Said to be UTF-8 (or marked so), a row that is not is refused.
             {header + ",T\xFCr,K,1,1,,,\n", TextEncoding::Utf8, "",
              "Titel ist kein gültiges UTF-8; --encoding windows-1252 liest die Datei als "
              "Windows-1252."},
             {"\xEF\xBB\xBF" + header + ",A,K,1,1,,,\n,T,K\xFC,1,1,,,\n", TextEncoding::Detect, "",
              "Kostenstelle ist kein gültiges UTF-8; --encoding windows-1252 liest die Datei als "
              "Windows-1252."},
             // Said, it is obeyed: UTF-8 read as Windows-1252 byte for byte.
             {header + ",Tür,K,1,1,,,\n", TextEncoding::Windows1252, "", "TÃ¼r"},
             {header + ",T\x81r,K,1,1,,,\n", TextEncoding::Detect, "", "T\u0081r"},
             {Utf16(header, false) + std::string("\x41", 1), TextEncoding::Detect,
              "Die Datei ist nicht gültiges UTF-16: Sie endet mitten in einem Zeichen.", ""},
             {Utf16(header, false) + std::string("\x00\xD8\x41\x00", 4), TextEncoding::Detect,
              "Zeile 2: Die Datei ist nicht gültiges UTF-16 (ein halbes Zeichenpaar).", ""},
             // UTF-16 without a mark, when said.
             {Utf16(header + ",Tür,K,1,1,,,\n", false).substr(2), TextEncoding::Utf16Le, "", "Tür"},
             {Utf16(header + ",Tür,K,1,1,,,\n", true).substr(2), TextEncoding::Utf16Be, "", "Tür"},
         }) {
        SCOPED_TRACE(c.error);
        COrderTable table;
        ImportOptions options;
        options.encoding = c.encoding;
        const zmr::ImportResult result = zmr::ImportCsv(c.bytes, options, table);
        EXPECT_EQ(result.error, c.error);
        // Three outcomes are told apart: a file that was read without refusals is checked by its
        // first title, one with a refused row by that row's reason, and one that failed as a whole
        // by the table staying empty.
        if (*c.error == '\0' && result.refusals.empty()) {
            EXPECT_EQ(Order(table, 0).title, c.title);
        } else if (*c.error == '\0') {
            EXPECT_EQ(result.refusals[0].reason, c.title);
        } else {
            EXPECT_EQ(table.LastIndex(), -1);
        }
    }
}

TEST(ZmrSpreadsheetCsv, AHeaderThatDoesNotSplitSaysHow) {
    const std::string semicolons =
        "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\r\n;T;K;1;1;;;\r\n";
    // One table serves all the calls, because an import that fails at its header must add nothing;
    // the check of LastIndex covers the first two calls together.
    COrderTable table;
    EXPECT_EQ(zmr::ImportCsv("ID|Titel|Kostenstelle|Aufwand\r\n", {}, table).error,
              "Zeile 1: Die Kopfzeile teilt sich weder an „,“ noch an „;“ noch am Tabulator in "
              "die Spalten des Exports (ID, Titel, Kostenstelle, Aufwand, Bearbeiter ID, Kosten, "
              "Firmenname, Status); --delimiter nennt ein anderes Trennzeichen.");
    // The wrong delimiter named: the error says which one would split it.
    ImportOptions comma;
    // A named delimiter is used as given. The header contains no comma, so all of it becomes a
    // single column name, and the error quotes it whole before suggesting ";".
    comma.delimiter = ',';
    EXPECT_EQ(zmr::ImportCsv(semicolons, comma, table).error,
              "Zeile 1: Unbekannte Spalte „ID;Titel;Kostenstelle;Aufwand;Bearbeiter "
              "ID;Kosten;Firmenname;Status“. Ist „;“ das Trennzeichen? Dann ohne --delimiter oder "
              "mit --delimiter ';'.");
    EXPECT_EQ(table.LastIndex(), -1);
    // A header of another program still names its first unknown column.
    EXPECT_EQ(zmr::ImportCsv("Nr;Name;Titel\r\n", {}, table).error,
              "Zeile 1: Unbekannte Spalte „Nr“.");
}

TEST(ZmrSpreadsheetCsv, BlankRowsAndStateWordsAsTyped) {
    const std::string csv =
        "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\r\n"
        ";;;;;;;\r\n"               // a spreadsheet's empty row
        ";A;K;1;1;;;Erledigt\r\n"   // line 3
        " ; ;  ; ; ;;;\r\n"         // blanks only
        ";B;K;1;1;;;erledigt \r\n"  // line 5
        ";C;K;1;1;;; IN ARBEIT\r\n"
        ";D;K;1;1;;;Abgenommen\r\n"
        ";E;K;1;1;;;erledigtx\r\n"  // line 8: refused
        "\r\n"
        ";F;K;1;1;;;\t2\t\r\n";
    platform::RecordingServices services;
    const platform::ScopedServices scope(services);
    COrderTable table;
    const zmr::ImportResult result = zmr::ImportCsv(csv, {}, table);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.added, 5);
    ASSERT_EQ(result.refusals.size(), 1u);
    EXPECT_EQ(result.refusals[0].line, 8);
    EXPECT_EQ(result.refusals[0].reason,
              "Ungültiger Status „erledigtx“ (0 bis 3 oder vergeben, in Arbeit, abgenommen, "
              "erledigt).");
    // The index is the expected ID. Neither blank rows nor the refused E use one up, so F follows
    // D directly as 4. State words are matched without regard to case or surrounding blanks, and
    // the digit 2 means the same as "abgenommen".
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {"A", 3}, {"B", 3}, {"C", 1}, {"D", 2}, {"F", 2}};
    for (std::size_t id = 0; id < expected.size(); ++id) {
        EXPECT_EQ(Order(table, static_cast<std::int32_t>(id)).title, expected[id].first);
        EXPECT_EQ(Order(table, static_cast<std::int32_t>(id)).status, expected[id].second);
    }
}

// Rows that name their ID go first; the rows without take the lowest IDs left, in file order.
TEST(ZmrSpreadsheetCsv, RowsWithAnIdComeBeforeRowsWithout) {
    const std::string csv =
        "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n"
        ",Neu ohne ID,K,1,1,,,\r\n"  // line 2: takes 1, as 0 and 2 are named below
        "0,Alt mit ID 0,K,1,1,,,\r\n"
        ",Zweiter ohne ID,K,1,1,,,\r\n"  // takes 4 (5 is in the table)
        "2,Alt mit ID 2,K,1,1,,,\r\n"
        "3,Abgelehnt,K,0,1,,,\r\n"       // line 6: refused, which leaves 3 to line 8
        ",Dritter ohne ID,K,1,1,,,\r\n"  // takes 6
        "3,Doppelt,K,1,1,,,\r\n"
        "2,Schon vergeben,K,1,1,,,\r\n";  // line 9
    platform::RecordingServices services;
    const platform::ScopedServices scope(services);
    COrderTable table;
    // Occupies ID 5 before the import, so the rows without an ID must skip IDs already in the
    // table as well as those named in the file.
    table.AddInternal(5, "da", "K", 1, 1);
    const zmr::ImportResult result = zmr::ImportCsv(csv, {}, table);
    ASSERT_EQ(result.error, "");
    // Counts the imported orders alone, not the one that was there before: 0, 2 and 3 by name,
    // then 1, 4 and 6 for the rows without an ID.
    EXPECT_EQ(result.added, 6);
    ASSERT_EQ(result.refusals.size(), 2u);
    EXPECT_EQ(result.refusals[0].line, 6);
    EXPECT_EQ(result.refusals[1].line, 9);
    EXPECT_EQ(result.refusals[1].reason, "Die Auftrags-ID 2 ist schon vergeben.");
    EXPECT_EQ(Order(table, 0).title, "Alt mit ID 0");
    EXPECT_EQ(Order(table, 1).title, "Neu ohne ID");
    EXPECT_EQ(Order(table, 2).title, "Alt mit ID 2");
    EXPECT_EQ(Order(table, 3).title, "Doppelt");
    EXPECT_EQ(Order(table, 4).title, "Zweiter ohne ID");
    EXPECT_EQ(Order(table, 6).title, "Dritter ohne ID");
}

// A German spreadsheet's CSV as it comes: Windows-1252, ';', CR line ends, no --delimiter.
TEST_F(ZmrSpreadsheetFiles, AGermanSpreadsheetsCsvImportsWhole) {
    std::string cp1252;
    // The last row holds nothing but delimiters and must leave no trace: three orders are
    // expected, and no message on standard error.
    ASSERT_TRUE(platform::AppendUtf8AsCp1252(
        "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\r"
        ";Tür;K1;5;42;;;Erledigt\r;Dach;K2;1;7;;;\r;Fenster;Größe;63;;1000;Glas & Co;\r;;;;;;;\r",
        cp1252));
    const QString csv = Write("excel.csv", QByteArray::fromStdString(cp1252));
    const QString doc = dir.filePath("neu.zmr");
    const ZmrResult r = Zmr({"import", "--csv", csv, doc});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.err), "");
    // Compares the document byte for byte: orders in descending ID, texts in Windows-1252. The
    // literal for "Größe" is split because "e" is a hex digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_EQ(Read(doc), File({{2, "Fenster",
                                "Gr\xF6\xDF"
                                "e",
                                63, 0, 1000, "Glas & Co", 0},
                               {1, "Dach", "K2", 1, 7, 0, "", 0},
                               {0, "T\xFCr", "K1", 5, 42, 0, "", 3}}));
    // Said otherwise, the encoding is obeyed and the texts change.
    QFile::remove(doc);
    const ZmrResult forced = Zmr({"import", "--csv", "--encoding", "UTF-8", csv, doc});
    EXPECT_EQ(forced.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(forced.err),
              "Zeile 2: Titel ist kein gültiges UTF-8; --encoding windows-1252 liest die Datei "
              "als Windows-1252.\n"
              "Zeile 4: Kostenstelle ist kein gültiges UTF-8; --encoding windows-1252 liest die "
              "Datei als Windows-1252.\n"
              "Nichts geschrieben: 2 Zeilen abgelehnt (--keep-valid schreibt die übrigen).\n");
    EXPECT_FALSE(QFile::exists(doc));
}

// By standard input too: its start is read twice (encoding, delimiter), so it is kept aside.
TEST_F(ZmrSpreadsheetFiles, StandardInputAsASpreadsheetSavesIt) {
    std::string cp1252;
    ASSERT_TRUE(platform::AppendUtf8AsCp1252(
        "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\r;Tür;K;1;7;;;\r",
        cp1252));
    QProcess process;
    process.start(QStringLiteral(ZMR_PATH), {"import", "--csv", "-", dir.filePath("neu.zmr")});
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write(QByteArray::fromStdString(cp1252));
    // Closing the channel signals the end of the input. Without it zmr would go on waiting for
    // more bytes and waitForFinished would run into its time limit.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(Read(dir.filePath("neu.zmr")), File({{0, "T\xFCr", "K", 1, 7, 0, "", 0}}));
}

// Orders that a document may hold but the dialogs refuse: with --as-stored they come back.
TEST_F(ZmrSpreadsheetFiles, AsStoredGivesBackEveryDocument) {
    // Read in the file's order (descending ID), the credit of order 2 pays for orders 1 and 0;
    // the CSV lists them ascending, so the import must charge the credit first.
    const QByteArray original = File({{4, "Kleine Gutschrift", "K", 1, 0, -10, "F", 0},
                                      {3, "", "", 0, 0, 0, "", 1},
                                      {2, "Gutschrift", "K", 1, 0, -50000, "F", 2},
                                      {1, "Teuer", "K", 63, 0, 100000, "F", 3},
                                      {0, "Auch teuer", "K", 63, 0, 100000, "F", 0}});
    const QString path = Write("alt.zmr", original);
    for (const char* form : {"--csv", "--xlsx"}) {
        SCOPED_TRACE(form);
        // Compares the text; comparing the two char pointers directly would not reliably tell the
        // forms apart.
        const bool xlsx = std::string(form) == "--xlsx";
#if !ZELMORA_WITH_XLSX
        if (xlsx) {
            continue;
        }
#endif
        const QString exported = dir.filePath(xlsx ? "alt.xlsx" : "alt.csv");
        // The CSV export writes to standard output, which is redirected into the file, while the
        // XLSX export takes the target as an argument.
        const ZmrResult out = xlsx ? Zmr({"export", "--xlsx", path, exported})
                                   : ZmrToFile({"export", "--csv", path}, exported);
        ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
        const QString back = dir.filePath("zurueck.zmr");
        // Both forms use the same target, so the document from the CSV pass must go first or the
        // check that a refused import writes nothing would find it.
        QFile::remove(back);
        const ZmrResult refused = Zmr({"import", form, exported, back});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains("Zeile 3: Abgebrochen wegen Budgetüberschreitung..."))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("Zeile 4: Bitte Kosten zwischen 1 und 150000 eingeben!"));
        EXPECT_TRUE(refused.err.contains("Zeile 5: Der Titel wurde nicht eingegeben!"));
        EXPECT_FALSE(QFile::exists(back));

        const ZmrResult taken = Zmr({"import", form, "--as-stored", exported, back});
        EXPECT_EQ(taken.exitCode, 0) << taken.err.toStdString();
        // The credits raise the budget to 150000 + 50000 + 10 = 200010, and the two dear orders
        // take 200000 of it, which leaves 10.
        EXPECT_EQ(taken.out, "5 Aufträge übernommen, verbleibendes Budget 10\n");
        EXPECT_EQ(Read(back), original);
    }
}

TEST(ZmrSpreadsheetCsv, AsStoredStillChecksWhatADocumentCannotHold) {
    struct Case {
        const char* row;
        const char* reason;
    };
    // The rows run from what a document can hold to what it cannot. An empty title and an effort
    // of -5 are accepted, while costs without a company, a Bearbeiter ID with one, and "1 Tag" as
    // a number are refused. Costs of -2147483648 would raise the budget to 2147633648, more than a
    // signed 32-bit number can hold, so that row must be refused and not wrap around.
    for (const Case& c : std::vector<Case>{
             {",,,,,,,", ""},  // skipped as a blank row, not refused
             {",,,-5,0,0,,", ""},
             {",,,0,,,F,",
              "Abgebrochen wegen Budgetüberschreitung... (Kosten 0, Aufwand 0, "
              "verbleibendes Budget 150000)"},
             {",T,K,1,,500,,", "Ein interner Auftrag (ohne Firmenname) hat keine Kosten."},
             {",T,K,1,3,500,F,", "Ein externer Auftrag (mit Firmenname) hat keine Bearbeiter ID."},
             {",T,K,1 Tag,1,,,", "Aufwand „1 Tag“ ist keine ganze Zahl."},
             {",T,K,1,1,,,7",
              "Ungültiger Status „7“ (0 bis 3 oder vergeben, in Arbeit, "
              "abgenommen, erledigt)."},
             {",T,K,1,,-2147483648,F,",
              "Abgebrochen wegen Budgetüberschreitung... (Kosten "
              "-2147483648, Aufwand 1, verbleibendes Budget 150000)"},
         }) {
        SCOPED_TRACE(c.row);
        platform::RecordingServices services;
        const platform::ScopedServices scope(services);
        COrderTable table;
        ImportOptions options;
        options.asStored = true;
        const zmr::ImportResult result = zmr::ImportCsv(
            std::string("ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\n") +
                c.row + "\n",
            options, table);
        ASSERT_EQ(result.error, "");
        if (*c.reason == '\0') {
            EXPECT_TRUE(result.refusals.empty()) << result.refusals[0].reason;
        } else {
            // Asserted before refusals[0] is read, as indexing an empty list would be undefined
            // behaviour.
            ASSERT_EQ(result.refusals.size(), 1u);
            EXPECT_EQ(result.refusals[0].reason, c.reason);
            // A refused row must not have touched the budget, even where the refusal came from the
            // budget check itself.
            EXPECT_EQ(table.RemainingBudget(), 150000);
        }
    }
}

}  // namespace
