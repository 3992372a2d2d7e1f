/*
 * Tests the commands that change an order file in place: add, status and delete-done. Most tests
 * write a file through the fixture, run zmr on it, and then compare the exit code, the German
 * message and the bytes on disk, or open the result with CZelmoraDoc to look at single fields. A
 * refused edit has to leave the file byte for byte as it was. The last two tests call
 * zmr::EditDocument directly, because another program's write has to fall exactly between its open
 * and its save.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>

#include "document/zelmora_doc.h"
#include "model/budget.h"
#include "tests/support/document_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/tools/zmr_process.h"
#include "tools/zmr/edit_commands.h"

namespace {

using ZmrEdit = ZmrFiles;

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Two internal orders, one of them done, and an external one: budget 150000 - 1000.
QByteArray ThreeOrders() {
    // The IDs 0, 1 and 3 leave 2 as the lowest free one, which the add and status tests rely on.
    // Only order 1 starts out done, with status 3.
    return File({{3, "Fenster", "K2", 2, 0, 1000, "Glas", 1},
                 {1, "Dach", "K1", 5, 42, 0, "", 3},
                 {0, "Keller", "K1", 1, 7, 0, "", 0}});
}

// The internal order names no ID and gets 2, the lowest gap, and costs nothing, so 149000 stays.
// The external one names ID 9 and costs 2400, which leaves 149000 - 2400 = 146600. The two calls
// share one file, so the second also shows that the first was saved.
TEST_F(ZmrEdit, AddProposesTheLowestFreeIdAndTakesTheTextsAsTheDialogsDo) {
    const QString file = Write("a.zmr", ThreeOrders());
    const ZmrResult internal = Zmr({"add", file, "--intern", Utf8("Titel= Dächer "),
                                    "Kostenstelle=K9", "Aufwand=007", "Bearbeiter ID=12abc"});
    ASSERT_EQ(internal.exitCode, 0) << internal.err.toStdString();
    EXPECT_EQ(internal.out, "Auftrag 2 angelegt (intern), verbleibendes Budget 149000\n");
    EXPECT_TRUE(internal.err.isEmpty());
    // Field names as show --json has them, in any case; an ID that is free.
    const ZmrResult external = Zmr({"add", file, "--extern", "ID=9", "title=Tor", "COSTCENTRE=K3",
                                    "effort=1", "cost=2400", "company=Metall"});
    ASSERT_EQ(external.exitCode, 0) << external.err.toStdString();
    EXPECT_EQ(external.out, "Auftrag 9 angelegt (extern), verbleibendes Budget 146600\n");

    // Opens the written file afresh, so the checks below see what was stored and not just what the
    // command printed.
    CZelmoraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.toStdString()));
    // The orders come back by ascending ID, here 0, 1, 2, 3, 9, so index 2 is the new internal
    // order and index 4 the external one.
    const std::vector<OrderData> orders = Orders(doc);
    ASSERT_EQ(orders.size(), 5u);
    // Untrimmed texts, the numbers of the texts: "007" is 7, a pasted "12abc" is 12.
    EXPECT_EQ(orders[2].title, " Dächer ");
    EXPECT_EQ(orders[2].effort, 7);
    EXPECT_EQ(orders[2].employeeId, 12);
    EXPECT_EQ(orders[2].status, 0);
    EXPECT_EQ(orders[4].id, 9);
    EXPECT_EQ(orders[4].company, "Metall");
    EXPECT_EQ(orders[4].cost, 2400);
}

TEST_F(ZmrEdit, AddCreatesAMissingFile) {
    const QString file = dir.filePath("neu.zmr");
    const ZmrResult r =
        Zmr({"add", file, "--intern", "Titel=T", "Kostenstelle=K", "Aufwand=1", "Bearbeiter ID=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // In a new file the lowest free ID is 0. The byte comparison also shows that nothing but this
    // one record is written.
    EXPECT_EQ(Read(file), File({{0, "T", "K", 1, 1, 0, "", 0}}));
}

// Every refusal: one German line, status 1, and the file as it was (or still missing).
TEST_F(ZmrEdit, RefusedAddsWriteNothing) {
    const QByteArray before = ThreeOrders();
    // Both lists lack just the field that the cases add to them, the employee ID for internal
    // orders and the cost for external ones, so that field alone decides the outcome.
    const QStringList internal = {"Titel=T", "Kostenstelle=K", "Aufwand=1"};
    const QStringList external = {"Titel=T", "Kostenstelle=K", "Aufwand=1", "Firmenname=F"};
    struct Case {
        bool external;
        QStringList fields;
        QString err;
    };
    // One more than the daily rate allows, spent on a single day. It still lies within the 1 to
    // 150000 that the cost field accepts, so the refusal comes from the budget and not from the
    // field check.
    const QString rateAbove = QString::number(CBudget::kMaxDailyRate + 1);  // at one day
    // The values sit just outside their limits: effort 366 against 365, cost 150001 against
    // 150000, ID 16777216 against 16777215. A cost of 150001 is turned down by the field check,
    // before the budget is asked. ID 3 is valid but already used by ThreeOrders. The Japanese
    // title has no place in the Windows-1252 text of an order file.
    const std::vector<Case> cases = {
        {false,
         {"Kostenstelle=K", "Aufwand=1", "Bearbeiter ID=1"},
         "Falsche Eingabe... Der Titel wurde nicht eingegeben! Nichts geschrieben."},
        {false,
         {"Titel=T", "Aufwand=0", "Bearbeiter ID=1"},
         "Falsche Eingabe... Die Kostenstelle wurde nicht eingegeben! Nichts geschrieben."},
        {false,
         {"Titel=T", "Kostenstelle=K", "Aufwand=366", "Bearbeiter ID=1"},
         "Falsche Eingabe... Bitte Aufwand zwischen 1 und 365 eingeben! Nichts geschrieben."},
        {false, internal + QStringList{"Bearbeiter ID=0"},
         "Falsche Eingabe... Bitte BearbeiterID zwischen 1 und 9999999999 eingeben! Nichts "
         "geschrieben."},
        {false, internal + QStringList{"Bearbeiter ID=99999999999"},
         "Falsche Eingabe... Bitte BearbeiterID zwischen 1 und 9999999999 eingeben! Nichts "
         "geschrieben."},
        {true,
         {"Titel=T", "Kostenstelle=K", "Aufwand=1", "Kosten=150001", "Firmenname=F"},
         "Falsche Eingabe... Bitte Kosten zwischen 1 und 150000 eingeben! Nichts geschrieben."},
        {true,
         {"Titel=T", "Kostenstelle=K", "Aufwand=1", "Kosten=5"},
         "Falsche Eingabe... Der Firmenname wurde nicht eingegeben! Nichts geschrieben."},
        {true, external + QStringList{"Kosten=" + rateAbove},
         "Abgebrochen wegen Budgetüberschreitung...\nNichts geschrieben: Kosten " + rateAbove +
             ", Aufwand 1, verbleibendes Budget 149000."},
        {false, internal + QStringList{"Bearbeiter ID=1", "ID=3"},
         "Die Auftrags-ID 3 ist schon vergeben; nichts geschrieben."},
        {false, internal + QStringList{"Bearbeiter ID=1", "ID=16777216"},
         "Ungültige Auftrags-ID „16777216“ (erlaubt sind 0 bis 16777215); nichts geschrieben."},
        {false,
         {Utf8("Titel=日本"), "Kostenstelle=K", "Aufwand=1", "Bearbeiter ID=1"},
         "Titel enthält ein Zeichen, das eine Auftragsdatei nicht speichern kann. Nichts "
         "geschrieben."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err.toStdString());
        // Written anew for each case, so a case that wrongly changed the file cannot disturb the
        // next one.
        const QString file = Write("a.zmr", before);
        const ZmrResult r =
            Zmr(QStringList{"add", file, c.external ? "--extern" : "--intern"} + c.fields);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(QString::fromUtf8(r.err), c.err + "\n");
        EXPECT_EQ(Read(file), before);
    }
    // A refused add does not create the file either.
    const QString missing = dir.filePath("fehlt.zmr");
    // Only the title is given, so the add fails on its fields. The missing path alone is no error,
    // as the test of the new file shows.
    EXPECT_EQ(Zmr({"add", missing, "--intern", "Titel=T"}).exitCode, 1);
    EXPECT_FALSE(QFile::exists(missing));
}

// Wrong usage exits with 2, unlike the refused values above, which exit with 1. It is found before
// the contents of the fields are judged: "Kosten=5" with --intern is reported as belonging to the
// other kind, although title and cost centre are missing too. "Titel" and "titel" count as the
// same field.
TEST_F(ZmrEdit, WrongUsageOfTheEditsExitsTwo) {
    const QString file = Write("a.zmr", ThreeOrders());
    struct Case {
        QStringList args;
        QString err;  // the first line
    };
    for (const Case& c : std::vector<Case>{
             {{"add", file, "Titel=T"},
              "add braucht genau eine der Optionen --intern und --extern."},
             {{"add", file, "--intern", "--extern"},
              "add braucht genau eine der Optionen --intern und --extern."},
             {{"add", file, "--intern", "Farbe=rot"},
              "Unbekanntes Feld „Farbe“ (ID, Titel, Kostenstelle, Aufwand, Bearbeiter ID, "
              "Kosten, Firmenname)."},
             {{"add", file, "--intern", "Kosten=5"},
              "Kosten gehört zu einem externen Auftrag (--extern)."},
             {{"add", file, "--extern", "Bearbeiter ID=5"},
              "Bearbeiter ID gehört zu einem internen Auftrag (--intern)."},
             {{"add", file, "--intern", "Titel=a", "titel=b"}, "Titel steht doppelt da."},
             {{"add", file, "--intern", "Titel"},
              "Feld ohne „=“: „Titel“ (FELD=WERT, z. B. Titel=Dach)."},
             {{"add", "-", "--intern"},
              "add ändert die Datei und schreibt sie zurück; „-“ (die Standardeingabe) geht hier "
              "nicht."},
             {{"status", file, "1"},
              "status braucht eine Datei, eine Auftrags-ID und einen Status."},
             {{"status", file, "x", "1"}, "Ungültige Auftrags-ID „x“."},
             {{"status", file, "1", "4"},
              "Ungültiger Status „4“ (0 bis 3 oder vergeben, in Arbeit, abgenommen, erledigt)."},
             {{"status", file, "1", "fertig"},
              "Ungültiger Status „fertig“ (0 bis 3 oder vergeben, in Arbeit, abgenommen, "
              "erledigt)."},
             {{"delete-done", file, file}, "delete-done braucht genau eine Datei."},
             {{"delete-done", "--ja", file}, "Unbekannte Option für delete-done: --ja"},
         }) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ZmrResult r = Zmr(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        // Only the first line is compared, so whatever else the command prints after it is not
        // pinned here.
        EXPECT_EQ(QString::fromUtf8(r.err).split('\n').first(), "zmr: " + c.err);
    }
    // One check after the loop is enough, because the file is written just once and a change by
    // any case would still be there.
    EXPECT_EQ(Read(file), ThreeOrders());
}

TEST_F(ZmrEdit, StatusSetsTheStateByNumberOrWord) {
    const QString file = Write("a.zmr", ThreeOrders());
    struct Case {
        const char* id;
        const char* state;
        const char* out;
        std::int32_t stored;
    };
    // The cases run on one file and build on each other, so their order matters: the last one
    // finds order 1 at "vergeben" because the case before it put it there. It also shows that
    // setting the same state again succeeds.
    for (const Case& c : std::vector<Case>{
             {"0", "in Arbeit", "Auftrag 0: Status „in Arbeit“ (vorher „vergeben“)", 1},
             {"3", "3", "Auftrag 3: Status „erledigt“ (vorher „in Arbeit“)", 3},
             {"1", "vergeben", "Auftrag 1: Status „vergeben“ (vorher „erledigt“)", 0},
             {"1", "0", "Auftrag 1: Status „vergeben“ (vorher „vergeben“)", 0},
         }) {
        SCOPED_TRACE(c.out);
        const ZmrResult r = Zmr({"status", file, c.id, Utf8(c.state)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(r.out), Utf8(c.out) + "\n");
        CZelmoraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(file.toStdString()));
        // Starts outside the valid states 0 to 3, so a lookup that stores nothing cannot pass for
        // state 0.
        std::int32_t status = -1;
        doc.m_orderTable.GetStatus(std::atoi(c.id), status);
        EXPECT_EQ(status, c.stored);
    }
    // The window offers only the orders it lists.
    const QByteArray before = Read(file);
    const ZmrResult none = Zmr({"status", file, "2", "erledigt"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "Es gibt keinen Auftrag mit der ID 2; nichts geschrieben.\n");
    EXPECT_EQ(Read(file), before);
}

TEST_F(ZmrEdit, DeleteDoneSaysHowManyAndFreesTheirIds) {
    const QString file = Write("a.zmr", ThreeOrders());
    // Order 1 is done from the start; with order 3 now done as well, two orders go and only order
    // 0 stays.
    ASSERT_EQ(Zmr({"status", file, "3", "erledigt"}).exitCode, 0);
    const ZmrResult r = Zmr({"delete-done", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "2 erledigte Aufträge gelöscht\n");
    // The budget is worked out anew from the orders that are left.
    EXPECT_EQ(Read(file), File({{0, "Keller", "K1", 1, 7, 0, "", 0}}));
    // With nothing to delete the command still succeeds, and 0 takes the plural form. The run
    // further down deletes one order and takes the singular.
    EXPECT_EQ(Zmr({"delete-done", file}).out, "0 erledigte Aufträge gelöscht\n");
    ASSERT_EQ(Zmr({"status", file, "0", "erledigt"}).exitCode, 0);
    EXPECT_EQ(Zmr({"delete-done", file}).out, "1 erledigter Auftrag gelöscht\n");
    // Deleting the last order leaves a file with no records; the file itself stays.
    EXPECT_EQ(Read(file), File({}));
}

TEST_F(ZmrEdit, AFileThatDoesNotOpenIsNeverReplaced) {
    // The count promises two records and none follows. The length has to be given, because the
    // bytes contain zeros and the constructor would otherwise stop at the first one.
    const QByteArray broken("\x02\x00\x00\x00", 4);
    for (const QStringList& args :
         {QStringList{"status", "X", "0", "1"}, QStringList{"delete-done", "X"},
          QStringList{"add", "X", "--intern", "Titel=T", "Kostenstelle=K", "Aufwand=1",
                      "Bearbeiter ID=1"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QString file = Write("kaputt.zmr", broken);
        QStringList withFile = args;
        // The "X" at index 1 only holds the place of the path, which is known once the file is
        // written.
        withFile[1] = file;
        const ZmrResult r = Zmr(withFile);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(r.err),
                  "Die Datei „" + file +
                      "“ konnte nicht geöffnet werden. Datensatz 1: Die Datei endet vorzeitig.\n");
        // This matters most for add, which creates a file that is missing: one that exists but
        // does not open must not be treated as missing.
        EXPECT_EQ(Read(file), broken);
    }
}

// Records the open does not keep would be lost by the rewrite: the edit names them and writes
// nothing, as the import does.
TEST_F(ZmrEdit, RecordsTheOpenDropsStopTheEdit) {
    // Record 2 takes the ID of record 1, and record 3 asks for 9999 on a single day, which the
    // budget refuses. Of three records only the second would be kept, so two are reported as not
    // loaded.
    const QByteArray bytes =
        File({{1, "A", "K", 1, 5}, {1, "B", "K", 1, 6}, {2, "C", "K", 1, 0, 9999, "F"}});
    const QString file = Write("a.zmr", bytes);
    const ZmrResult r = Zmr({"status", file, "1", "2"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // The messages are not in record order: the refusal of record 3 comes before the replacement
    // by record 2.
    EXPECT_EQ(QString::fromUtf8(r.err),
              "Abgebrochen wegen Budgetüberschreitung... (Auftrags-ID 2 in Datensatz 3)\n"
              "Ersetzt einen früheren Datensatz mit derselben ID, der verloren ginge (Auftrags-ID "
              "1 in Datensatz 2)\nNichts geschrieben: 2 Datensätze der Datei „" +
                  file +
                  "“ werden nicht geladen (zmr check nennt alle; zmr resave schreibt die Datei "
                  "ohne sie).\n");
    EXPECT_EQ(Read(file), bytes);

    // One record: the line speaks of it alone.
    const QByteArray one = File({{1, "A", "K", 1, 5, 0, "", 3}, {1, "B", "K", 1, 6, 0, "", 3}});
    const QString single = Write("b.zmr", one);
    const ZmrResult r1 = Zmr({"delete-done", single});
    EXPECT_EQ(r1.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r1.err),
              "Ersetzt einen früheren Datensatz mit derselben ID, der verloren ginge (Auftrags-ID "
              "1 in Datensatz 2)\nNichts geschrieben: 1 Datensatz der Datei „" +
                  single +
                  "“ wird nicht geladen (zmr check nennt ihn; zmr resave schreibt die Datei ohne "
                  "ihn).\n");
    EXPECT_EQ(Read(single), one);
}

// Someone else writes the file between the edit's open and its save: the save asks, nobody can
// answer, and the default "Nein" keeps the other writer's file.
TEST_F(ZmrEdit, TheSaveAsksWhenTheFileChangedSinceItWasOpened) {
    const QString file = Write("a.zmr", ThreeOrders());
    const QByteArray theirs = File({{5, "Fremd", "K", 1, 1, 0, "", 0}});
    // The temporary files take the place of standard error and standard output, so the test can
    // read back what EditDocument printed.
    std::FILE* errors = std::tmpfile();
    std::FILE* output = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    ASSERT_NE(output, nullptr);
    int code = 0;
    {
        // The inner scope ends the writer's life before the test looks at the stream below it and
        // closes that stream.
        zmr::BufferedWriter out(output);
        // The callback runs after the document is opened and before it is saved, which is the gap
        // the test needs. It plays both parts: it writes the other program's file to disk, then
        // changes the open document. Returning true lets the edit go on to its save.
        code = zmr::EditDocument(
            file.toStdString(), false,
            [&](CZelmoraDoc& doc, std::string& done) {
                EXPECT_TRUE(testing_bytes::WriteFileBytes(file, theirs + Int(0)));
                // Order 3 had status 1 in ThreeOrders, so this is a real change to the open
                // document.
                doc.m_orderTable.SetStatus(3, 0);
                done = "geändert";
                return true;
            },
            out, errors);
    }
    EXPECT_EQ(code, 1);
    // The stream stands at its end after the writing; it has to go back to the start, and C
    // requires such a repositioning between writing and reading.
    std::rewind(errors);
    char line[1024] = {};
    ASSERT_NE(std::fgets(line, sizeof line, errors), nullptr);
    EXPECT_EQ(std::string(line),
              "Die Datei „" + file.toStdString() +
                  "“ wurde geändert, seit sie hier geöffnet oder gespeichert wurde (von einem "
                  "anderen Fenster oder Programm). Soll sie trotzdem überschrieben werden? Die "
                  "Änderungen dort gingen verloren. Nein.\n");
    // Position 0 means that nothing was printed: the text in done is held back when the save does
    // not take place.
    EXPECT_EQ(std::ftell(output), 0);
    std::fclose(errors);
    std::fclose(output);
    EXPECT_EQ(Read(file), theirs + Int(0));
}

// A file that another program makes while add makes it is left to that program.
TEST_F(ZmrEdit, AFileMadeMeanwhileIsNotReplaced) {
    const QString file = dir.filePath("neu.zmr");
    const QByteArray theirs = File({{7, "Fremd", "K", 1, 1}});
    std::FILE* errors = std::tmpfile();
    std::FILE* output = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    ASSERT_NE(output, nullptr);
    int code = 0;
    {
        zmr::BufferedWriter out(output);
        // Here the second argument is true and the file does not exist yet, the case of an add
        // that makes a new file; the test above passes false with an existing one. The callback
        // creates the file under the same name before the save gets to it.
        code = zmr::EditDocument(
            file.toStdString(), true,
            [&](CZelmoraDoc& doc, std::string& done) {
                EXPECT_TRUE(testing_bytes::WriteFileBytes(file, theirs));
                doc.m_orderTable.AddInternal(0, "T", "K", 1, 1);
                done = "angelegt";
                return true;
            },
            out, errors);
    }
    EXPECT_EQ(code, 1);
    std::rewind(errors);
    char line[1024] = {};
    // Unlike the save over a changed file, there is no question with a default answer here: the
    // edit just reports the other program's file and ends with 1.
    ASSERT_NE(std::fgets(line, sizeof line, errors), nullptr);
    EXPECT_EQ(std::string(line), "Die Datei „" + file.toStdString() +
                                     "“ wurde inzwischen von einem anderen Programm angelegt; "
                                     "nichts geschrieben.\n");
    std::fclose(errors);
    std::fclose(output);
    // The file still holds order 7 of the other program and not the order 0 that the callback
    // added to the document.
    EXPECT_EQ(Read(file), theirs);
}

}  // namespace
