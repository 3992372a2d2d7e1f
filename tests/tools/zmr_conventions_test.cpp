/*
 * Pins the command line habits that the zmr commands share: what "-" stands for in each position,
 * and where version, help and error texts go. Most checks run a command twice, once with a named
 * file and once with "-", and demand the same output. ZmrReading serves the runs that need
 * standard input, Zmr the others, and the fixture supplies the directory and the files. Exit code
 * 2 stands for a command line that is not understood, 1 for a command that was understood but
 * failed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "tests/support/document_fixture.h"
#include "tests/tools/zmr_process.h"

namespace {

using ZmrConventions = ZmrFiles;

// Closing the write channel gives the child its end of input; without that, a command that reads
// to the end would wait until the 60 second limit. QProcess collects both output streams while it
// waits, so a long output does not block the child. The checks are EXPECT, so a result is returned
// even after a failed start.
ZmrResult ZmrReading(const QStringList& args, const QByteArray& input) {
    QProcess process;
    process.start(QStringLiteral(ZMR_PATH), args);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// "-" reads standard input wherever a file is only read, and gives what the file gives.
TEST_F(ZmrConventions, DashIsStandardInputWhereAFileIsRead) {
    // ID 2 stands before ID 0 on purpose: the byte comparisons further down then also check the
    // order of the records.
    const QByteArray bytes =
        File({{2, "B", "K", 1, 0, 100, "F", 1}, {0, "A", "K", 1, 5, 0, "", 0}});
    const QString file = Write("a.zmr", bytes);
    for (const QStringList& args : {QStringList{"show"}, QStringList{"show", "--json"},
                                    QStringList{"export", "--csv"}, QStringList{"check"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ZmrResult fromFile = Zmr(args + QStringList{file});
        const ZmrResult fromInput = ZmrReading(args + QStringList{"-"}, bytes);
        EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err.toStdString();
        EXPECT_EQ(fromInput.out, fromFile.out);
    }
    // Nothing at all is an empty document, as a file of zero length is.
    EXPECT_EQ(ZmrReading({"show", "--json", "-"}, {}).out,
              "{\"orders\":[],\"remainingBudget\":150000,\"budgetMessages\":0,\"refused\":[]}\n");
    // Ten bytes hold the four-byte record count and the first six bytes of record 1, so the input
    // breaks off inside that record.
    const ZmrResult damaged = ZmrReading({"show", "-"}, bytes.left(10));
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(damaged.err),
              "Die Datei „-“ (die Standardeingabe) konnte nicht geöffnet werden. Datensatz 1: Die "
              "Datei endet vorzeitig.\n");

    const QString copy = dir.filePath("b.zmr");
    ASSERT_EQ(ZmrReading({"resave", "-", copy}, bytes).exitCode, 0);
    EXPECT_EQ(Read(copy), bytes);
    const QString imported = dir.filePath("c.zmr");
    const ZmrResult csv = ZmrReading(
        {"import", "--csv", "-", imported},
        "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n0,A,K,1,5,0,,0\r\n"
        "2,B,K,1,0,100,F,1\r\n");
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // The CSV lists ID 0 before ID 2, yet the imported file holds 2 before 0, so the order of the
    // CSV rows does not decide the order of the records.
    EXPECT_EQ(Read(imported), bytes);
    // Where zmr writes a document, "-" is no file of its own.
    const ZmrResult target = Zmr({"import", "--csv", file, "-"});
    EXPECT_EQ(target.exitCode, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("-")));
}

// "-" after the document of an export is standard output: the CSV as without it, and the
// workbook byte for byte what a file of it holds, with no file named "-" made.
TEST_F(ZmrConventions, DashIsStandardOutputOfAnExport) {
    // "0815" would lose its zero if the workbook kept it as a number, and "=A" could turn into a
    // formula; the way there and back has to keep both as text.
    const QString file =
        Write("a.zmr", File({{2, "B", "0815", 1, 0, 100, "F", 1}, {0, "=A", "K", 1, 5, 0, "", 0}}));
    const ZmrResult csv = Zmr({"export", "--csv", file, "-"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_EQ(csv.out, Zmr({"export", "--csv", file}).out);
    EXPECT_EQ(Zmr({"export", "--csv", file, "other.csv"}).exitCode, 2);

    const ZmrResult workbook = Zmr({"export", "--xlsx", file, "-"});
#if ZELMORA_WITH_XLSX
    ASSERT_EQ(workbook.exitCode, 0) << workbook.err.toStdString();
    // A workbook is a ZIP archive, and these four bytes open one.
    EXPECT_TRUE(workbook.out.startsWith("PK\x03\x04"));
    const QString back = dir.filePath("back.zmr");
    const QString piped = Write("piped.xlsx", workbook.out);
    ASSERT_EQ(Zmr({"import", "--xlsx", piped, back}).exitCode, 0);
    EXPECT_EQ(Zmr({"show", "--json", back}).out, Zmr({"show", "--json", file}).out);
#else
    // Without workbook support the command line is still understood, so this is a failure with 1
    // and not wrong usage with 2.
    EXPECT_EQ(workbook.exitCode, 1);
#endif
    EXPECT_FALSE(QFile::exists(dir.filePath("-")));
}

// A save replaces regular files only; standard output is none, by any name.
TEST_F(ZmrConventions, ResaveToStandardOutputIsNoRegularFile) {
    const QByteArray bytes = File({{0, "A", "K", 1, 5}});
    const QString file = Write("a.zmr", bytes);
#ifdef Q_OS_WIN
    const QStringList targets = {"-"};
#else
    const QStringList targets = {"-", "/dev/stdout", "/dev/fd/1"};
#endif
    for (const QString& out : targets) {
        SCOPED_TRACE(out.toStdString());
        QProcess process;
        // The child runs in the test's directory, so a file wrongly made under the name "-" would
        // land where the check below looks for it.
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(ZMR_PATH), {"resave", file, out});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        const QString name = out == "-" ? "„-“ (die Standardausgabe)" : "„" + out + "“";
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
                  "Die Datei " + name +
                      " konnte nicht gespeichert werden. Der Name bezeichnet keine gewöhnliche "
                      "Datei; nur gewöhnliche Dateien werden überschrieben.\n");
        EXPECT_FALSE(QFile::exists(dir.filePath("-")));
    }
    // A file that happens to be named "-" is reached as ./-.
    QProcess named;
    named.setWorkingDirectory(dir.path());
    named.start(QStringLiteral(ZMR_PATH), {"resave", file, "./-"});
    ASSERT_TRUE(named.waitForFinished(60000));
    EXPECT_EQ(named.exitCode(), 0);
    EXPECT_EQ(Read(dir.filePath("-")), bytes);
}

TEST_F(ZmrConventions, VersionAndHelpGoToStandardOutput) {
    const ZmrResult version = Zmr({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "zmr " ZMR_VERSION "\n");
    for (const char* command :
         {"show", "export", "import", "resave", "status", "delete-done", "add", "check", "help"}) {
        SCOPED_TRACE(command);
        const ZmrResult help = Zmr({"help", command});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.err.isEmpty());
        EXPECT_TRUE(help.out.startsWith(QByteArray("Aufruf: zmr ") + command)) << help.out.data();
        for (const char* option : {"--help", "-h"}) {
            // No x.zmr is made here: the help option wins over the other arguments, so the file is
            // not missed and the exit code stays 0.
            const ZmrResult same = Zmr({command, "x.zmr", option});
            EXPECT_EQ(same.exitCode, 0);
            EXPECT_EQ(same.out, help.out);
        }
    }
    // After "--" it is a file name.
    EXPECT_EQ(Zmr({"show", "--", "--help"}).exitCode, 1);
    const ZmrResult unknown = Zmr({"help", "zeige"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.startsWith("zmr: Unbekannter Befehl: zeige\n"));
    EXPECT_TRUE(Zmr({"help"}).out.contains("zmr add DATEI --intern|--extern FELD=WERT…"));
}

}  // namespace
