// zmr import into an existing document: what the document's own records say before anything is
// written (records its load does not keep, a change on disk while the import runs).
#include <gtest/gtest.h>

#include <QFile>

#include "model/budget.h"
#include "tests/support/document_fixture.h"
#include "tests/tools/zmr_process.h"

namespace {

constexpr const char* kHeader =
    "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n";

using ZmrImportTarget = ZmrFiles;

// Records the document's load does not keep (neither kind, refused by the budget, replaced by a
// later one with their ID) would be gone once the import rewrites the file: nothing is written
// and each is named by record and ID, unless --keep-valid asks for the rest.
TEST_F(ZmrImportTarget, RecordsTheLoadDropsStopTheImportAndAreNamed) {
    const QString csv = Write("ein.csv", QByteArray(kHeader) + ",Neu,K,1,7,,,\r\n");
    struct Case {
        const char* name;
        std::vector<Record> file;
        const char* lines;
    };
    const std::vector<Case> cases = {
        {"a record with a company and an employee, and one the budget refuses",
         {{1, "Intern", "K", 1, 5},
          {2, "Beides", "K", 1, 9, 10, "F"},
          {3, "Teuer", "K", 1, 0, CBudget::kMaxDailyRate + 1, "F"}},
         "Abgebrochen wegen Budgetüberschreitung... (Auftrags-ID 3 in Datensatz 3)\n"
         "Übersprungen: Firmenname und Bearbeiter ID zugleich (Auftrags-ID 2 in Datensatz 2)\n"
         "Nichts geschrieben: 2 Datensätze der Datei „alt.zmr“ werden nicht geladen "
         "(--keep-valid schreibt die Datei ohne sie).\n"},
        {"a record replaced by a later one with its ID",
         {{4, "Erst", "K", 1, 5}, {4, "Dann", "K", 1, 6}},
         "Ersetzt einen früheren Datensatz mit derselben ID, der verloren ginge (Auftrags-ID 4 "
         "in Datensatz 2)\n"
         "Nichts geschrieben: 1 Datensatz der Datei „alt.zmr“ wird nicht geladen "
         "(--keep-valid schreibt die Datei ohne ihn).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = File(c.file);
        const QString doc = Write("alt.zmr", bytes);
        const ZmrResult refused = Zmr({"import", "--csv", csv, doc});
        EXPECT_EQ(refused.exitCode, 1);
        // The message names the document as it was given.
        EXPECT_EQ(QString::fromUtf8(refused.err),
                  QString::fromUtf8(c.lines).replace("„alt.zmr“", "„" + doc + "“"));
        EXPECT_TRUE(refused.out.isEmpty());
        EXPECT_EQ(Read(doc), bytes);

        const ZmrResult kept = Zmr({"import", "--csv", "--keep-valid", csv, doc});
        EXPECT_EQ(kept.exitCode, 0) << kept.err.toStdString();
        EXPECT_TRUE(kept.out.startsWith("1 Auftrag hinzugefügt")) << kept.out.toStdString();
        EXPECT_NE(Read(doc), bytes);
    }

    // Many such records: the first thousand named, the rest counted, all of them in the sum.
    std::vector<Record> many;
    for (std::int32_t id = 1; id <= 1002; ++id) {
        many.push_back({id, "Beides", "K", 1, 9, 10, "F"});
    }
    const QString doc = Write("viele.zmr", File(many));
    const ZmrResult refused = Zmr({"import", "--csv", csv, doc});
    EXPECT_EQ(refused.exitCode, 1);
    const QList<QByteArray> lines = refused.err.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1002);
    EXPECT_EQ(lines[999].toStdString(),
              "Übersprungen: Firmenname und Bearbeiter ID zugleich (Auftrags-ID 1000 in "
              "Datensatz 1000)");
    EXPECT_EQ(lines[1000].toStdString(), "… und 2 weitere solche Datensätze");
    EXPECT_EQ(lines[1001].toStdString(),
              "Nichts geschrieben: 1002 Datensätze der Datei „" + doc.toStdString() +
                  "“ werden nicht geladen (--keep-valid schreibt die Datei ohne sie).");
}

}  // namespace
