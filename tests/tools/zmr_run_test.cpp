/*
 * Tests the zmr commands from outside, by exit code, output and files: 0 for success, 1 for a file
 * or output that fails, 2 for wrong usage. Each test writes its documents into the fixture's
 * temporary folder, runs zmr on them and compares the result with exact texts or bytes. Where the
 * result should match the program's own, the test also loads or saves through the document class
 * in this process, with recording services that catch its messages. The expected numbers depend on
 * the starting budget and on the order of the records, since each accepted order changes what is
 * left for the next.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <climits>

#include "model/budget.h"
#include "tests/support/document_fixture.h"
#include "tests/support/test_bytes.h"
#include "tests/tools/zmr_process.h"

namespace {

using testing_bytes::Hex;

using Result = ZmrResult;

// Skipping empty parts drops the piece after the last line end, so the size is the number of lines
// that hold text.
QStringList Lines(const QByteArray& text) {
    return QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
}

using ZmrRun = ZmrFiles;

TEST_F(ZmrRun, WrongUsageExitsTwoWithTheUsage) {
    // A valid document with no orders. Because it can be opened, a failure below comes from the
    // arguments and not from the file.
    const QString file = Write("a.zmr", Hex("00 00 00 00"));
    // The cases cover a missing or unknown command, too few or too many files, unknown options,
    // option values that are missing or not accepted, and options that belong to another command
    // or format.
    for (const QStringList& args : std::vector<QStringList>{
             {},
             {"zeige", file},
             {"show"},
             {"show", file, file},
             {"show", "--csv", file},
             {"show", "-x", file},
             {"export", file},
             {"export", "--csv", "--delimiter", "ab", file},
             {"resave", file},
             {"resave", "--json", file, file},
             {"import", file, file},
             {"import", "--csv", file},
             {"export", "--csv", "--keep-valid", file},
             {"export", "--csv", "--xlsx", file, file},
             {"export", "--xlsx", file},
             {"export", "--xlsx", "--bom", file, file},
             {"import", "--xlsx", "--delimiter", ";", file, file},
             {"import", "--xlsx", "--raw", file, file},
             {"import", "--csv", "--encoding", "latin9", file, file},
             {"import", "--csv", "--encoding"},
             {"export", "--csv", "--encoding", "utf-8", file},
             {"export", "--csv", "--as-stored", file},
         }) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Result r = Zmr(args);
        // The usage goes to standard error here and standard output stays empty, so a script that
        // reads the output never takes the usage for data. Help that was asked for goes to
        // standard output with exit code 0.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("zmr: "));
        EXPECT_TRUE(r.err.contains("Aufruf:"));
    }
    const Result help = Zmr({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("zmr show [--json] DATEI"));
    EXPECT_TRUE(help.out.contains("zmr export --csv [--delimiter ZEICHEN] [--raw] [--bom] DATEI"));
    EXPECT_TRUE(help.out.contains("zmr import --csv [--delimiter ZEICHEN] [--encoding KODIERUNG]"));
    EXPECT_TRUE(help.out.contains("zmr export --xlsx DATEI TABELLE.xlsx"));
    EXPECT_TRUE(help.out.contains("zmr import --xlsx [--keep-valid] [--as-stored] TABELLE.xlsx"));
    for (const char* option :
         {"  --raw ", "  --bom ", "  --keep-valid ", "  import --csv ", "  --encoding ",
          "  --as-stored ", "  export --xlsx ", "  import --xlsx "}) {
        EXPECT_TRUE(help.out.contains(option)) << option;
    }
}

TEST_F(ZmrRun, FilesThatCannotBeOpenedExitOneWithOneGermanLine) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.zmr"));
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: not written
        const char* reason;
    };
    // The reasons count records from 1. "kurz.zmr" announces two records but holds one, so the
    // second is reported. In "id.zmr" the first record is valid and the error still rejects the
    // whole file. INT_MAX is refused as an ID just like a negative one.
    const std::vector<Case> cases = {
        {"fehlt.zmr", {}, "Die Datei existiert nicht."},
        {"ordner.zmr", {}, "Der Name bezeichnet einen Ordner, keine Datei."},
        {"kurz.zmr", File(2, {{1, "A"}}), "Datensatz 2: Die Datei endet vorzeitig."},
        {"text.zmr", Hex("01 00 00 00 00 00 00 00 FF FF FF FF FF FF FF"),
         "Datensatz 1: Die Datei endet vorzeitig."},
        {"id.zmr", File({{0, "A"}, {-1, "B"}}), "Ungültige Auftrags-ID -1 in Datensatz 2."},
        {"gross.zmr", File({{INT_MAX, "B"}}), "Ungültige Auftrags-ID 2147483647 in Datensatz 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty bytes leave the path as it is: missing for the first case, the folder made above
        // for the second.
        const QString path = c.bytes.isEmpty() ? dir.filePath(c.name) : Write(c.name, c.bytes);
        for (const QStringList& args :
             {QStringList{"show", path}, QStringList{"show", "--json", path},
              QStringList{"export", "--csv", path},
              QStringList{"resave", path, dir.filePath("aus.zmr")}}) {
            const Result r = Zmr(args);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_EQ(QString::fromUtf8(r.err),
                      QString("Die Datei „%1“ konnte nicht geöffnet werden. %2\n")
                          .arg(path, QString::fromUtf8(c.reason)));
        }
        // A failed load must end resave before it creates its target.
        EXPECT_FALSE(QFile::exists(dir.filePath("aus.zmr")));
    }
}

TEST_F(ZmrRun, ShowJsonAgreesWithALoad) {
    // The order of the records decides the outcome. From a budget of 150000, order 4 takes 100000
    // and leaves 50000, so order 3 with 60000 no longer fits. Order 0 has a negative cost and
    // gives 250 back, which leaves 50250. Moved in front of order 4, order 3 would be accepted and
    // order 4 refused.
    const QByteArray bytes = File({
        {9, "Dach \"neu\"", "K\\1", 5, 42, 0, "", 1},
        {4, "Fenster", "K2", 63, 0, 100000, "Glas & Co", 2},
        {3, "Zu teuer", "K3", 63, 0, 60000, "Glas & Co", 1},  // refused: no longer fits
        {2, "Null Tage", "K4", 0, 0, 10, "F", 0},             // refused: no daily rate
        {1, "Beides", "K5", 1, 7, 10, "F", 0},                // skipped silently
        {0, "M\xE4rz\x01\x81", "", -3, 0, -250, "\x80uro", 9},
    });
    const Result r = Zmr({"show", "--json", Write("a.zmr", bytes)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // What the window's load makes of the same bytes.
    platform::RecordingServices services;
    // The scope must be in place before the load, so that the messages of the two refusals land in
    // services and can be counted below.
    platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(dir.filePath("a.zmr").toStdString()));
    const auto orders = Orders(doc);

    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(r.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    ASSERT_TRUE(r.out.endsWith("}\n"));
    const QJsonObject top = json.object();
    // keys() returns the names sorted, so this checks which ones there are, not their order in the
    // output.
    EXPECT_EQ(top.keys(), (QStringList{"budgetMessages", "orders", "refused", "remainingBudget"}));
    EXPECT_EQ(top["remainingBudget"].toInt(), doc.m_orderTable.RemainingBudget());
    EXPECT_EQ(top["remainingBudget"].toInt(), CBudget::kStartingBudget - 100000 + 250);
    EXPECT_EQ(top["budgetMessages"].toInt(), 2);
    // Two refusals give two messages in both loads. The order with both an employee and a company
    // is left out without one, and does not appear under "refused" either.
    EXPECT_EQ(static_cast<std::size_t>(top["budgetMessages"].toInt()), services.messages.size());
    // One line per refusal: the table's text, then which record and order it refused.
    EXPECT_EQ(
        Lines(r.err),
        (QStringList{"Abgebrochen wegen Budgetüberschreitung... (Auftrags-ID 3 in Datensatz 3)",
                     "Abgebrochen wegen Budgetüberschreitung... (Auftrags-ID 2 in Datensatz 4)"}));
    const QJsonArray refused = top["refused"].toArray();
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[0].toObject(),
              (QJsonObject{{"record", 3}, {"id", 3}, {"cost", 60000}, {"effort", 63}}));
    EXPECT_EQ(refused[1].toObject(),
              (QJsonObject{{"record", 4}, {"id", 2}, {"cost", 10}, {"effort", 0}}));
    ASSERT_EQ(doc.LoadRefusals().size(), 2u);
    // The record number is the position in the file, counted from 1, and not the ID: order 2 is
    // the fourth record.
    EXPECT_EQ(doc.LoadRefusals()[1].record, 4);

    const QJsonArray list = top["orders"].toArray();
    ASSERT_EQ(static_cast<std::size_t>(list.size()), orders.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject o = list[i].toObject();
        const OrderData& d = orders[static_cast<std::size_t>(i)];
        SCOPED_TRACE(d.id);
        // A field added to the output without a check below fails here.
        EXPECT_EQ(o.keys().size(), 9);
        EXPECT_EQ(o["id"].toInt(), d.id);
        // There is no stored kind to compare with; an order counts as external when it has a
        // company.
        EXPECT_EQ(o["kind"].toString(), d.company.empty() ? "internal" : "external");
        EXPECT_EQ(o["title"].toString().toStdString(), d.title);
        EXPECT_EQ(o["costCentre"].toString().toStdString(), d.costCentre);
        EXPECT_EQ(o["effort"].toInt(), d.effort);
        EXPECT_EQ(o["employeeId"].toInt(), d.employeeId);
        EXPECT_EQ(o["cost"].toInt(), d.cost);
        EXPECT_EQ(o["company"].toString().toStdString(), d.company);
        EXPECT_EQ(o["status"].toInt(), d.status);
    }
    // Ascending IDs, and the texts as the program holds them.
    ASSERT_EQ(list.size(), 3);
    // Stored as 9, 4 and 0, listed as 0, 4 and 9.
    EXPECT_EQ(list[0].toObject()["id"].toInt(), 0);
    // The stored bytes are Windows-1252: E4 becomes "ä", and 81, which has no character there,
    // becomes U+0081.
    EXPECT_EQ(list[0].toObject()["title"].toString(), QString::fromUtf8("März\x01\u0081"));
    // The file holds status 9, which is out of range and loads as 0.
    EXPECT_EQ(list[0].toObject()["status"].toInt(), 0);
    EXPECT_EQ(list[2].toObject()["id"].toInt(), 9);
    EXPECT_FALSE(r.out.contains(R"("title":"M\u00e4rz)"));  // UTF-8, not escaped
    EXPECT_TRUE(r.out.contains(R"("title":"März\u0001)"));
    EXPECT_TRUE(r.out.contains(R"("title":"Dach \"neu\"","costCentre":"K\\1")"));
}

TEST_F(ZmrRun, ShowJsonOfAnEmptyDocument) {
    // Zero length, a count of zero and a count of -1 with a byte left over all load as an empty
    // document, without an error.
    for (const QByteArray& bytes : {Hex(""), Hex("00 00 00 00"), Hex("FF FF FF FF 01")}) {
        const Result r = Zmr({"show", "--json", Write("leer.zmr", bytes)});
        EXPECT_EQ(r.exitCode, 0);
        // The whole text is compared, which also fixes the order of the keys and the single line
        // end.
        EXPECT_EQ(r.out.toStdString(), R"({"orders":[],"remainingBudget":)" +
                                           std::to_string(CBudget::kStartingBudget) +
                                           R"(,"budgetMessages":0,"refused":[]})" + "\n");
        EXPECT_TRUE(r.err.isEmpty());
    }
}

TEST_F(ZmrRun, ShowPrintsATableInAscendingOrder) {
    const Result r =
        Zmr({"show", Write("a.zmr", File({{7, "Sieben", "K7", 4, 0, 800, "Firma", 3},
                                          {2, "Zwei\nZeilen", "K2", 1, 3, 0, "", 1}}))});
    ASSERT_EQ(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    ASSERT_GE(lines.size(), 5);
    // Splitting at blanks and joining again removes the padding, so the comparison does not depend
    // on the column widths.
    EXPECT_EQ(lines[0].split(' ', Qt::SkipEmptyParts).join(' '),
              "ID Titel Kostenstelle Aufwand Bearbeiter ID Kosten Firmenname Status");
    // The line break in the title is shown as a blank. Printed as it is, it would split the row
    // and move all later lines.
    EXPECT_EQ(lines[1].split(' ', Qt::SkipEmptyParts),
              (QStringList{"2", "Zwei", "Zeilen", "K2", "1", "3", "0", "in", "Arbeit"}));
    EXPECT_EQ(lines[2].split(' ', Qt::SkipEmptyParts),
              (QStringList{"7", "Sieben", "K7", "4", "0", "800", "Firma", "erledigt"}));
    // The columns line up: every row starts its Status column where the heading does.
    const qsizetype status = lines[0].indexOf("Status");
    EXPECT_EQ(lines[1].indexOf("in Arbeit"), status);
    EXPECT_EQ(lines[2].indexOf("erledigt"), status);
    // Only the external order costs anything: 150000 - 800 = 149200.
    EXPECT_EQ(lines[4], "2 Aufträge, verbleibendes Budget 149200");
}

// The order with ID 1 is stored second but comes out first. Its line break stays CR LF inside the
// quotes, so a reader must not split the output at line ends alone.
TEST_F(ZmrRun, ExportCsv) {
    const QString path =
        Write("a.zmr", File({{2, "T\xFCr \"A\"", "K;2", 1, 0, 50, "Holz, Stein", 2},
                             {1, "Zwei\r\nZeilen", "", 1, 5, 0, "", 0}}));
    const Result comma = Zmr({"export", "--csv", path});
    ASSERT_EQ(comma.exitCode, 0);
    EXPECT_EQ(comma.out.toStdString(),
              "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n"
              "1,\"Zwei\r\nZeilen\",,1,5,0,,0\r\n"
              "2,\"Tür \"\"A\"\"\",K;2,1,0,50,\"Holz, Stein\",2\r\n");
    const Result semicolon = Zmr({"export", "--csv", "--delimiter", ";", path});
    ASSERT_EQ(semicolon.exitCode, 0);
    // Quotes depend on the delimiter in use: "K;2" gains them and "Holz, Stein" loses them
    // compared with the comma output. The title needs them both times because it contains quotes,
    // which are doubled.
    EXPECT_EQ(semicolon.out.toStdString(),
              "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\r\n"
              "1;\"Zwei\r\nZeilen\";;1;5;0;;0\r\n"
              "2;\"Tür \"\"A\"\"\";\"K;2\";1;0;50;Holz, Stein;2\r\n");
}

TEST_F(ZmrRun, ResaveWritesWhatASaveWrites) {
    // A document written by the program itself.
    {
        platform::RecordingServices services;
        platform::ScopedServices scope(services);
        CZelmoraDoc doc;
        doc.m_orderTable.AddInternal(0, "Dach", "K1", 5, 42);
        ASSERT_TRUE(doc.m_orderTable.AddExternal(3, "Tür", "K2", 2, "Holz & Co", 3000));
        // 300 characters are more than a length of one byte can count, so the long form of a
        // stored text is covered as well.
        doc.m_orderTable.AddInternal(8, std::string(300, 'x'), "K3", 1, 1);
        doc.m_orderTable.SetStatus(2, 3);
        ASSERT_TRUE(doc.OnSaveDocument(dir.filePath("prog.zmr").toStdString()));
    }
    const QByteArray written = Read(dir.filePath("prog.zmr"));

    struct Case {
        const char* what;
        QByteArray in;
        QByteArray out;
    };
    const Record two{2, "Zwei", "K", 1, 3, 0, "", 1};
    const Record seven{7, "Sieben", "K", 4, 0, 800, "F", 3};
    // Orders are written with the highest ID first, whatever their order in the input: 2, 7 comes
    // out as 7, 2. A document that the program wrote therefore comes back byte for byte.
    const std::vector<Case> cases = {
        {"written by the program", written, written},
        {"ascending with gaps", File({two, seven}), File({seven, two})},
        {"refused, skipped and out-of-range state",
         File({{1, "teuer", "", 1, 0, 9999, "F"},
               {2, "beides", "", 1, 4, 1, "F"},
               {3, "Status", "", 1, 1, 0, "", 77}}) +
             Hex("AA BB"),
         File({{3, "Status", "", 1, 1, 0, "", 0}})},
        {"zero length", QByteArray(), Hex("00 00 00 00")},
        {"negative count", Hex("FE FF FF FF 01 02"), Hex("00 00 00 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = dir.filePath("aus.zmr");
        // Without this a run that wrote nothing could pass on the file of the case before.
        QFile::remove(out);
        const Result r = Zmr({"resave", Write("ein.zmr", c.in), out});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(Read(out), c.out);
    }
}

TEST_F(ZmrRun, ResaveThatCannotWriteExitsOneAndKeepsTheOldFile) {
    const QString in = Write("ein.zmr", File({{1, "A"}}));
    // A plain file stands where the target's folder should be; it must still hold its text after
    // the failed save.
    Write("datei", "kein Ordner");
    const Result intoFile = Zmr({"resave", in, dir.filePath("datei") + "/aus.zmr"});
    EXPECT_EQ(intoFile.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(intoFile.err),
              QString("Die Datei „%1/aus.zmr“ konnte nicht gespeichert werden. Der Ordner "
                      "existiert nicht.\n")
                  .arg(dir.filePath("datei")));
    EXPECT_EQ(Read(dir.filePath("datei")), "kein Ordner");

    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner"));
    // The target is itself a folder, so there is no file to replace.
    EXPECT_EQ(Zmr({"resave", in, dir.filePath("ordner")}).exitCode, 1);

    // A text the code page cannot hold is refused before any byte replaces the old file; it can
    // only arrive in the wide form of another build.
    const QString wide = Write("wide.zmr", Int(1) + Int(1) + Hex("FF FE FF 01 A9 03") + Text("") +
                                               Int(1) + Int(1) + Int(0) + Text("") + Int(0));
    const QByteArray old = Read(in);
    // The target is the valid document from above, so the comparison below would show even a
    // partial overwrite.
    const Result bad = Zmr({"resave", wide, in});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("konnte nicht gespeichert werden"));
    EXPECT_EQ(Read(in), old);
}

// /dev/full can be opened, but writing to it fails as on a full disk. The load succeeds, so the
// exit code 1 comes from the output alone, and zmr must notice that its text never arrived.
TEST_F(ZmrRun, OutputThatCannotBeWrittenExitsOne) {
    if (!QFile::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    QProcess process;
    process.setStandardOutputFile("/dev/full");
    process.start(QStringLiteral(ZMR_PATH), {"show", "--json", Write("a.zmr", File({{1, "A"}}))});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError(), "Die Ausgabe konnte nicht geschrieben werden.\n");
}

}  // namespace
