// zmr export --xlsx read by an independent reader (python3-openpyxl), and zmr import --xlsx of
// workbooks in the forms Excel, LibreOffice and openpyxl write.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <random>
#include <utility>

#include "tests/support/document_fixture.h"
#include "tests/support/test_bytes.h"
#include "tests/tools/zmr_process.h"
#include "tools/zmr/xlsx_export.h"
#include "tools/zmr/zip_writer.h"

namespace {

using ZmrXlsx = ZmrFiles;

// Debian's python3 with openpyxl, or nothing (the test is then skipped).
QString Python() {
    // The fixed path comes first so that another python3 found earlier on PATH, one without
    // openpyxl perhaps, does not hide the system's. A program that cannot be started counts as a
    // miss and the loop goes on to the next.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(python, {"-c", "import openpyxl"});
        // waitForFinished is false both when the start failed and when 30 seconds have passed. The
        // exit code means something only after a normal exit, so a crash is ruled out before it is
        // looked at.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            return python;
        }
    }
    return {};
}

// Runs the script with args as sys.argv[1] onwards and returns its standard output. The checks are
// EXPECT and not ASSERT because ASSERT needs a function returning void; after a failure the caller
// goes on with whatever was printed, and output that is no JSON parses to an empty object, which
// fails the caller's checks in turn.
QByteArray RunPython(const QString& python, const char* script, const QStringList& args) {
    QProcess process;
    process.start(python, QStringList{"-c", script} + args);
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Every cell of the first sheet as [value, type], and the sheet's settings, as JSON.
constexpr const char* kDumpScript = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [[[c.value, c.data_type] for c in row] for row in ws.iter_rows()]
print(json.dumps({
    "sheets": len(wb.worksheets), "title": ws.title, "freeze": ws.freeze_panes,
    "filter": ws.auto_filter.ref, "bold": [c.font.b for c in ws[1]],
    "widths": {k: v.width for k, v in ws.column_dimensions.items()}, "rows": rows}))
)";

// Counted in characters, not in bytes. The last of the TrickyTexts has 32766 times x and one ä:
// 32767 characters, which just fit, but 32768 bytes in UTF-8, so a limit applied to bytes would
// refuse it.
constexpr std::size_t kCellLimit = 32767;

// Texts a spreadsheet would take for something else: numbers, dates, fractions, formulas, an
// apostrophe of the user's, blanks at either end, a text as long as a cell holds.
const std::vector<std::string>& TrickyTexts() {
    static const std::vector<std::string> texts = {
        "0815",        "007",
        "1.000",       "1E5",
        "1/2",         "12345678901234567890",
        "12.03.2024",  "=SUMME(A1:A3)",
        "'=schon",     "+49 30 1234",
        "-",           "@Kunde",
        "  vorn",      "hinten ",
        "Tür €\u0081", "a\tb",
        "a\nb",        "WAHR",
        "#NV",         "0,5",
        "1e-3",        std::string(kCellLimit - 1, 'x') + "ä"};
    return texts;
}

// The document as the bytes of an order file, held in memory. Tests write them to disk as input
// and compare a re-imported file against them, so a failed WriteTo is reported here with its
// reason and not later as a puzzling difference.
QByteArray Saved(CZelmoraDoc& doc) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::string reason;
    EXPECT_TRUE(doc.WriteTo(buffer, reason)) << reason;
    return buffer.data();
}

// Goes from a document through zmr export to openpyxl, which knows nothing of zmr's own reader,
// and then back through zmr import. The first half would show an error that the exporter and
// importer share and that a mere round trip would hide.
TEST_F(ZmrXlsx, AnIndependentReaderSeesEveryCellAsWritten) {
    const QString python = Python();
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
    }
    const std::vector<std::string>& texts = TrickyTexts();
    platform::RecordingServices services;
    // Declared before the document, so it is destroyed after it and the scope covers the
    // document's whole life.
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    // Each text as title, as cost centre and, every third order, as company name.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // With 22 texts the IDs run 0, 2, ... 42. They match neither the index nor the sheet's
        // row, so an export that numbered the rows itself would be noticed.
        const auto id = static_cast<std::int32_t>(2 * i);  // gaps between the IDs
        // Pairs the texts from both ends: order 0 has the first text as title and the last, the
        // longest, as cost centre; the order at i = 21 has it the other way round.
        const std::string& other = texts[texts.size() - 1 - i];
        if (i % 3 == 0) {
            ASSERT_TRUE(doc.m_orderTable.AddExternal(id, texts[i], other, 5, texts[i], 100));
        } else {
            // The effort of -3 lies outside the 1 to 365 that an ordinary import accepts, and
            // 2147483647 is the largest 32-bit value. The export has to write both as they are
            // stored.
            doc.m_orderTable.AddInternal(id, texts[i], other, -3, 2147483647);
        }
        // The status comes first and the ID second; both are integers, so swapped arguments would
        // compile without a word.
        doc.m_orderTable.SetStatus(static_cast<std::int32_t>(i % 4), id);
    }
    doc.m_orderTable.AddInternal(99, "", "", 0, 0);  // empty texts are empty cells
    const QString path = Write("auftraege.zmr", Saved(doc));
    const QString xlsx = dir.filePath("auftraege.xlsx");
    const ZmrResult exported = Zmr({"export", "--xlsx", path, xlsx});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.isEmpty());
    EXPECT_TRUE(exported.err.isEmpty());

    const QJsonObject sheet =
        QJsonDocument::fromJson(RunPython(python, kDumpScript, {xlsx})).object();
    EXPECT_EQ(sheet["sheets"].toInt(), 1);
    EXPECT_EQ(sheet["title"].toString(), "Aufträge");
    EXPECT_EQ(sheet["freeze"].toString(), "A2");
    // The heading row, one row for each text and the order with empty texts: 22 + 2 = 24, which
    // makes the filter range A1:H24.
    const int rows = static_cast<int>(texts.size()) + 2;
    EXPECT_EQ(sheet["filter"].toString(), QString("A1:H%1").arg(rows));
    // A column without a width in the dump reads as 0 and fails here too.
    for (const char* column : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
        EXPECT_GT(sheet["widths"][column].toDouble(), 5) << column;
    }
    EXPECT_GT(sheet["widths"]["B"].toDouble(), sheet["widths"]["A"].toDouble());
    const QJsonArray cells = sheet["rows"].toArray();
    ASSERT_EQ(cells.size(), rows);
    const QStringList headings = {"ID",         "Titel",         "Kostenstelle",
                                  "Aufwand",    "Bearbeiter ID", "Kosten",
                                  "Firmenname", "Status"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(cells[0][c][0].toString(), headings[c]);
        EXPECT_EQ(cells[0][c][1].toString(), "s");
        EXPECT_TRUE(sheet["bold"][c].toBool());
    }
    // Type "s" is the point of the check: openpyxl reports "f" for a formula and "n" for a number,
    // so =SUMME(A1:A3) and 0815 must have been written as texts, not merely look the same.
    const auto expectText = [&](const QJsonValue& cell, const std::string& text) {
        EXPECT_EQ(cell[1].toString(), "s");
        EXPECT_EQ(cell[0].toString().toStdString(), text);
    };
    // isDouble is checked first because toInteger gives 0 for a value that is no number, and 0 is
    // an expected value in several columns.
    const auto expectNumber = [&](const QJsonValue& cell, std::int64_t value) {
        EXPECT_EQ(cell[1].toString(), "n");
        EXPECT_TRUE(cell[0].isDouble());
        EXPECT_EQ(cell[0].toInteger(), value);
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].substr(0, 40));
        // Row 0 holds the headings, so order i stands in row i + 1. The orders are expected by
        // ascending ID, which is the order they were added in.
        const QJsonArray row = cells[static_cast<int>(i) + 1].toArray();
        ASSERT_EQ(row.size(), 8);
        const bool external = i % 3 == 0;
        expectNumber(row[0], static_cast<std::int64_t>(2 * i));
        expectText(row[1], texts[i]);
        expectText(row[2], texts[texts.size() - 1 - i]);
        expectNumber(row[3], external ? 5 : -3);
        // An internal order has no costs and an external one no employee; the sheet shows 0 for
        // these numbers, whereas the missing company name of an internal order is an empty cell.
        expectNumber(row[4], external ? 0 : 2147483647);
        expectNumber(row[5], external ? 100 : 0);
        if (external) {
            expectText(row[6], texts[i]);
        } else {
            EXPECT_TRUE(row[6][0].isNull());
        }
        expectNumber(row[7], static_cast<std::int64_t>(i % 4));
    }
    const QJsonArray empty = cells[rows - 1].toArray();
    expectNumber(empty[0], 99);
    // The three text columns: title, cost centre and company name. openpyxl gives None for an
    // empty cell, which arrives here as null; an empty string in its place would fail.
    for (const int c : {1, 2, 6}) {
        EXPECT_TRUE(empty[c][0].isNull()) << c;
    }

    // And back: the same orders, the same bytes.
    const QString back = dir.filePath("zurueck.zmr");
    // --as-stored is needed because the document holds efforts of -3 and 0, which the usual check
    // for 1 to 365 would refuse.
    const ZmrResult imported = Zmr({"import", "--xlsx", "--as-stored", xlsx, back});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(Read(back), Read(path));
}

// Texts that XML cannot carry as they are (control characters, a CR that a parser would turn
// into LF) and texts that look like the workbook format's own escapes for them, through a
// generated document of many orders: export, then import, gives back the same bytes.
TEST_F(ZmrXlsx, ExportThenImportGivesBackTheSameOrders) {
    // The seed is fixed and the numbers are reduced with % instead of a library distribution,
    // whose results differ between standard libraries. A failure therefore comes back on the next
    // run of the same build.
    std::mt19937 rng(24);
    const std::vector<std::string> pieces = {
        "Wartung", "\r\n", "\r",     "\x01",  "\x1B[31m", "_x0041_", "_x005F_",
        "_X0041_", "_x00", "_x0041", "&amp;", "<t>",      "]]>",     "\"",
        "'",       " ",    "Straße", "\x80",  "\x9D",     "\x7F",    "=1+1"};
    // Joins pieces at random, so escapes also arise across their borders: "_x0041" followed by
    // "_x00" reads "_x0041_x00", which contains a complete "_x0041_". The exporter must protect
    // such a text as well, or the import would turn it into an A. At least one part is asked for,
    // so no text is empty.
    const auto text = [&](std::size_t parts) {
        std::string t;
        for (std::size_t i = 0; i < parts; ++i) {
            t += pieces[rng() % pieces.size()];
        }
        return testing_bytes::Utf8OfCp1252(t);
    };
    platform::RecordingServices services;
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    // The IDs advance by 1 to 3, which leaves gaps and gives between 1000 and 3000 orders.
    for (std::int32_t id = 0; id < 3000; id += 1 + static_cast<std::int32_t>(rng() % 3)) {
        // Between 1 and 365, as the import below runs without --as-stored and must accept every
        // row.
        const auto effort = static_cast<std::int32_t>(1 + rng() % 365);
        if (rng() % 5 == 0) {
            // About one order in five is external. Costs of 1 each add up to 3000 at the very
            // most, far from using up the budget of 150000 that the import's output in
            // WorkbooksAsOtherProgramsWriteThem implies.
            ASSERT_TRUE(doc.m_orderTable.AddExternal(id, text(1 + rng() % 4), text(1 + rng() % 2),
                                                     effort, text(1 + rng() % 2), 1));
        } else {
            // The remainder is at most 2147483646, so adding 1 reaches the largest 32-bit value
            // without overflowing.
            doc.m_orderTable.AddInternal(id, text(1 + rng() % 4), text(1 + rng() % 2), effort,
                                         static_cast<std::int32_t>(1 + rng() % 2147483647));
        }
        doc.m_orderTable.SetStatus(static_cast<std::int32_t>(rng() % 4), id);
    }
    const QByteArray original = Saved(doc);
    const QString path = Write("gross.zmr", original);
    const QString xlsx = dir.filePath("gross.xlsx");
    const ZmrResult exported = Zmr({"export", "--xlsx", path, xlsx});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QString back = dir.filePath("zurueck.zmr");
    const ZmrResult imported = Zmr({"import", "--xlsx", xlsx, back});
    // With thousands of rows the import could report thousands of lines; the start of them is
    // enough to see what went wrong.
    ASSERT_EQ(imported.exitCode, 0) << imported.err.left(2000).toStdString();
    EXPECT_TRUE(imported.err.isEmpty());
    // Written as a plain truth value because EXPECT_EQ would print both files in full on a
    // difference.
    EXPECT_TRUE(Read(back) == original);
}

TEST_F(ZmrXlsx, ATextLongerThanACellHoldsRefusesTheExport) {
    platform::RecordingServices services;
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    doc.m_orderTable.AddInternal(0, "kurz", "K", 1, 1);
    // One character more than a cell holds, in ASCII, so characters and bytes agree at 32768. The
    // order is second in the document but has ID 7, which shows that the message names the ID and
    // not the position.
    doc.m_orderTable.AddInternal(7, "T", std::string(kCellLimit + 1, 'k'), 1, 1);
    const QString path = Write("lang.zmr", Saved(doc));
    // The target exists beforehand: a refused export has to leave its old content alone, not just
    // avoid creating a new file.
    const QString xlsx = Write("lang.xlsx", "alt");
    const ZmrResult r = Zmr({"export", "--xlsx", path, xlsx});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err),
              "Die Datei „" + xlsx +
                  "“ konnte nicht geschrieben werden. Auftrag 7: Die "
                  "Kostenstelle hat 32768 Zeichen; eine Zelle einer .xlsx-Datei fasst höchstens "
                  "32767. export --csv gibt ihn ungekürzt aus.\n");
    EXPECT_EQ(Read(xlsx), "alt");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // nothing left beside it
    // Standard output is no file a workbook is saved to.
    const ZmrResult dash = Zmr({"export", "--xlsx", path, "-"});
    EXPECT_EQ(dash.exitCode, 1);
    EXPECT_FALSE(dash.err.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("-")));
}

// A sheet reads 1 048 576 rows, the header among them; spreadsheets leave out any beyond
// without a word, so one order more than fit refuses the export before anything is written.
TEST_F(ZmrXlsx, MoreOrdersThanASheetHoldsRefuseTheExport) {
    platform::RecordingServices services;
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    // IDs 0 to 1048574, that is 1048575 orders; with the heading row they fill the sheet's 1048576
    // rows exactly.
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(zmr::kMaxXlsxOrders); ++id) {
        doc.m_orderTable.AddInternal(id, "T", "K", 1, 1);
    }
    const QString full = Write("voll.zmr", Saved(doc));
    const QString xlsx = dir.filePath("voll.xlsx");
    // The full sheet has to succeed first. Without this half, a limit set one too low would go
    // unnoticed, since the refusal below would still happen.
    const ZmrResult fits = Zmr({"export", "--xlsx", full, xlsx});
    ASSERT_EQ(fits.exitCode, 0) << fits.err.toStdString();

    // The same document with a single order more, so the count is the one thing that differs
    // between success and refusal.
    doc.m_orderTable.AddInternal(static_cast<std::int32_t>(zmr::kMaxXlsxOrders), "T", "K", 1, 1);
    const QString over = Write("zuviel.zmr", Saved(doc));
    const QString target = Write("zuviel.xlsx", "alt");
    const ZmrResult r = Zmr({"export", "--xlsx", over, target});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err),
              "Die Datei „" + target +
                  "“ konnte nicht geschrieben werden. 1048576 Aufträge sind zu viele: eine "
                  "Tabelle einer .xlsx-Datei fasst unter ihrer Kopfzeile höchstens 1048575, "
                  "Tabellenkalkulationen ließen die übrigen weg. export --csv gibt alle aus.\n");
    EXPECT_EQ(Read(target), "alt");
}

// A zip of named parts.
QByteArray Zip(const std::vector<std::pair<const char*, std::string>>& parts, const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Passes the archive's bytes on to the file. A short write counts as a failure, which then
    // shows in the results of the calls below. The lambda holds a reference to the file, so the
    // file is declared first and outlives the writer.
    zmr::ZipWriter zip([&](std::string_view bytes) {
        return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    });
    for (const auto& [part, content] : parts) {
        // Each part is begun, written and ended before the next one starts; && stops at the first
        // step that fails.
        EXPECT_TRUE(zip.Begin(part, false) && zip.Write(content) && zip.End());
    }
    // A zip's directory stands at its end, so without this call no reader would find the parts.
    // The file itself is closed when the function returns, and from then on zmr can read it
    // complete.
    EXPECT_TRUE(zip.Finish());
    return QFile::encodeName(path);
}

// The second address has two uses: in Workbook it is the namespace of the r: prefix, and in
// Relation it is the beginning of each relation's type.
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelations =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Wraps ready-made sheet elements. Their order decides which sheet is the first, and each r:id has
// to match an Id made by Relation, which leads on to the part with the cells.
std::string Workbook(const std::string& sheets) {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook "
               "xmlns=\"") +
           kMain + "\" xmlns:r=\"" + kRelations + "\"><sheets>" + sheets + "</sheets></workbook>";
}

// The namespace is that of the package format and differs from kRelations, which names the kinds
// of relation inside it.
std::string Relations(const std::string& relations) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relations + "</Relationships>";
}

// The type is given by its last word: "worksheet" becomes kRelations + "/worksheet". A target
// without a leading slash is relative to the workbook's folder xl, one with a slash starts at the
// root of the archive.
std::string Relation(const char* id, const char* type, const char* target) {
    return std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRelations + "/" + type +
           "\" Target=\"" + target + "\"/>";
}

// The rows go in as they are, neither escaped nor checked, so a test can also build a sheet of
// broken XML with it.
std::string Sheet(const std::string& rows) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"") + kMain +
           "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// Shared strings as LibreOffice 7 and Excel write them: plain, with blanks kept, as rich-text
// runs, with a phonetic guide, with the _xHHHH_ escapes.
const std::string kSharedStrings =
    std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"") + kMain +
    "\" count=\"16\" uniqueCount=\"16\">"
    "<si><t>ID</t></si><si><t>Titel</t></si><si><t>Kostenstelle</t></si><si><t>Aufwand</t></si>"
    "<si><t>Bearbeiter ID</t></si><si><t>Kosten</t></si><si><t>Firmenname</t></si>"
    "<si><t>Status</t></si>"
    "<si><t xml:space=\"preserve\"> Tür zu </t></si>"                           // 8
    "<si><r><rPr><b val=\"true\"/></rPr><t>Fe</t></r><r><t>nster</t></r></si>"  // 9
    "<si><t>Köln</t><rPh sb=\"0\" eb=\"2\"><t>ケルン</t></rPh></si>"            // 10
    "<si><t>zwei_x000D_\nZeilen _x005F_x0041_</t></si>"                         // 11
    "<si><t>0815</t></si>"                                                      // 12
    "<si><t>Erledigt</t></si>"                                                  // 13
    "<si><t>Glas &amp; Co</t></si>"                                             // 14
    "<si><t>=SUMME(A1:A3)</t></si></sst>";                                      // 15

// The header row, then data rows in the styles of each program, with row 4 left out.
std::string DataRows(bool libreOffice) {
    // LibreOffice gives each cell a style and spells out t="n"; without a type a cell is a number
    // by default, which is the form the other case uses. The importer must treat both alike.
    const std::string s = libreOffice ? " s=\"0\"" : "";
    const std::string n = libreOffice ? " t=\"n\"" : "";
    const std::string rowAttributes =
        libreOffice ? " customFormat=\"false\" ht=\"12.8\" hidden=\"false\"" : " spans=\"1:8\"";
    std::string header = "<row r=\"1\"" + rowAttributes + ">";
    // Column c refers to shared string c, as the first eight strings are the headings in column
    // order: c = 3 gives cell D1 with the text "Aufwand".
    for (int c = 0; c < 8; ++c) {
        header += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + "1\"" + s +
                  " t=\"s\"><v>" + std::to_string(c) + "</v></c>";
    }
    header += "</row>";
    const auto number = [&](const char* ref, const char* v) {
        return std::string("<c r=\"") + ref + "\"" + s + n + "><v>" + v + "</v></c>";
    };
    // The value of such a cell is an index into kSharedStrings, counted from 0: shared("B3", 9) is
    // the title "Fenster", put together from two runs.
    const auto shared = [&](const char* ref, int index) {
        return std::string("<c r=\"") + ref + "\"" + s + " t=\"s\"><v>" + std::to_string(index) +
               "</v></c>";
    };
    // With row 4 left out, the refused row is the fifth row element but has the number 6. The
    // importer must report the number from the r attribute, the one the user sees, and not count
    // elements. Likewise row 2 leaves out F and G in the Excel form, so H2 must be placed by its
    // reference.
    return header +
           // Row 2: ID given, a text of blanks, a cost centre typed as a number (815).
           "<row r=\"2\"" + rowAttributes + ">" + number("A2", "5") + shared("B2", 8) +
           number("C2", "815") + number("D2", "3") + number("E2", "42") +
           (libreOffice ? "<c r=\"F2\" s=\"0\"/><c r=\"G2\" s=\"0\"/>" : "") + shared("H2", 13) +
           "</row>"
           // Row 3: no ID; rich text; an inline string; a formula with its cached value.
           "<row r=\"3\"" +
           rowAttributes + ">" + shared("B3", 9) +
           "<c r=\"C3\" t=\"inlineStr\"><is><r><t>K-</t></r><r><t>7</t></r></is></c>" +
           "<c r=\"D3\"" + s + n + "><f>1+1</f><v>2</v></c>" + number("F3", "2400") +
           shared("G3", 14) +
           "<c r=\"H3\" t=\"str\"><f>\"1\"</f><v>1</v></c></row>"
           // Row 5: phonetic guide left out of the text, escapes undone; blank cells at the end.
           "<row r=\"5\"" +
           rowAttributes + ">" + number("A5", "9") + shared("B5", 10) + shared("C5", 11) +
           number("D5", "1") + number("E5", "1") +
           "</row>"
           // Row 6: refused (Aufwand 0), reported by its row in the sheet.
           "<row r=\"6\"" +
           rowAttributes + ">" + shared("B6", 15) + shared("C6", 12) + number("D6", "0") +
           number("E6", "1") +
           "</row>"
           // Row 7: empty cells only, as a spreadsheet leaves a formatted row.
           "<row r=\"7\"" +
           rowAttributes + ">" + (libreOffice ? "<c r=\"A7\" s=\"0\"/>" : "") + "</row>";
}

// The path under test is workbook.xml, its first sheet element, that element's r:id, the relation
// with this Id and finally the target part. Neither a part's name nor its sheetId tells which
// sheet is first: in the Excel case the first sheet has sheetId 3 and lies in sheet2.xml.
TEST_F(ZmrXlsx, WorkbooksAsOtherProgramsWriteThem) {
    struct Case {
        const char* name;
        std::string workbook;
        std::string relations;
        const char* sheetPart;
        bool libreOffice;
    };
    for (const Case& c : std::vector<Case>{
             // LibreOffice: styles on every cell, t="n", a second sheet after the first.
             {"LibreOffice",
              Workbook("<sheet name=\"Tabelle1\" sheetId=\"1\" state=\"visible\" r:id=\"rId2\"/>"
                       "<sheet name=\"Tabelle2\" sheetId=\"2\" state=\"visible\" r:id=\"rId3\"/>"),
              Relations(Relation("rId1", "styles", "styles.xml") +
                        Relation("rId2", "worksheet", "worksheets/sheet1.xml") +
                        Relation("rId3", "worksheet", "worksheets/sheet2.xml") +
                        Relation("rId4", "sharedStrings", "sharedStrings.xml")),
              "xl/worksheets/sheet1.xml", true},
             // Excel-like: spans, no styles; and the first sheet stored as sheet2.xml behind an
             // absolute target, as some writers do.
             {"Excel",
              Workbook("<sheet name=\"Aufträge\" sheetId=\"3\" r:id=\"rId7\"/>"
                       "<sheet name=\"Leer\" sheetId=\"1\" r:id=\"rId1\"/>"),
              Relations(Relation("rId1", "worksheet", "worksheets/sheet1.xml") +
                        Relation("rId7", "worksheet", "/xl/worksheets/sheet2.xml") +
                        Relation("rId9", "sharedStrings", "/xl/sharedStrings.xml")),
              "xl/worksheets/sheet2.xml", false},
         }) {
        SCOPED_TRACE(c.name);
        const QString xlsx = dir.filePath(QString(c.name) + ".xlsx");
        // Compared as std::string, since == on two const char* would compare addresses.
        const std::string other = c.sheetPart == std::string("xl/worksheets/sheet1.xml")
                                      ? "xl/worksheets/sheet2.xml"
                                      : "xl/worksheets/sheet1.xml";
        // The other part is a decoy with a single number and no headings, so an importer that
        // picks the wrong sheet cannot deliver the expected orders.
        Zip({{"xl/workbook.xml", c.workbook},
             {"xl/_rels/workbook.xml.rels", c.relations},
             {"xl/sharedStrings.xml", kSharedStrings},
             {other.c_str(), Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
             {c.sheetPart, Sheet(DataRows(c.libreOffice))}},
            xlsx);
        const QString doc = dir.filePath(QString(c.name) + ".zmr");
        // Without --keep-valid one bad row refuses the whole workbook, the three good rows
        // included.
        const ZmrResult refused = Zmr({"import", "--xlsx", xlsx, doc});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(refused.err),
                  "Zeile 6: Bitte Aufwand zwischen 1 und 365 eingeben!\n"
                  "Nichts geschrieben: 1 Zeile abgelehnt (--keep-valid schreibt die übrigen).\n");
        // The status is 0 although row 6 is still refused. Of the three orders taken over one has
        // costs, 2400, so the remaining 147600 mean a budget of 150000.
        const ZmrResult kept = Zmr({"import", "--xlsx", "--keep-valid", xlsx, doc});
        EXPECT_EQ(kept.exitCode, 0) << kept.err.toStdString();
        EXPECT_EQ(kept.out, "3 Aufträge übernommen, verbleibendes Budget 147600\n");
        // Listed by descending ID. Row 3 had none and got 0, not a number after the 5 given before
        // it. "Erledigt" became status 3, and the text "1" status 1. _x005F_ stands for an
        // underscore, and the _x0041_ that results from it is not decoded a second time. Texts are
        // stored with one byte for each character, ö as F6.
        EXPECT_EQ(Read(doc), File({{9, "K\xF6ln", "zwei\r\nZeilen _x0041_", 1, 1, 0, "", 0},
                                   {5, " T\xFCr zu ", "815", 3, 42, 0, "", 3},
                                   {0, "Fenster", "K-7", 2, 0, 2400, "Glas & Co", 1}}));
    }
}

// A number cell holds a double; the file writes its shortest exact form, which for a product or
// a programme's float is not the whole number the spreadsheet shows (1.0, 1E3, 100*1.19 is
// 118.99999999999999). Shown with 15 digits, as spreadsheets show them, it is a whole number.
TEST_F(ZmrXlsx, NumberCellsAreTakenAsASpreadsheetShowsThem) {
    std::string rows = "<row r=\"1\">";
    for (int c = 0; c < 8; ++c) {
        rows += "<c t=\"s\"><v>" + std::to_string(c) + "</v></c>";
    }
    const auto number = [](const char* v) { return std::string("<c><v>") + v + "</v></c>"; };
    // These cells have no references, so their place in the row decides the column, and the empty
    // <c/> elements are needed: without the two for costs and company name the status would slide
    // into the costs. The last cell has a formula, whose stored result counts.
    rows += "</row><row>" + number("1.0") + "<c t=\"s\"><v>1</v></c>" +
            number("118.99999999999999") + number("2.0000000000000004") + number("1E1") +
            "<c/><c/>" + number("1.0") + "</row><row>" + number("2e0") + "<c t=\"s\"><v>1</v></c>" +
            number("1.5") + number("3") + number("7") +
            "<c/><c/><c><f>1+1</f><v>1.9999999999999998</v></c></row>";
    const QString xlsx = dir.filePath("zahlen.xlsx");
    Zip({{"xl/workbook.xml", Workbook("<sheet name=\"T\" sheetId=\"1\" r:id=\"rId1\"/>")},
         {"xl/_rels/workbook.xml.rels",
          Relations(Relation("rId1", "worksheet", "worksheets/sheet1.xml") +
                    Relation("rId2", "sharedStrings", "sharedStrings.xml"))},
         {"xl/sharedStrings.xml", kSharedStrings},
         {"xl/worksheets/sheet1.xml", Sheet(rows)}},
        xlsx);
    const QString doc = dir.filePath("zahlen.zmr");
    const ZmrResult r = Zmr({"import", "--xlsx", xlsx, doc});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 118.99999999999999 is 119 at 15 digits and 2.0000000000000004 is 2, while 1.5 keeps its
    // fraction. A number in a text column such as the cost centre becomes text with a decimal
    // point, whatever the language of the spreadsheet.
    EXPECT_EQ(Read(doc),
              File({{2, "Titel", "1.5", 3, 7, 0, "", 2}, {1, "Titel", "119", 2, 10, 0, "", 1}}));
}

// Escapes of one UTF-16 unit each: half of a pair is no character and must not turn into "?".
TEST_F(ZmrXlsx, EscapedCharactersComeBackOrAreRefused) {
    std::string rows = "<row r=\"1\">";
    for (int c = 0; c < 8; ++c) {
        rows += "<c t=\"s\"><v>" + std::to_string(c) + "</v></c>";
    }
    rows += "</row>";
    // A valid escape with lower-case digits, half a surrogate pair, and a whole pair. The pair is
    // a real character, U+1F600, but has no place in an order file with its one byte for each
    // character, so it is refused like the half.
    for (const char* title : {"T_x00fc_r", "halb _xD83D_", "ganz _xD83D__xDE00_"}) {
        // The row ends after the fifth cell; costs, company name and status are missing and come
        // out as 0, empty and 0. Rows have no numbers here either, so the three titles stand in
        // rows 2, 3 and 4 by counting.
        rows += std::string("<row><c/><c t=\"inlineStr\"><is><t>") + title +
                "</t></is></c><c t=\"s\"><v>1</v></c><c><v>1</v></c><c><v>1</v></c></row>";
    }
    const QString xlsx = dir.filePath("zeichen.xlsx");
    Zip({{"xl/workbook.xml", Workbook("<sheet name=\"T\" sheetId=\"1\" r:id=\"rId1\"/>")},
         {"xl/_rels/workbook.xml.rels",
          Relations(Relation("rId1", "worksheet", "worksheets/sheet1.xml") +
                    Relation("rId2", "sharedStrings", "sharedStrings.xml"))},
         {"xl/sharedStrings.xml", kSharedStrings},
         {"xl/worksheets/sheet1.xml", Sheet(rows)}},
        xlsx);
    const QString doc = dir.filePath("zeichen.zmr");
    // --keep-valid lets one run show both results: the two refusals on standard error and the good
    // row in the file.
    const ZmrResult r = Zmr({"import", "--xlsx", "--keep-valid", xlsx, doc});
    EXPECT_EQ(QString::fromUtf8(r.err),
              "Zeile 3: Titel enthält ein Zeichen, das eine Auftragsdatei nicht speichern kann.\n"
              "Zeile 4: Titel enthält ein Zeichen, das eine Auftragsdatei nicht speichern kann.\n");
    EXPECT_EQ(Read(doc), File({{0, "T\xFCr", "Titel", 1, 1, 0, "", 0}}));
}

// A title that a spreadsheet took for a truth value or an error comes back as the user sees it
// there; the file stores the English code.
TEST_F(ZmrXlsx, TruthValuesAndErrorsAreTakenAsAGermanSpreadsheetShowsThem) {
    std::string rows = "<row r=\"1\">";
    for (int c = 0; c < 8; ++c) {
        rows += "<c t=\"s\"><v>" + std::to_string(c) + "</v></c>";
    }
    rows += "</row>";
    // Each entry starts with the cell's type, b for a truth value and e for an error, and ends
    // with its raw value; the loop adds the tags around it.
    for (const char* cell : {"t=\"b\"><v>1", "t=\"b\"><v>0", "t=\"e\"><v>#N/A",
                             "t=\"e\"><v>#VALUE!", "t=\"e\"><v>#GETTING_DATA"}) {
        rows += std::string("<row><c/><c ") + cell +
                "</v></c><c t=\"s\"><v>1</v></c><c><v>1</v></c><c><v>1</v></c></row>";
    }
    const QString xlsx = dir.filePath("werte.xlsx");
    Zip({{"xl/workbook.xml", Workbook("<sheet name=\"T\" sheetId=\"1\" r:id=\"rId1\"/>")},
         {"xl/_rels/workbook.xml.rels",
          Relations(Relation("rId1", "worksheet", "worksheets/sheet1.xml") +
                    Relation("rId2", "sharedStrings", "sharedStrings.xml"))},
         {"xl/sharedStrings.xml", kSharedStrings},
         {"xl/worksheets/sheet1.xml", Sheet(rows)}},
        xlsx);
    const QString doc = dir.filePath("werte.zmr");
    const ZmrResult r = Zmr({"import", "--xlsx", xlsx, doc});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The rows without an ID got 0 to 4 from top to bottom, and the file lists the highest first,
    // so this reads the cells from last to first. #GETTING_DATA comes back unchanged.
    EXPECT_EQ(Read(doc), File({{4, "#GETTING_DATA", "Titel", 1, 1, 0, "", 0},
                               {3, "#WERT!", "Titel", 1, 1, 0, "", 0},
                               {2, "#NV", "Titel", 1, 1, 0, "", 0},
                               {1, "FALSCH", "Titel", 1, 1, 0, "", 0},
                               {0, "WAHR", "Titel", 1, 1, 0, "", 0}}));
}

// Files that are no workbook, or a broken one, change nothing and say so.
TEST_F(ZmrXlsx, WhatIsNotAWorkbookIsRefusedWhole) {
    std::string header = "<row r=\"1\">";
    for (int c = 0; c < 8; ++c) {
        header += "<c t=\"s\"><v>" + std::to_string(c) + "</v></c>";  // no references
    }
    header += "</row>";
    // Index 99 points past the 16 shared strings. The importer has to refuse the cell instead of
    // reading beyond the list or taking the text as empty.
    const QString sheet =
        Sheet(header + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>99</v></c></row>").c_str();
    // Builds a workbook in which everything but the sheet is sound, so the error can come from
    // sheetXml alone. It returns the path, so the files are made while the table of cases is being
    // filled.
    const auto workbook = [&](const QString& name, const std::string& sheetXml) {
        const QString path = dir.filePath(name);
        Zip({{"xl/workbook.xml", Workbook("<sheet name=\"T\" sheetId=\"1\" r:id=\"rId1\"/>")},
             {"xl/_rels/workbook.xml.rels",
              Relations(Relation("rId1", "worksheet", "worksheets/sheet1.xml") +
                        Relation("rId2", "sharedStrings", "sharedStrings.xml"))},
             {"xl/sharedStrings.xml", kSharedStrings},
             {"xl/worksheets/sheet1.xml", sheetXml}},
            path);
        return path;
    };
    // Puts the padding into the shared strings instead of the sheet. The last 6 characters,
    // "</sst>", are cut off and added again after 64 MiB of blanks, so the XML stays well-formed
    // and size is the reason for the refusal. The sheet still has its bad index 99, yet the size
    // is what gets reported.
    const auto bomb = [&](const QString& name) {
        const QString path = dir.filePath(name);
        Zip({{"xl/workbook.xml", Workbook("<sheet name=\"T\" sheetId=\"1\" r:id=\"rId1\"/>")},
             {"xl/_rels/workbook.xml.rels",
              Relations(Relation("rId1", "worksheet", "worksheets/sheet1.xml") +
                        Relation("rId2", "sharedStrings", "sharedStrings.xml"))},
             {"xl/sharedStrings.xml", kSharedStrings.substr(0, kSharedStrings.size() - 6) +
                                          std::string(64 << 20, ' ') + "</sst>"},
             {"xl/worksheets/sheet1.xml", sheet.toStdString()}},
            path);
        return path;
    };
    constexpr const char* kBomb =
        "Die Arbeitsmappe entpackt sich auf mehr als das Hundertfache ihrer Größe und wird nicht "
        "gelesen.";
    struct Case {
        QString file;
        const char* error;
    };
    // The cases go from the outside in: no archive, a bad cell value, a cell never closed, a
    // heading row without "ID", no rows, too much data. The heading row with r="3" shows that the
    // first row present is taken for the headings and reported by its own number.
    for (const Case& c : std::vector<Case>{
             {Write("auftraege.csv", "ID,Titel\r\n"), "Die Datei ist keine .xlsx-Arbeitsmappe."},
             {workbook("index.xlsx", sheet.toStdString()),
              "Zeile 2: Eine Zelle der Tabelle ist beschädigt."},
             {workbook("xml.xlsx", Sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")),
              "Die Tabelle der Arbeitsmappe ist beschädigt."},
             {workbook("kopf.xlsx", Sheet("<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c>"
                                          "</row>")),
              "Zeile 3: Die Spalte „ID“ fehlt."},
             {workbook("leer.xlsx", Sheet("")), "Die Tabelle hat keine Kopfzeile."},
             // A few kilobytes that unpack to 64 MiB: a zip bomb, in the sheet or its strings.
             {workbook("bombe.xlsx", Sheet(header + std::string(64 << 20, ' '))), kBomb},
             {bomb("texte.xlsx"), kBomb},
         }) {
        // Both oversized workbooks share one error text, so this trace does not tell them apart;
        // the file name in the compared message does.
        SCOPED_TRACE(c.error);
        const QString doc = dir.filePath("neu.zmr");
        const ZmrResult r = Zmr({"import", "--xlsx", c.file, doc});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.toStdString(),
                  ("Die Datei „" + c.file + "“ konnte nicht eingelesen werden. " + c.error + "\n")
                      .toStdString());
        // The cases share this target, so a file left behind by one of them would also fail those
        // after it.
        EXPECT_FALSE(QFile::exists(doc));
    }
}

}  // namespace
