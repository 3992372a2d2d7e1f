// What belongs to a file survives a save: its kind (only regular files are overwritten), owner
// and group, exact mode, extended attributes and other names; and a save over a file that
// someone else changed since it was opened asks first.
#include "tests/faults/fault_support.h"

#include "platform/core/command_ids.h"
#include "platform/core/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace faults;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr gid_t kUsers = 100;

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

struct stat StatOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(Name(path).constData(), &st), 0) << path.toStdString();
    return st;
}

std::string Attribute(const QString& path, const char* name) {
    char value[256];
    const ssize_t n = ::getxattr(Name(path).constData(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
}

// An access ACL that also lets "nobody" read, in the kernel's extended-attribute form.
std::string AclGivingNobodyRead() {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t perm;
        std::uint32_t id;
    };
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF},
                             {0x02, 4, kNobody},
                             {0x04, 4, 0xFFFFFFFF},
                             {0x10, 4, 0xFFFFFFFF},
                             {0x20, 0, 0xFFFFFFFF}};
    std::string bytes(4, '\0');
    bytes[0] = 2;  // version
    for (const Entry& e : entries) {
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    return bytes;
}

// Saves doc to path with recorded services: ok, and the last message.
std::pair<bool, std::string> Save(CZelmoraDoc& doc, const QString& path) {
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    const bool ok = doc.OnSaveDocument(path.toStdString());
    return {ok, services.messages.empty() ? std::string() : services.messages.back().text};
}

CZelmoraDoc& NewOrders(CZelmoraDoc& doc, std::int32_t count = 20) {
    AddOrders(doc, count, 0, "neu");
    doc.SetModifiedFlag(true);
    return doc;
}

class FileIdentity : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CZelmoraDoc previous;
        AddOrders(previous, 2, 0, "alt");
        oldBytes = SavedBytes(previous);
    }
    QString Path(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QByteArray oldBytes;
};

// A pipe, a socket, a character device and a block device, named directly or through a link:
// the save refuses with a reason and the node stays what it was. (Opening the pipe for writing
// would also wait for a reader for ever.)
TEST_F(FileIdentity, OnlyRegularFilesAreOverwritten) {
    ASSERT_EQ(::mkfifo(Name(Path("rohr")).constData(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = Name(Path("sockel"));
    ASSERT_LT(static_cast<std::size_t>(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(),
                static_cast<std::size_t>(socketName.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::vector<const char*> names = {"rohr", "sockel"};
    // Device nodes need root; they are made here, never written (the one of /dev/null's kind
    // would otherwise have been replaced by a regular file).
    if (::mknod(Name(Path("zeichen")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        names.push_back("zeichen");
    }
    if (::mknod(Name(Path("block")).constData(), S_IFBLK | 0600, makedev(7, 200)) == 0) {
        names.push_back("block");
    }
    const std::string reason =
        "Der Name bezeichnet keine gewöhnliche Datei; nur gewöhnliche Dateien werden "
        "überschrieben.";
    for (const char* name : names) {
        const QString link = Path("verweis");
        QFile::remove(link);
        ASSERT_EQ(::symlink(name, Name(link).constData()), 0);
        for (const QString& target : {Path(name), link}) {
            SCOPED_TRACE(target.toStdString());
            const struct stat before = StatOf(Path(name));
            CZelmoraDoc doc;
            const auto [ok, text] = Save(NewOrders(doc), target);
            EXPECT_FALSE(ok);
            EXPECT_EQ(text, "Die Datei „" + QFileInfo(target).fileName().toStdString() +
                                "“ konnte nicht gespeichert werden.\n" + reason);
            EXPECT_TRUE(doc.IsModified());
            const struct stat after = StatOf(Path(name));
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        }
    }
    ::close(sock);
}

// Owner, group, the exact mode (set-ID bits too), a user attribute and an ACL survive a save
// through the temporary file, which then replaces the old one (a new inode). Root keeps another
// user's file as that user's; others keep the modes of their own files.
TEST_F(FileIdentity, RenameKeepsOwnerGroupModeAndAttributes) {
    const bool root = ::geteuid() == 0;
    struct Case {
        mode_t mode;
        bool otherOwner;
    };
    std::vector<Case> cases = {{0640, false}, {0604, false}, {02660, false}};
    if (root) {
        cases.push_back({0444, true});  // read-only, saved by root: stays read-only
        cases.push_back({02640, true});
    }
    const std::string acl = AclGivingNobodyRead();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.otherOwner ? " owned by nobody" : ""));
        const QString path = Path("a.zmr");
        QFile::remove(path);
        ASSERT_TRUE(WriteFileBytes(path, oldBytes));
        if (c.otherOwner) {
            ASSERT_EQ(::chown(Name(path).constData(), kNobody, kNoGroup), 0);
        }
        const bool attributes =
            ::setxattr(Name(path).constData(), "user.zelmora", "Prüfung", 8, 0) == 0;
        const bool withAcl = ::setxattr(Name(path).constData(), "system.posix_acl_access",
                                        acl.data(), acl.size(), 0) == 0;
        ASSERT_EQ(::chmod(Name(path).constData(), c.mode), 0);
        const struct stat before = StatOf(path);
        const std::string aclBefore = Attribute(path, "system.posix_acl_access");

        CZelmoraDoc doc;
        const auto [ok, text] = Save(NewOrders(doc), path);
        ASSERT_TRUE(ok) << text;
        const struct stat after = StatOf(path);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        if (attributes) {
            EXPECT_EQ(Attribute(path, "user.zelmora"), std::string("Prüfung", 8));
        }
        if (withAcl) {
            EXPECT_EQ(Attribute(path, "system.posix_acl_access"), aclBefore);
        }
        EXPECT_EQ(ReadFileBytes(path), SavedBytes(doc));
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"a.zmr"});
    }
}

// A file with two names is written in place: both names keep showing one file, with the new
// content, and no backup is left beside it.
TEST_F(FileIdentity, HardLinkedFileIsWrittenInPlace) {
    const QString path = Path("a.zmr");
    const QString other = Path("b.zmr");
    ASSERT_TRUE(WriteFileBytes(path, oldBytes));
    ASSERT_EQ(::chmod(Name(path).constData(), 0640), 0);
    ASSERT_EQ(::link(Name(path).constData(), Name(other).constData()), 0);
    const struct stat before = StatOf(path);
    CZelmoraDoc doc;
    const auto [ok, text] = Save(NewOrders(doc, 3000), path);
    ASSERT_TRUE(ok) << text;
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(other), SavedBytes(doc));
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"a.zmr", "b.zmr"}));

    // Shorter content cuts the file to its new length.
    CZelmoraDoc few;
    ASSERT_TRUE(Save(NewOrders(few, 1), other).first);
    EXPECT_EQ(ReadFileBytes(path), SavedBytes(few));
    EXPECT_EQ(StatOf(path).st_ino, before.st_ino);
}

// A member of the file's group saving a group-writable file of another user: a fresh copy
// would belong to the one saving, so the file is written in place and stays the owner's.
TEST_F(FileIdentity, GroupMemberDoesNotTakeOverTheFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the file to another user";
    }
    const QString folder = Path("gemeinsam");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(Name(folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(Name(dir.path()).constData(), 0755), 0);
    const QString path = folder + "/a.zmr";
    ASSERT_TRUE(WriteFileBytes(path, oldBytes));
    ASSERT_EQ(::chown(Name(path).constData(), 0, kUsers), 0);
    ASSERT_EQ(::chmod(Name(path).constData(), 0664), 0);
    const struct stat before = StatOf(path);
    const ChildOutcome outcome = RunInChild([&] {
        const gid_t groups[] = {kUsers};
        if (::setgroups(1, groups) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0) {
            return Report{{"skip", std::string("cannot become nobody: ") + std::strerror(errno)}};
        }
        CZelmoraDoc doc;
        const auto [ok, text] = Save(NewOrders(doc), path);
        return Report{{"ok", ok ? "1" : "0"},
                      {"text", text},
                      {"bytes", SavedBytes(doc).toHex().toStdString()}};
    });
    ASSERT_TRUE(outcome.exitedNormally);
    if (outcome.report.count("skip") != 0) {
        GTEST_SKIP() << outcome.report.at("skip");
    }
    ASSERT_EQ(outcome.report.at("ok"), "1") << outcome.report.at("text");
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, kUsers);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadFileBytes(path).toHex().toStdString(), outcome.report.at("bytes"));
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"a.zmr"});
}

// An in-place write that fails part-way (the file size limit stops it, as a full disk would)
// writes the old content back: both names show it whole, the backup is gone, the document
// stays modified.
TEST_F(FileIdentity, FailedInPlaceWriteLeavesTheOldContent) {
    const QString path = Path("a.zmr");
    const QString other = Path("b.zmr");
    ASSERT_TRUE(WriteFileBytes(path, oldBytes));
    ASSERT_EQ(::link(Name(path).constData(), Name(other).constData()), 0);
    for (const rlim_t limit : {rlim_t(oldBytes.size()), rlim_t{4096}, rlim_t{70000}}) {
        SCOPED_TRACE(limit);
        const ChildOutcome outcome = RunInChild([&] {
            CZelmoraDoc doc;
            NewOrders(doc, 5000);
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit bound{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &bound) != 0) {
                return Report{{"exception", "setrlimit failed"}};
            }
            const auto [ok, text] = Save(doc, path);
            return Report{
                {"ok", ok ? "1" : "0"}, {"text", text}, {"modified", doc.IsModified() ? "1" : "0"}};
        });
        ASSERT_TRUE(outcome.exitedNormally);
        ASSERT_EQ(outcome.report.count("exception"), 0u);
        EXPECT_EQ(outcome.report.at("ok"), "0");
        EXPECT_EQ(outcome.report.at("modified"), "1");
        EXPECT_EQ(outcome.report.at("text"),
                  "Die Datei „a.zmr“ konnte nicht gespeichert werden.\nDie Datei konnte nicht "
                  "fertig geschrieben werden (Datenträger voll oder nicht beschreibbar). Die "
                  "bisherige Datei ist unverändert.");
        EXPECT_EQ(ReadFileBytes(path), oldBytes);
        EXPECT_EQ(ReadFileBytes(other), oldBytes);
        EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"a.zmr", "b.zmr"}));
    }
}

// Without room for the backup copy (a read-only folder) the in-place write is not begun.
TEST_F(FileIdentity, NoInPlaceWriteWithoutABackup) {
    const QString folder = Path("nur-lesen");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = folder + "/a.zmr";
    ASSERT_TRUE(WriteFileBytes(path, oldBytes));
    ASSERT_EQ(::link(Name(path).constData(), Name(folder + "/b.zmr").constData()), 0);
    ASSERT_EQ(::chmod(Name(dir.path()).constData(), 0755), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(Name(folder).constData(), kNobody, kNoGroup), 0);
        ASSERT_EQ(::chown(Name(path).constData(), kNobody, kNoGroup), 0);
    }
    ASSERT_EQ(::chmod(Name(folder).constData(), 0555), 0);
    const ChildOutcome outcome = RunInChild([&] {
        std::string why;
        if (!BecomeUnprivileged(why)) {
            return Report{{"skip", why}};
        }
        CZelmoraDoc doc;
        const auto [ok, text] = Save(NewOrders(doc), path);
        return Report{{"ok", ok ? "1" : "0"}, {"text", text}};
    });
    ::chmod(Name(folder).constData(), 0755);
    ASSERT_TRUE(outcome.exitedNormally);
    if (outcome.report.count("skip") != 0) {
        GTEST_SKIP() << outcome.report.at("skip");
    }
    EXPECT_EQ(outcome.report.at("ok"), "0");
    EXPECT_NE(outcome.report.at("text").find("keine Sicherungskopie"), std::string::npos)
        << outcome.report.at("text");
    EXPECT_EQ(ReadFileBytes(path), oldBytes);
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"a.zmr", "b.zmr"}));
}

// Save over the document's own file asks first when the file changed on disk since this
// document opened or saved it; "Nein", the default, leaves file and document as they are.
TEST_F(FileIdentity, SaveAsksWhenSomeoneElseChangedTheFile) {
    const QString path = Path("a.zmr");
    const QByteArray theirs = oldBytes + QByteArray(1, '\0');
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool asks;
    };
    const std::vector<Change> changes = {
        {"nothing", [] {}, false},
        {"written in place", [&] { WriteFileBytes(path, theirs); }, true},
        {"only the modification time",
         [&] {
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 5}};
             ::utimensat(AT_FDCWD, Name(path).constData(), times, 0);
         },
         true},
        {"replaced by a copy with the same size and time",
         [&] {
             const struct stat st = StatOf(path);
             const QString copy = Path("kopie");
             QFile::copy(path, copy);
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, Name(copy).constData(), times, 0);
             ::rename(Name(copy).constData(), Name(path).constData());
         },
         true},
        {"rewritten at the same size, its modification time put back",
         [&] {
             const struct stat st = StatOf(path);
             QByteArray same = oldBytes;
             same[same.size() - 1] = static_cast<char>(same[same.size() - 1] ^ 1);
             QFile file(path);
             file.open(QIODevice::ReadWrite);
             file.write(same);
             file.close();
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, Name(path).constData(), times, 0);
         },
         true},
        {"only its mode changed", [&] { ::chmod(Name(path).constData(), 0640); }, true},
        {"deleted", [&] { QFile::remove(path); }, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(path, oldBytes));
        platform::RecordingServices services;
        platform::ScopedServices scope(services);
        CZelmoraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.toStdString()));
        doc.SetPathName(path.toStdString(), false);
        NewOrders(doc);
        c.apply();
        const QByteArray onDisk = ReadFileBytes(path);

        // The window's Save command.
        EXPECT_TRUE(doc.OnCmdMsg(platform::ID_FILE_SAVE));
        if (c.asks) {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(services.messages[0].text,
                      "Die Datei „a.zmr“ wurde geändert, seit sie hier geöffnet oder gespeichert "
                      "wurde (von einem anderen Fenster oder Programm).\nSoll sie trotzdem "
                      "überschrieben werden? Die Änderungen dort gingen verloren.");
            EXPECT_EQ(services.messages[0].buttons, platform::MessageButtons::YesNo);
            EXPECT_EQ(ReadFileBytes(path), onDisk);
            EXPECT_TRUE(doc.IsModified());
            services.SetNextAnswer(platform::IDYES);
            EXPECT_TRUE(doc.DoFileSave());
        }
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(ReadFileBytes(path), SavedBytes(doc));
        // Saved by this document: the next save has nothing to ask.
        const std::size_t asked = services.messages.size();
        doc.SetModifiedFlag(true);
        EXPECT_TRUE(doc.DoFileSave());
        EXPECT_EQ(services.messages.size(), asked);
    }
}

}  // namespace
