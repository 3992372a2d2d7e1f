// Saves in folders shared with another local user: a folder where everyone may create files
// and only owners delete them (as /tmp), and a group folder without that restriction. Run as
// root, the tests play both users (root or an unnamed user 61001, and "nobody"); elsewhere they
// skip, saying so.
#include "tests/faults/fault_support.h"

#include "platform/core/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace faults;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr gid_t kUsers = 100;
constexpr uid_t kMember = 61001;  // a second user without an entry in the user database

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

// Acts as user (with group and the one supplementary group) until the next call; root again
// with 0. Only the effective IDs change, so the process can switch back.
bool ActAs(uid_t user, gid_t group, gid_t extra) {
    if (::seteuid(0) != 0) {
        return false;
    }
    if (user == 0) {
        return ::setegid(0) == 0 && ::setgroups(0, nullptr) == 0;
    }
    const gid_t groups[] = {extra};
    return ::setgroups(1, groups) == 0 && ::setegid(group) == 0 && ::seteuid(user) == 0;
}

// Root again at the end of a child's work, so that the leak check that follows may inspect
// the process.
struct RootAgainAtTheEnd {
    RootAgainAtTheEnd() = default;
    RootAgainAtTheEnd(const RootAgainAtTheEnd&) = delete;
    RootAgainAtTheEnd& operator=(const RootAgainAtTheEnd&) = delete;
    ~RootAgainAtTheEnd() { ActAs(0, 0, 0); }
};

std::pair<bool, std::string> Save(CZelmoraDoc& doc, const QString& path) {
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    const bool ok = doc.OnSaveDocument(path.toStdString());
    return {ok, services.messages.empty() ? std::string() : services.messages.back().text};
}

struct Result {
    int exitCode = -1;
    QByteArray err;
};

Result Zmr(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(ZMR_PATH), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardError()};
}

class SharedFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to act as two users";
        }
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(Name(dir.path()).constData(), 0755), 0);
        CZelmoraDoc doc;
        AddOrders(doc, 3, 0, "neu");
        newBytes = SavedBytes(doc);
        input = dir.filePath("eingabe.zmr");
        ASSERT_TRUE(WriteFileBytes(input, newBytes));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    QByteArray newBytes;
    QString input;
};

}  // namespace

// A link in a sticky folder that everyone may write is followed only for its owner or the
// folder's owner, as the system does with its protection of such links: another user's link
// to the saver's file is refused with a German reason, through the document, `zmr resave`
// and `zmr import` (whose link leads to a file not made yet), and nothing is written through it.
TEST_F(SharedFolders, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
    const QString home = Path("home");
    ASSERT_TRUE(QDir().mkdir(home));
    const QString precious = home + "/kostbar.txt";
    struct Case {
        const char* name;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"another user's link", 0, kNobody, false},
        {"the saver's own link", 0, 0, true},
        {"the folder owner's link", kNobody, kNobody, true},
    };
    FILE* knob = std::fopen("/proc/sys/fs/protected_symlinks", "r");
    int protectedLinks = -1;
    if (knob != nullptr) {
        if (std::fscanf(knob, "%d", &protectedLinks) != 1) {
            protectedLinks = -1;
        }
        std::fclose(knob);
    }
    std::printf("fs.protected_symlinks = %d\n", protectedLinks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sticky = Path(QString("tmp-%1-%2").arg(c.folderOwner).arg(c.linkOwner));
        ASSERT_TRUE(QDir().mkdir(sticky));
        ASSERT_EQ(
            ::chown(Name(sticky).constData(), c.folderOwner, c.folderOwner == 0 ? 0 : kNoGroup), 0);
        ASSERT_EQ(::chmod(Name(sticky).constData(), 01777), 0);
        ASSERT_TRUE(WriteFileBytes(precious, "kostbar\n"));
        const QString link = sticky + "/out.zmr";
        const QString dangling = sticky + "/neu.zmr";
        const QString notYet = home + "/noch-nicht-da.zmr";
        const QString viaFolder = sticky + "/ordner";  // a link to the saver's folder
        QFile::remove(notYet);
        const ChildOutcome planted = RunInChild([&] {
            const RootAgainAtTheEnd root;
            if (c.linkOwner != 0 && !ActAs(c.linkOwner, kNoGroup, kNoGroup)) {
                return Report{
                    {"skip", std::string("cannot act as nobody: ") + std::strerror(errno)}};
            }
            const bool ok = ::symlink(Name(precious).constData(), Name(link).constData()) == 0 &&
                            ::symlink(Name(notYet).constData(), Name(dangling).constData()) == 0 &&
                            ::symlink(Name(home).constData(), Name(viaFolder).constData()) == 0;
            return Report{{"ok", ok ? "1" : std::strerror(errno)}};
        });
        ASSERT_TRUE(planted.exitedNormally);
        if (planted.report.count("skip") != 0) {
            GTEST_SKIP() << planted.report.at("skip");
        }
        ASSERT_EQ(planted.report.at("ok"), "1");

        CZelmoraDoc doc;
        AddOrders(doc, 3, 0, "neu");
        doc.SetModifiedFlag(true);
        // The link to the file, and a link to its folder on the way.
        for (const QString& name : {link, viaFolder + "/kostbar.txt"}) {
            const auto [ok, text] = Save(doc, name);
            EXPECT_EQ(ok, c.followed) << text;
            if (c.followed) {
                EXPECT_EQ(ReadFileBytes(precious), newBytes);
                ASSERT_TRUE(WriteFileBytes(precious, "kostbar\n"));
            } else {
                EXPECT_NE(text.find("symbolische Verknüpfung des Benutzers „nobody“"),
                          std::string::npos)
                    << text;
                EXPECT_EQ(ReadFileBytes(precious), "kostbar\n");
            }
        }
        if (!c.followed) {
            const Result resave = Zmr({"resave", input, link});
            EXPECT_EQ(resave.exitCode, 1);
            EXPECT_NE(resave.err.indexOf("nicht gefolgt"), -1) << resave.err.toStdString();
            EXPECT_EQ(ReadFileBytes(precious), "kostbar\n");
            const QString csv = Path("zeilen.csv");
            ASSERT_TRUE(WriteFileBytes(
                csv,
                "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\n"
                "9;Neu;K1;2;7;0;;0\n"));
            const Result import = Zmr({"import", "--csv", "--delimiter", ";", csv, dangling});
            EXPECT_EQ(import.exitCode, 1);
            EXPECT_NE(import.err.indexOf("nicht gefolgt"), -1) << import.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(notYet));
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFile::symLinkTarget(link), precious);
    }
}

// In a group folder (set-group-ID, no sticky bit) a member may replace another member's file.
// The owner's next save asks, and the question says whose the file now is, or where the name
// now leads; "Nein" (the answer zmr gives) writes nothing, so nothing of the document reaches
// the other member's world-readable file or the file the link points to.
TEST_F(SharedFolders, ReplacedFileInAGroupFolderIsNamedInTheQuestion) {
    const QString group = Path("gruppe");
    ASSERT_TRUE(QDir().mkdir(group));
    ASSERT_EQ(::chown(Name(group).constData(), 0, kUsers), 0);
    ASSERT_EQ(::chmod(Name(group).constData(), 02775), 0);
    const QString mine = Path("heim-61001");
    ASSERT_TRUE(QDir().mkdir(mine));
    ASSERT_EQ(::chown(Name(mine).constData(), kMember, kUsers), 0);
    ASSERT_EQ(::chmod(Name(mine).constData(), 0700), 0);
    const QString precious = mine + "/kostbar.zmr";
    const QString path = group + "/auftraege.zmr";
    struct Case {
        const char* name;
        bool byLink;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"replaced by the other member's own empty file", false,
         "Die Datei dort gehört jetzt dem Benutzer „nobody“ (bisher „61001“)."},
        {"replaced by a link into the owner's home folder", true,
         "Der Name führt jetzt an einen anderen Ort: „"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        const ChildOutcome outcome = RunInChild([&] {
            const RootAgainAtTheEnd root;
            ::umask(0);
            if (!ActAs(kMember, kUsers, kUsers)) {
                return Report{
                    {"skip", std::string("cannot act as 61001: ") + std::strerror(errno)}};
            }
            platform::RecordingServices services;
            platform::ScopedServices scope(services);
            CZelmoraDoc doc;
            AddOrders(doc, 2, 0, "alt");
            doc.SetModifiedFlag(true);
            const QByteArray secret = SavedBytes(doc);
            const int made = ::open(Name(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (made < 0 || ::write(made, secret.constData(),
                                    static_cast<std::size_t>(secret.size())) != secret.size()) {
                return Report{{"exception", "cannot write the member's file"}};
            }
            ::close(made);
            if (!WriteFileBytes(precious, "kostbar") || !doc.OnOpenDocument(path.toStdString())) {
                return Report{{"exception", "cannot open the member's file"}};
            }
            doc.SetPathName(path.toStdString(), false);
            AddOrders(doc, 4, 10, "geheim");

            // The other member, in the same folder.
            if (!ActAs(kNobody, kNoGroup, kUsers)) {
                return Report{
                    {"skip", std::string("cannot act as nobody: ") + std::strerror(errno)}};
            }
            if (::unlink(Name(path).constData()) != 0) {
                return Report{{"exception", std::string("unlink: ") + std::strerror(errno)}};
            }
            const bool planted =
                c.byLink ? ::symlink(Name(precious).constData(), Name(path).constData()) == 0
                         : ::close(::open(Name(path).constData(), O_WRONLY | O_CREAT, 0666)) == 0;
            if (!planted) {
                return Report{{"exception", std::string("plant: ") + std::strerror(errno)}};
            }

            if (!ActAs(kMember, kUsers, kUsers)) {
                return Report{{"exception", "cannot act as 61001 again"}};
            }
            const bool saved = doc.DoFileSave();
            return Report{{"saved", saved ? "1" : "0"},
                          {"messages", std::to_string(services.messages.size())},
                          {"text", services.messages.empty() ? "" : services.messages[0].text}};
        });
        ASSERT_TRUE(outcome.exitedNormally);
        if (outcome.report.count("skip") != 0) {
            GTEST_SKIP() << outcome.report.at("skip");
        }
        ASSERT_EQ(outcome.report.count("exception"), 0u) << outcome.report.at("exception");
        EXPECT_EQ(outcome.report.at("saved"), "0");
        EXPECT_EQ(outcome.report.at("messages"), "1");
        const std::string& text = outcome.report.at("text");
        EXPECT_NE(text.find("wurde geändert"), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        if (c.byLink) {
            EXPECT_NE(text.find(precious.toStdString()), std::string::npos) << text;
            EXPECT_EQ(ReadFileBytes(precious), "kostbar");
        } else {
            EXPECT_EQ(ReadFileBytes(path), QByteArray());
        }
    }
}
