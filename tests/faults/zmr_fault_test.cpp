// The same faults through zmr: a resave that would lose orders or write over something other
// than a regular file fails with status 1 and a German line, paths the system cannot follow say
// why, and every budget refusal gets its own line naming record and ID.
#include "tests/faults/fault_support.h"

#include "model/budget.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace faults;

namespace {

// Runs the zmr program as a separate process on small files built byte by byte, and checks its
// exit status, output and error text. Record and File put the input together, the fixture writes
// it to a temporary folder, and Zmr starts the program and returns a Result. The tests compare
// error lines in full, so a changed word or an extra line fails them. Where a target must survive
// or must not appear, they also look at the file system afterwards.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Standard input is closed at once, so a zmr that reads it sees the end instead of waiting. The
// two-minute limit turns a hang, for instance on a named pipe, into a failure. EXPECT is used
// because ASSERT cannot return from a function with a result.
Result Zmr(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(ZMR_PATH), args);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000)) << "zmr hangs: " << args.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// One record of a file: ID, empty texts, effort, employee, cost, company "F" unless internal.
QByteArray Record(std::int32_t id, std::int32_t effort, std::int32_t cost, bool external = true) {
    QByteArray r;
    // Appends v as four bytes, lowest first. The cast to unsigned gives negative numbers their
    // two's complement bytes: -1000 is 0xfffffc18 and becomes 18 fc ff ff.
    const auto put = [&r](std::int32_t v) {
        for (int k = 0; k < 4; ++k) {
            r.append(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
        }
    };
    put(id);
    r.append(Hex("00 00"));
    put(effort);
    put(0);
    put(cost);
    // The external form is one byte longer, so a record takes 24 bytes, or 23 if internal.
    r.append(external ? Hex("01 46") : Hex("00"));
    put(0);
    return r;
}

// Puts the number of records in front, lowest byte first, so the count agrees with what follows.
// An empty list gives just four zero bytes.
QByteArray File(const std::vector<QByteArray>& records) {
    QByteArray bytes;
    const auto n = static_cast<std::uint32_t>(records.size());
    for (int k = 0; k < 4; ++k) {
        bytes.append(static_cast<char>((n >> (8 * k)) & 0xFF));
    }
    for (const QByteArray& r : records) {
        bytes.append(r);
    }
    return bytes;
}

class ZmrFaults : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Returns the path even if writing failed; the failure is then already reported.
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ZmrFaults, ResaveKeepsEveryOrderOrFailsNamingThem) {
    // A credit with a lower ID than the order it pays for: written in another order, all kept.
    const QString paid = Write("bezahlt.zmr", File({Record(1, 1, -1000), Record(2, 63, 150500)}));
    const QString out = dir.filePath("aus.zmr");
    Result r = Zmr({"resave", paid, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    // Reads the result back: no refusals and both IDs present show that the new order of records
    // loads whole. With the credit first the costs come to 150500 - 1000 = 149500.
    r = Zmr({"show", "--json", out});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\"id\":1,") && r.out.contains("\"id\":2,"));
    EXPECT_TRUE(r.out.contains("\"budgetMessages\":0,\"refused\":[]"));

    // The credit replaced by an internal order: nothing can keep order 2, nothing is written.
    const QString lost = Write(
        "verloren.zmr", File({Record(1, 1, -1000), Record(2, 63, 150500), Record(1, 1, 0, false)}));
    // The first half left this file behind; without removing it, the check below that nothing was
    // written would fail.
    QFile::remove(out);
    r = Zmr({"resave", lost, out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err).toStdString(),
              "Die Aufträge passen in keiner Reihenfolge ins Budget: Beim nächsten Öffnen würde "
              "es einen davon ablehnen; er ginge verloren. Auftrags-ID: 2 Trotzdem speichern? "
              "Nein.\n");
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(ZmrFaults, ResaveWritesOnlyOverRegularFiles) {
    const QString in = Write("a.zmr", File({Record(1, 1, 100)}));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("rohr")).constData(), 0644), 0);
    std::vector<const char*> targets = {"rohr"};
    // Making a device node needs privileges, so this target joins the list only if mknod succeeds.
    // On Linux, 1 and 3 are the numbers of /dev/null.
    if (::mknod(QFile::encodeName(dir.filePath("null")).constData(), S_IFCHR | 0666,
                makedev(1, 3)) == 0) {
        targets.push_back("null");
    }
    // The link leads to the pipe beside it. The expected message still names the link, as given on
    // the command line.
    ASSERT_EQ(::symlink("rohr", QFile::encodeName(dir.filePath("verweis")).constData()), 0);
    targets.push_back("verweis");
    for (const char* name : targets) {
        SCOPED_TRACE(name);
        const Result r = Zmr({"resave", in, dir.filePath(name)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(r.err).toStdString(),
                  "Die Datei „" + dir.filePath(name).toStdString() +
                      "“ konnte nicht gespeichert werden. Der Name bezeichnet keine gewöhnliche "
                      "Datei; nur gewöhnliche Dateien werden überschrieben.\n");
    }
    // The pipe must still be a pipe: a save that renamed a finished file over it would have left a
    // regular file here.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("rohr")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The pipe and the link are in the list in any case, so three entries mean that the device was
    // made.
    if (targets.size() == 3) {
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("null")).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST_F(ZmrFaults, PathsTheSystemCannotFollowSayWhy) {
    // The link points to itself, so following it never reaches a file.
    ASSERT_EQ(
        ::symlink("schleife.zmr", QFile::encodeName(dir.filePath("schleife.zmr")).constData()), 0);
    // A valid, empty input, so that the resave case fails at its target and not at its source.
    const QString in = Write("a.zmr", File({}));
    // 304 characters in one name, above the usual Linux limit of 255 bytes.
    const QString tooLong = dir.filePath(QString(300, 'n') + ".zmr");
    struct Case {
        QStringList args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"show", dir.filePath("schleife.zmr")},
         "Die Datei „" + dir.filePath("schleife.zmr").toStdString() +
             "“ konnte nicht geöffnet werden. Der Pfad enthält eine Schleife aus symbolischen "
             "Verknüpfungen.\n"},
        {{"resave", in, dir.filePath("schleife.zmr")},
         "Die Datei „" + dir.filePath("schleife.zmr").toStdString() +
             "“ konnte nicht gespeichert werden. Der Pfad enthält eine Schleife aus symbolischen "
             "Verknüpfungen.\n"},
        {{"show", tooLong},
         "Die Datei „" + tooLong.toStdString() +
             "“ konnte nicht geöffnet werden. Der Name ist länger, als das System erlaubt.\n"},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters, as the overlong name would swamp the trace.
        SCOPED_TRACE(c.args.join(' ').left(60).toStdString());
        const Result r = Zmr(c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(r.err).toStdString(), c.line);
    }
}

// 201 refused records: one line each, naming record and ID; the JSON lists them all.
TEST_F(ZmrFaults, EveryRefusalHasItsLine) {
    const std::int32_t refused = CBudget::kMaxDailyRate + 1;  // at one day
    const std::string cost = "\"cost\":" + std::to_string(refused);
    // The internal order with ID 500 takes record 1, so the order with ID n stands in record n +
    // 1: ID 1 in record 2, ID 201 in record 202.
    std::vector<QByteArray> records = {Record(500, 1, 5, false)};
    for (int id = 1; id <= 201; ++id) {
        records.push_back(Record(id, 1, refused));
    }
    const Result r = Zmr({"show", "--json", Write("viele.zmr", File(records))});
    // Refused records do not make show fail; they are reported and the status stays 0.
    ASSERT_EQ(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    // Fatal, because lines[200] is read below. Skipping empty parts drops the piece after the last
    // newline.
    ASSERT_EQ(lines.size(), 201);
    EXPECT_EQ(lines[0].toStdString(),
              "Abgebrochen wegen Budgetüberschreitung... (Auftrags-ID 1 in Datensatz 2)");
    EXPECT_EQ(lines[200].toStdString(),
              "Abgebrochen wegen Budgetüberschreitung... (Auftrags-ID 201 in Datensatz 202)");
    EXPECT_TRUE(r.out.contains(
        ("\"budgetMessages\":201,\"refused\":[{\"record\":2,\"id\":1," + cost + ",\"effort\":1},")
            .c_str()));
    // Matching the very end of the output shows that ID 201 closes the list and that nothing
    // follows it.
    EXPECT_TRUE(
        r.out.endsWith(("{\"record\":202,\"id\":201," + cost + ",\"effort\":1}]}\n").c_str()));
}

}  // namespace
