// Exit status and standard error for empty and missing file names, command by command.
#include <gtest/gtest.h>

#include "tests/support/document_fixture.h"
#include "tests/tools/zmr_process.h"

namespace {

using ZmrNames = ZmrFiles;

// Exit status 2 goes with an empty name and the prefix "zmr: "; 1 goes with a name that cannot be
// opened, read or saved to, without the prefix. Where a command takes two names the other one is
// usable, so the message has a single cause.
TEST_F(ZmrNames, EmptyAndMissingNames) {
    const QString in = Write("ein.zmr", File({{1, "A", "K", 1, 1}}));
    // One valid row with a blank ID under the eight headings, so that in the import cases that use
    // it just the target's name is at fault.
    const QString csv = Write("ein.csv",
                              "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,"
                              "Firmenname,Status\r\n,T,K,1,1,,,\r\n");
    const QString out = dir.filePath("aus.zmr");
    const QString missing = dir.filePath("fehlt.zmr");
    const QString empty = "Leerer Dateiname; zmr --help zeigt den Aufruf.";
    // Each message names the file as it was given.
    const QString notOpened =
        "Die Datei „" + missing + "“ konnte nicht geöffnet werden. Die Datei existiert nicht.";
    const QString noFolder = "Die Datei „" + dir.filePath("fehlt/aus.zmr") +
                             "“ konnte nicht gespeichert werden. Der Ordner existiert nicht.";
    struct Case {
        QStringList args;
        int exitCode;
        QString err;  // all of standard error, one line
    };
    for (const Case& c : std::vector<Case>{
             {{"show", ""}, 2, "zmr: " + empty},
             {{"show", "--json", ""}, 2, "zmr: " + empty},
             {{"export", "--csv", ""}, 2, "zmr: " + empty},
             {{"resave", "", out}, 2, "zmr: " + empty},
             {{"resave", in, ""}, 2, "zmr: " + empty},
             {{"import", "--csv", "", out}, 2, "zmr: " + empty},
             {{"import", "--csv", csv, ""}, 2, "zmr: " + empty},
             {{"show", missing}, 1, notOpened},
             {{"show", "--json", missing}, 1, notOpened},
             {{"export", "--csv", missing}, 1, notOpened},
             {{"resave", missing, out}, 1, notOpened},
             {{"resave", in, dir.filePath("fehlt/aus.zmr")}, 1, noFolder},
             {{"import", "--csv", dir.filePath("fehlt.csv"), out},
              1,
              "Die Datei „" + dir.filePath("fehlt.csv") +
                  "“ konnte nicht gelesen werden. Die Datei existiert nicht."},
             {{"import", "--csv", dir.path(), out},
              1,
              "Die Datei „" + dir.path() +
                  "“ konnte nicht gelesen werden. Der Name bezeichnet einen Ordner, keine Datei."},
             {{"import", "--csv", csv, dir.filePath("fehlt/aus.zmr")}, 1, noFolder},
         }) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ZmrResult r = ZmrWithoutQtWarnings(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.isEmpty());
        // Compared whole, line end included: a second line on standard error fails the case as
        // much as a wrong text does.
        EXPECT_EQ(QString::fromUtf8(r.err), c.err + "\n");
        // The cases share one folder and one target. A command that created the file would fail
        // its own case and, as nothing here removes it, the later ones too.
        EXPECT_FALSE(QFile::exists(out));
    }
}

}  // namespace
