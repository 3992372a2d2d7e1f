// Saves that meet something else going on: a name swapped between the check and the write, a
// second save at the same moment, names near the system's limit, a folder where no file may
// be made, and what an interrupted save left beside the file.
#include "tests/faults/fault_support.h"

#include "platform/core/save_leftovers.h"
#include "platform/core/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using namespace faults;

namespace {

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

ino_t InodeOf(const QString& path) {
    struct stat st {};
    return ::stat(Name(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A document that runs a step of its own after the save has looked at the file and before it
// writes (where the save would ask about lost orders).
class PausedDoc : public CZelmoraDoc {
  public:
    std::function<void()> pause;
    bool ConfirmSave(const std::string& path) override {
        if (pause) {
            pause();
        }
        return CZelmoraDoc::ConfirmSave(path);
    }
};

struct Saved {
    bool ok = false;
    std::vector<platform::MessageBoxRequest> messages;
    std::string Last() const { return messages.empty() ? std::string() : messages.back().text; }
};

Saved Save(CZelmoraDoc& doc, const QString& path, std::vector<int> answers = {}) {
    platform::RecordingServices services;
    for (const int a : answers) {
        services.SetNextAnswer(a);
    }
    platform::ScopedServices scope(services);
    doc.SetModifiedFlag(true);
    Saved saved;
    saved.ok = doc.OnSaveDocument(path.toStdString());
    saved.messages = services.messages;
    return saved;
}

Saved Open(CZelmoraDoc& doc, const QString& path) {
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    Saved opened;
    opened.ok = doc.OnOpenDocument(path.toStdString());
    opened.messages = services.messages;
    return opened;
}

class SaveRaces : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CZelmoraDoc previous;
        AddOrders(previous, 2, 0, "alt");
        oldBytes = SavedBytes(previous);
        AddOrders(doc, 5, 0, "neu");
        newBytes = SavedBytes(doc);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    std::vector<std::string> Entries() const { return FolderEntries(dir.path()); }

    QTemporaryDir dir;
    QByteArray oldBytes;
    QByteArray newBytes;
    PausedDoc doc;
};

const char* const kMoved =
    "Die Datei wurde während des Speicherns ersetzt oder verschoben. Es wurde nichts "
    "geschrieben.";

}  // namespace

// The name swapped for a link to another file after the save looked at it: the save writes
// neither through the link nor into the file it had found, and says so. For the file written
// in place (a second name) as for the one replaced by rename.
TEST_F(SaveRaces, NameSwappedAfterTheCheckIsNotWrittenThrough) {
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "by rename");
        const QString path = Path("a.zmr");
        const QString precious = Path("kostbar.txt");
        QFile::remove(path);
        QFile::remove(Path("b.zmr"));
        ASSERT_TRUE(WriteFileBytes(path, oldBytes));
        ASSERT_TRUE(WriteFileBytes(precious, "kostbar"));
        if (secondName) {
            ASSERT_EQ(::link(Name(path).constData(), Name(Path("b.zmr")).constData()), 0);
        }
        doc.pause = [&] {
            ::rename(Name(path).constData(), Name(Path("weg.zmr")).constData());
            ::symlink("kostbar.txt", Name(path).constData());
        };
        const Saved saved = Save(doc, path);
        doc.pause = nullptr;
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.Last(),
                  "Die Datei „a.zmr“ konnte nicht gespeichert werden.\n" + std::string(kMoved));
        EXPECT_EQ(ReadFileBytes(precious), "kostbar");
        EXPECT_EQ(ReadFileBytes(Path("weg.zmr")), oldBytes);
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        if (secondName) {
            EXPECT_EQ(ReadFileBytes(Path("b.zmr")), oldBytes);
        }
        QFile::remove(path);
        QFile::remove(Path("weg.zmr"));
        QFile::remove(Path("b.zmr"));
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"kostbar.txt"}));
}

// A second save of the same file at the same moment (here: one holding the lock every save of
// this program takes) makes this one fail with a reason instead of tearing the file.
TEST_F(SaveRaces, SecondSaveAtOnceFailsWithAReason) {
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "by rename");
        const QString path = Path("a.zmr");
        QFile::remove(path);
        QFile::remove(Path("b.zmr"));
        ASSERT_TRUE(WriteFileBytes(path, oldBytes));
        if (secondName) {
            ASSERT_EQ(::link(Name(path).constData(), Name(Path("b.zmr")).constData()), 0);
        }
        const int other = ::open(Name(path).constData(), O_RDONLY);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        const Saved busy = Save(doc, path);
        EXPECT_FALSE(busy.ok);
        EXPECT_NE(busy.Last().find("von einem anderen Speichervorgang geschrieben"),
                  std::string::npos)
            << busy.Last();
        EXPECT_EQ(ReadFileBytes(path), oldBytes);
        ::close(other);
        EXPECT_TRUE(Save(doc, path).ok);
        EXPECT_EQ(ReadFileBytes(path), newBytes);
    }
}

// Names up to the folder's limit: the temporary file and the backup shorten the base to fit,
// so the save works by rename, to a new file and in place, and leaves nothing beside it.
TEST_F(SaveRaces, LongNamesSaveLikeShortOnes) {
    const long limit = ::pathconf(Name(dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    for (const int length : {int(limit) - 4, int(limit)}) {
        SCOPED_TRACE(length);
        const QString base = QString(length - 4, QChar('x')) + ".zmr";
        const QString path = Path(base);
        ASSERT_TRUE(Save(doc, path).ok);  // new
        ASSERT_TRUE(WriteFileBytes(path, oldBytes));
        ASSERT_TRUE(Save(doc, path).ok);  // by rename
        EXPECT_EQ(ReadFileBytes(path), newBytes);
        ASSERT_EQ(::link(Name(path).constData(), Name(Path("zweit.zmr")).constData()), 0);
        const ino_t inode = InodeOf(path);
        CZelmoraDoc other;
        AddOrders(other, 3, 0, "anders");
        ASSERT_TRUE(Save(other, path).ok);  // in place
        EXPECT_EQ(InodeOf(path), inode);
        EXPECT_EQ(ReadFileBytes(Path("zweit.zmr")), SavedBytes(other));
        EXPECT_EQ(Entries(), (std::vector<std::string>{base.toStdString(), "zweit.zmr"}));
        QFile::remove(path);
        QFile::remove(Path("zweit.zmr"));
    }
}

// What an interrupted save leaves is named on open and, where it is this program's own
// temporary file and no save is still writing it, removed by the next save.
TEST_F(SaveRaces, LeftoversAreNamedOnOpenAndTemporariesRemoved) {
    const QString path = Path("a.zmr");
    ASSERT_TRUE(WriteFileBytes(path, oldBytes));
    const QString stale = Path("a.zmr~zelmora-neu-Ab12Cd");
    const QString busy = Path("a.zmr~zelmora-neu-Zz99Yy");
    const QString backup = Path("a.zmr~zelmora-sicherung-Qw34Er");
    ASSERT_TRUE(WriteFileBytes(stale, newBytes.left(10)));
    ASSERT_TRUE(WriteFileBytes(busy, newBytes.left(10)));
    ASSERT_TRUE(WriteFileBytes(Path("a.zmr~zelmora-neu-kurz"), "fremd"));  // not one of ours

    CZelmoraDoc reader;
    Saved opened = Open(reader, path);
    ASSERT_TRUE(opened.ok);
    ASSERT_EQ(opened.messages.size(), 1u);
    EXPECT_EQ(opened.messages[0].icon, platform::MessageIcon::Warning);
    EXPECT_NE(opened.Last().find("nicht fertig gespeicherte neue Fassung"), std::string::npos)
        << opened.Last();

    // One is still being written by a save that holds its lock.
    const int writing = ::open(Name(busy).constData(), O_RDONLY);
    ASSERT_EQ(::flock(writing, LOCK_EX), 0);
    ASSERT_TRUE(Save(doc, path).ok);
    ::close(writing);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.zmr", "a.zmr~zelmora-neu-Zz99Yy",
                                                   "a.zmr~zelmora-neu-kurz"}));

    // A backup beside a whole file is named on open and kept.
    ASSERT_TRUE(WriteFileBytes(backup, oldBytes));
    opened = Open(reader, path);
    ASSERT_TRUE(opened.ok);
    EXPECT_NE(opened.Last().find("„a.zmr~zelmora-sicherung-Qw34Er“, die Sicherungskopie"),
              std::string::npos)
        << opened.Last();
    ASSERT_TRUE(Save(doc, path).ok);
    EXPECT_TRUE(QFileInfo::exists(backup));
}

// A file an in-place save left unfinished (its first bytes the mark, whole or cut to the new
// length) refuses to open and names the newest backup beside it, or says there is none.
TEST_F(SaveRaces, UnfinishedFileNamesTheLastWholeVersion) {
    const QString path = Path("a.zmr");
    // The mark over a longer file, and the mark cut short by a new content of 12 bytes.
    for (const int cut : {-1, 12}) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(WriteFileBytes(path, newBytes));
        const int fd = ::open(Name(path).constData(), O_RDWR);
        const QByteArray mark = platform::UnfinishedSaveMark();
        ASSERT_EQ(::pwrite(fd, mark.constData(), static_cast<std::size_t>(mark.size()), 0),
                  mark.size());
        if (cut > 0) {
            ASSERT_EQ(::ftruncate(fd, cut), 0);
        }
        ::close(fd);
        CZelmoraDoc reader;
        Saved opened = Open(reader, path);
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.Last(),
                  "Die Datei „a.zmr“ konnte nicht geöffnet werden.\nDas Speichern dieser Datei "
                  "wurde unterbrochen (Absturz oder Stromausfall); sie ist unvollständig. "
                  "Daneben liegt keine Sicherungskopie.");
        ASSERT_TRUE(WriteFileBytes(Path("a.zmr~zelmora-sicherung-Alt111"), "alt"));
        ASSERT_TRUE(WriteFileBytes(Path("a.zmr~zelmora-sicherung-Neu222"), oldBytes));
        const timespec older[2] = {{0, UTIME_OMIT}, {1000000, 0}};
        ::utimensat(AT_FDCWD, Name(Path("a.zmr~zelmora-sicherung-Alt111")).constData(), older, 0);
        opened = Open(reader, path);
        EXPECT_FALSE(opened.ok);
        EXPECT_NE(opened.Last().find("Die letzte vollständige Fassung liegt daneben in "
                                     "„a.zmr~zelmora-sicherung-Neu222“."),
                  std::string::npos)
            << opened.Last();
        // zmr says the same and fails.
        QProcess zmr;
        zmr.start(QStringLiteral(ZMR_PATH), {"show", path});
        ASSERT_TRUE(zmr.waitForFinished(60000));
        EXPECT_EQ(zmr.exitCode(), 1);
        EXPECT_NE(zmr.readAllStandardError().indexOf("„a.zmr~zelmora-sicherung-Neu222“"), -1);
        QFile::remove(Path("a.zmr~zelmora-sicherung-Alt111"));
        QFile::remove(Path("a.zmr~zelmora-sicherung-Neu222"));
    }
}

// A file damaged some other way beside a backup of an interrupted save: the failed open
// names the backup too.
TEST_F(SaveRaces, DamagedFileBesideABackupNamesIt) {
    const QString path = Path("a.zmr");
    ASSERT_TRUE(WriteFileBytes(path, newBytes.left(newBytes.size() - 3)));
    ASSERT_TRUE(WriteFileBytes(Path("a.zmr~zelmora-sicherung-Qw34Er"), oldBytes));
    CZelmoraDoc reader;
    const Saved opened = Open(reader, path);
    EXPECT_FALSE(opened.ok);
    ASSERT_EQ(opened.messages.size(), 1u);
    EXPECT_NE(opened.Last().find("Die Datei endet vorzeitig."), std::string::npos) << opened.Last();
    EXPECT_NE(opened.Last().find("„a.zmr~zelmora-sicherung-Qw34Er“, die Sicherungskopie"),
              std::string::npos)
        << opened.Last();
}

// What Open names beside a file are the file's own leftovers: those beside the file itself
// when it is opened through a link from another folder (named with their folder, as they are
// not beside the name given), and never a look-alike of a user who is neither the opener nor
// the file's owner (in a folder where everyone may create files, anyone can plant one).
TEST_F(SaveRaces, LeftoversOnOpenAreTheFilesOwn) {
    const QString data = Path("daten");
    ASSERT_TRUE(QDir().mkdir(data));
    const QString real = data + "/a.zmr";
    const QString backup = data + "/a.zmr~zelmora-sicherung-Qw34Er";
    ASSERT_TRUE(WriteFileBytes(real, newBytes));
    ASSERT_TRUE(WriteFileBytes(backup, oldBytes));
    ASSERT_EQ(::symlink(Name(real).constData(), Name(Path("verweis.zmr")).constData()), 0);
    CZelmoraDoc reader;
    Saved opened = Open(reader, Path("verweis.zmr"));
    EXPECT_TRUE(opened.ok);
    ASSERT_EQ(opened.messages.size(), 1u);
    EXPECT_NE(opened.Last().find("„" + backup.toStdString() + "“, die Sicherungskopie"),
              std::string::npos)
        << opened.Last();
    const QByteArray mark = platform::UnfinishedSaveMark();
    ASSERT_TRUE(WriteFileBytes(real, mark + newBytes.mid(mark.size())));
    opened = Open(reader, Path("verweis.zmr"));
    EXPECT_FALSE(opened.ok);
    EXPECT_NE(opened.Last().find("Die letzte vollständige Fassung liegt in „" +
                                 backup.toStdString() + "“."),
              std::string::npos)
        << opened.Last();

    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to plant another user's look-alike";
    }
    ASSERT_EQ(::chown(Name(backup).constData(), 65534, 65534), 0);
    opened = Open(reader, real);
    EXPECT_FALSE(opened.ok);
    EXPECT_NE(opened.Last().find("Daneben liegt keine Sicherungskopie."), std::string::npos)
        << opened.Last();
    ASSERT_TRUE(WriteFileBytes(real, newBytes));
    opened = Open(reader, real);
    EXPECT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.empty()) << opened.Last();
}

// A writable file in a folder where the user may not make files: written in place, and since
// no backup can be made beside it, only after a question (default "Nein"); zmr, which cannot
// ask, answers no and writes nothing. A new file there gets the true reason.
TEST_F(SaveRaces, WritableFileInAFolderThatMayNotBeWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the folder to another user";
    }
    const QString folder = Path("nur-lesen");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/a.zmr";
    ASSERT_TRUE(WriteFileBytes(path, oldBytes));
    ASSERT_TRUE(WriteFileBytes(Path("neu.zmr"), newBytes));
    ASSERT_EQ(::chmod(Name(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(Name(Path("neu.zmr")).constData(), 0644), 0);
    ASSERT_EQ(::chown(Name(folder).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(Name(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(Name(folder).constData(), 0555), 0);
    // The build folder may lie where the other user cannot reach it (a checkout under /root):
    // that user runs a copy of zmr from the test's own folder.
    const QString zmrCopy = Path("zmr");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZMR_PATH), zmrCopy));
    ASSERT_EQ(::chmod(Name(zmrCopy).constData(), 0755), 0);
    const ino_t inode = InodeOf(path);
    const ChildOutcome outcome = RunInChild([&] {
        std::string why;
        if (!BecomeUnprivileged(why)) {
            return Report{{"skip", why}};
        }
        const Saved no = Save(doc, path);
        Report report{{"no_ok", no.ok ? "1" : "0"},
                      {"no_text", no.Last()},
                      {"no_count", std::to_string(no.messages.size())},
                      {"after_no", ReadFileBytes(path) == oldBytes ? "old" : "changed"}};
        QProcess zmr;
        zmr.start(zmrCopy, {"resave", Path("neu.zmr"), path});
        zmr.waitForFinished(60000);
        report["zmr_exit"] = std::to_string(zmr.exitCode());
        report["zmr_err"] = zmr.readAllStandardError().toStdString();
        report["after_zmr"] = ReadFileBytes(path) == oldBytes ? "old" : "changed";
        const Saved yes = Save(doc, path, {platform::IDYES});
        report["yes_ok"] = yes.ok ? "1" : "0";
        report["yes_text"] = yes.Last();
        const Saved fresh = Save(doc, folder + "/neu.zmr");
        report["new_text"] = fresh.Last();
        return report;
    });
    ::chmod(Name(folder).constData(), 0755);
    ASSERT_TRUE(outcome.exitedNormally);
    if (outcome.report.count("skip") != 0) {
        GTEST_SKIP() << outcome.report.at("skip");
    }
    const Report& r = outcome.report;
    EXPECT_EQ(r.at("no_ok"), "0");
    EXPECT_EQ(r.at("no_count"), "1");
    EXPECT_NE(r.at("no_text").find("liegt in einem Ordner, in dem keine Datei angelegt werden "
                                   "darf"),
              std::string::npos)
        << r.at("no_text");
    EXPECT_NE(r.at("no_text").find("Trotzdem ohne Sicherungskopie speichern?"), std::string::npos);
    EXPECT_EQ(r.at("after_no"), "old");
    EXPECT_EQ(r.at("zmr_exit"), "1");
    EXPECT_NE(r.at("zmr_err").find("Trotzdem ohne Sicherungskopie speichern? Nein."),
              std::string::npos)
        << r.at("zmr_err");
    EXPECT_EQ(r.at("after_zmr"), "old");
    EXPECT_EQ(r.at("yes_ok"), "1") << r.at("yes_text");
    EXPECT_EQ(ReadFileBytes(path), newBytes);
    EXPECT_EQ(InodeOf(path), inode);
    EXPECT_EQ(r.at("new_text"),
              "Die Datei „neu.zmr“ konnte nicht gespeichert werden.\nDie Datei kann dort nicht "
              "angelegt werden (Zugriff verweigert oder Datenträger schreibgeschützt).");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"a.zmr"});
}

// A document opened through links (a linked folder, a link whose text climbs back with "..")
// is saved again without a question: the name still leads to the same place.
TEST_F(SaveRaces, NameThroughLinksStillLeadsToTheSamePlace) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("echt/unter"));
    ASSERT_EQ(::symlink("echt", Name(Path("verweis")).constData()), 0);
    ASSERT_EQ(::symlink("unter/../a.zmr", Name(Path("echt/b.zmr")).constData()), 0);
    ASSERT_TRUE(WriteFileBytes(Path("echt/a.zmr"), oldBytes));
    for (const char* name : {"verweis/a.zmr", "verweis/b.zmr"}) {
        SCOPED_TRACE(name);
        const QString path = Path(name);
        platform::RecordingServices services;
        platform::ScopedServices scope(services);
        CZelmoraDoc reader;
        ASSERT_TRUE(reader.OnOpenDocument(path.toStdString()));
        reader.SetPathName(path.toStdString(), false);
        AddOrders(reader, 3, 20, "dazu");
        reader.SetModifiedFlag(true);
        EXPECT_TRUE(reader.DoFileSave());
        reader.SetModifiedFlag(true);
        EXPECT_TRUE(reader.DoFileSave());
        EXPECT_TRUE(services.messages.empty()) << services.messages[0].text;
        EXPECT_EQ(ReadFileBytes(Path("echt/a.zmr")), SavedBytes(reader));
    }
    EXPECT_TRUE(QFileInfo(Path("echt/b.zmr")).isSymLink());
}

// A ".." after a link on the way leads where the system's look-up of the name leads (out of
// the link's target, as a shell's redirection goes), not to where striking out the words
// "link/.." would: zmr saves the file that the same name then shows, and an unrelated file of
// the shortened name stays as it was.
TEST_F(SaveRaces, DotDotAfterALinkIsSavedWhereTheSystemLeads) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("echt/unter"));
    ASSERT_EQ(::symlink("echt/unter", Name(Path("verweis")).constData()), 0);
    const QString input = Path("eingabe.zmr");
    ASSERT_TRUE(WriteFileBytes(input, newBytes));
    ASSERT_TRUE(WriteFileBytes(Path("c.zmr"), "anderes\n"));
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing) {
            ASSERT_TRUE(WriteFileBytes(Path("echt/c.zmr"), oldBytes));
        }
        QProcess zmr;
        zmr.start(QStringLiteral(ZMR_PATH), {"resave", input, Path("verweis/../c.zmr")});
        ASSERT_TRUE(zmr.waitForFinished(60000));
        EXPECT_EQ(zmr.exitCode(), 0) << zmr.readAllStandardError().toStdString();
        EXPECT_EQ(ReadFileBytes(Path("echt/c.zmr")), newBytes);
        EXPECT_EQ(ReadFileBytes(Path("c.zmr")), "anderes\n");
        QFile::remove(Path("echt/c.zmr"));
    }
}

// Two long names that differ only where a leftover's name must shorten them: the backup of
// one is not taken for the other's, neither on Open nor by the next save's clean-up.
TEST_F(SaveRaces, LeftoversOfLongNamesThatDifferOnlyAtTheEndStayApart) {
    const long limit = ::pathconf(Name(dir.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 40);
    const std::string stem(static_cast<std::size_t>(limit) - 5, 'x');
    const QString a = Path(QString::fromStdString(stem + "a.zmr"));
    const std::string otherBase = stem + "b.zmr";
    for (const auto kind : {platform::Leftover::Backup, platform::Leftover::Temporary}) {
        const std::string leftover =
            platform::LeftoverName(otherBase, kind, static_cast<std::size_t>(limit));
        ASSERT_LE(leftover.size(), static_cast<std::size_t>(limit));
        ASSERT_TRUE(WriteFileBytes(Path(QString::fromStdString(leftover)), oldBytes));
    }
    ASSERT_TRUE(WriteFileBytes(a, newBytes));
    CZelmoraDoc reader;
    const Saved opened = Open(reader, a);
    EXPECT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.empty()) << opened.Last();
    ASSERT_TRUE(Save(doc, a).ok);
    EXPECT_EQ(Entries().size(), 3u);
}
