// Saves that go wrong: the disk fills up, the process may not write, the target is a link.
// Each failure must leave the earlier file byte for byte, keep the document modified and say
// why in German; each success must keep links and permission bits.
#include "tests/faults/fault_support.h"

#include "platform/core/services.h"
#include "tests/support/failing_device.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace faults;
using testsupport::FailingDevice;

namespace {

const std::string kShortWrite =
    "Die Daten konnten nicht vollständig geschrieben werden (Datenträger voll oder nicht "
    "beschreibbar).";
const std::string kFailedSave = "Die Datei „orders.zmr“ konnte nicht gespeichert werden.\n";

// A document as the user would save it: some orders, modified.
void Prepare(CZelmoraDoc& doc, std::int32_t orders, const std::string& tag) {
    AddOrders(doc, orders, 0, tag);
    doc.SetModifiedFlag(true);
}

// Saves doc to path with recorded services and reports what the user would see.
Report SaveAndReport(CZelmoraDoc& doc, const QString& path) {
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    const bool ok = doc.OnSaveDocument(path.toStdString());
    Report report{{"ok", ok ? "1" : "0"},
                  {"modified", doc.IsModified() ? "1" : "0"},
                  {"messages", std::to_string(services.messages.size())}};
    if (!services.messages.empty()) {
        report["text"] = services.messages.back().text;
        report["error_icon"] =
            services.messages.back().icon == platform::MessageIcon::Error ? "1" : "0";
    }
    return report;
}

// The checks every failed save shares.
void ExpectFailedSave(const Report& report, const std::string& reason) {
    EXPECT_EQ(report.count("exception"), 0u) << report.at("exception");
    EXPECT_EQ(report.at("ok"), "0");
    EXPECT_EQ(report.at("modified"), "1");
    EXPECT_EQ(report.at("messages"), "1");
    EXPECT_EQ(report.count("text") ? report.at("text") : "", kFailedSave + reason);
    EXPECT_EQ(report.count("error_icon") ? report.at("error_icon") : "", "1");
}

QString PathIn(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(name);
}

bool WriteProcFile(const char* path, const std::string& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(text.data(), static_cast<qint64>(text.size())) ==
               static_cast<qint64>(text.size());
}

// A mount namespace of this process alone; without root, inside a user namespace of its own
// (where the kernel allows those), mapped to the same user so files keep their owner.
bool EnterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0) {
        return true;
    }
    const std::string uid = std::to_string(::geteuid());
    const std::string gid = std::to_string(::getegid());
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           WriteProcFile("/proc/self/setgroups", "deny") &&
           WriteProcFile("/proc/self/uid_map", uid + " " + uid + " 1") &&
           WriteProcFile("/proc/self/gid_map", gid + " " + gid + " 1");
}

}  // namespace

// The archive sees every short or failed write, wherever the disk fills up; a save that does
// not fit is never reported as done.
TEST(SaveFaults, DiskFullAtEveryByteOffset) {
    CZelmoraDoc small;
    AddOrders(small, 3);
    CZelmoraDoc large;  // more than one buffer of the archive
    AddOrders(large, 3000);
    const QByteArray smallBytes = SavedBytes(small);
    const QByteArray largeBytes = SavedBytes(large);
    ASSERT_GT(largeBytes.size(), 2 * 65536);

    struct Case {
        CZelmoraDoc* doc;
        const QByteArray* bytes;
        std::vector<qint64> offsets;
    };
    std::vector<qint64> everyOffset;
    for (qint64 n = 0; n <= smallBytes.size(); ++n) {
        everyOffset.push_back(n);
    }
    const qint64 end = largeBytes.size();
    const std::vector<Case> cases = {
        {&small, &smallBytes, everyOffset},
        {&large, &largeBytes, {0, 1, 65535, 65536, 65537, 131072, 131073, end - 1, end}},
    };
    for (const Case& c : cases) {
        for (const qint64 capacity : c.offsets) {
            for (const auto style : {FailingDevice::Quietly, FailingDevice::Loudly}) {
                SCOPED_TRACE("capacity " + std::to_string(capacity) + " of " +
                             std::to_string(c.bytes->size()) +
                             (style == FailingDevice::Quietly ? ", short count" : ", error"));
                FailingDevice device(capacity, style);
                device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
                std::string reason;
                const bool ok = c.doc->WriteTo(device, reason);
                if (capacity >= c.bytes->size()) {
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(device.written, *c.bytes);
                } else {
                    EXPECT_FALSE(ok);
                    EXPECT_EQ(reason, kShortWrite);
                    EXPECT_TRUE(c.bytes->startsWith(device.written));
                }
            }
        }
    }
}

// A real write that fails part-way: the file size limit makes write() stop with EFBIG in the
// middle of the temporary file, as a full disk would.
TEST(SaveFaults, FileSizeLimitStopsTheRealSave) {
    CZelmoraDoc previous;
    AddOrders(previous, 2, 0, "alt");
    const QByteArray oldBytes = SavedBytes(previous);
    CZelmoraDoc next;
    Prepare(next, 5000, "neu");
    const auto size = static_cast<rlim_t>(SavedBytes(next).size());
    // Limits inside the last chunk make the final write come back short without an error: the
    // trap in which a file would be committed truncated.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{4096}, rlim_t{65535}, rlim_t{65536},
                               rlim_t{65537}, rlim_t{200000}, size - size % 65536 + 1, size - 1}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = PathIn(dir, "orders.zmr");
        ASSERT_TRUE(WriteFileBytes(path, oldBytes));

        const ChildOutcome outcome = RunInChild([&] {
            CZelmoraDoc doc;
            Prepare(doc, 5000, "neu");
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit bound{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &bound) != 0) {
                return Report{{"exception", "setrlimit failed"}};
            }
            return SaveAndReport(doc, path);
        });
        ASSERT_TRUE(outcome.exitedNormally) << "signal " << outcome.signal;
        ExpectFailedSave(outcome.report, kShortWrite);
        EXPECT_EQ(ReadFileBytes(path), oldBytes);
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"orders.zmr"});
    }
}

// A filesystem that really is full: a small tmpfs in a private mount namespace, filled up to a
// few bytes of free space. Needs the right to mount (root, or unprivileged user namespaces).
TEST(SaveFaults, FullFilesystem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string mountPoint = dir.path().toStdString();
    CZelmoraDoc next;
    Prepare(next, 5000, "neu");
    const long size = SavedBytes(next).size();
    ASSERT_GT(size % 65536, 3 * 4096);
    // The last value leaves room for all but part of the final chunk (see above).
    const std::vector<long> freeSpace = {0, 4096, 65536, 200000, size - size % 65536 + 8192};

    const ChildOutcome outcome = RunInChild([&] {
        if (!EnterPrivateMountNamespace() ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("zelmora-test", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") !=
                0) {
            return Report{
                {"skip", std::string("cannot mount a small tmpfs: ") + std::strerror(errno)}};
        }
        const QString folder = QString::fromStdString(mountPoint);
        const QString path = folder + "/orders.zmr";
        Report result;
        CZelmoraDoc previous;
        Prepare(previous, 2, "alt");
        if (!previous.OnSaveDocument(path.toStdString())) {
            return Report{{"exception", "the first save on the tmpfs failed"}};
        }
        const QByteArray oldBytes = ReadFileBytes(path);

        QFile filler(folder + "/filler");
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        const qint64 full = filler.size();

        CZelmoraDoc doc;
        Prepare(doc, 5000, "neu");
        const QByteArray newBytes = SavedBytes(doc);
        for (const long room : freeSpace) {
            const std::string key = std::to_string(room) + ".";
            filler.resize(full > room ? full - room : 0);
            for (const auto& [name, value] : SaveAndReport(doc, path)) {
                result[key + name] = value;
            }
            result[key + "intact"] = ReadFileBytes(path) == oldBytes ? "1" : "0";
            std::string entries;
            for (const std::string& name : FolderEntries(folder)) {
                entries += name + " ";
            }
            result[key + "entries"] = entries;
        }
        filler.close();
        filler.remove();
        result["room.ok"] = SaveAndReport(doc, path).at("ok");
        result["room.saved"] = ReadFileBytes(path) == newBytes ? "1" : "0";
        return result;
    });
    ASSERT_TRUE(outcome.exitedNormally) << "signal " << outcome.signal;
    if (outcome.report.count("skip") != 0) {
        GTEST_SKIP() << outcome.report.at("skip");
    }
    ASSERT_EQ(outcome.report.count("exception"), 0u) << outcome.report.at("exception");
    for (const long room : freeSpace) {
        SCOPED_TRACE(std::to_string(room) + " bytes free");
        const std::string key = std::to_string(room) + ".";
        Report report;
        for (const auto& [name, value] : outcome.report) {
            if (name.rfind(key, 0) == 0) {
                report[name.substr(key.size())] = value;
            }
        }
        ExpectFailedSave(report, kShortWrite);
        EXPECT_EQ(report["intact"], "1");
        EXPECT_EQ(report["entries"], "filler orders.zmr ");
    }
    EXPECT_EQ(outcome.report.at("room.ok"), "1");
    EXPECT_EQ(outcome.report.at("room.saved"), "1");
}

// Permission bits stop only an unprivileged process, so the save runs as "nobody" when the
// tests run as root.
TEST(SaveFaults, ReadOnlyFolderOrFile) {
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"read-only file", 0755, 0444, "Die Datei ist schreibgeschützt."},
        {"read-only folder and file", 0555, 0444, "Die Datei ist schreibgeschützt."},
    };
    CZelmoraDoc previous;
    AddOrders(previous, 2, 0, "alt");
    const QByteArray oldBytes = SavedBytes(previous);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("target");
        const QString path = folder + "/orders.zmr";
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(WriteFileBytes(path, oldBytes));
        ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(folder.toLocal8Bit().constData(), 65534, 65534), 0);
            ASSERT_EQ(::chown(path.toLocal8Bit().constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), c.folderMode), 0);

        const ChildOutcome outcome = RunInChild([&] {
            std::string why;
            if (!BecomeUnprivileged(why)) {
                return Report{{"skip", why}};
            }
            CZelmoraDoc doc;
            Prepare(doc, 50, "neu");
            return SaveAndReport(doc, path);
        });
        ::chmod(folder.toLocal8Bit().constData(), 0755);
        ASSERT_TRUE(outcome.exitedNormally) << "signal " << outcome.signal;
        if (outcome.report.count("skip") != 0) {
            GTEST_SKIP() << outcome.report.at("skip");
        }
        ExpectFailedSave(outcome.report, c.reason);
        EXPECT_EQ(ReadFileBytes(path), oldBytes);
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"orders.zmr"});
    }
}

// Saving through a symbolic link replaces the file it points to and keeps the link; the
// file's permission bits survive the replacement.
TEST(SaveFaults, LinkAndPermissionBitsSurvive) {
    struct Case {
        const char* name;
        bool viaLink;
        bool linkElsewhere;  // the link's target lies in another folder
        mode_t mode;
    };
    const std::vector<Case> cases = {
        {"plain file 0600", false, false, 0600},
        {"plain file 0604", false, false, 0604},
        {"link in the same folder", true, false, 0640},
        {"link into another folder", true, true, 0660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("data"));
        const QString real =
            c.linkElsewhere ? dir.filePath("data/real.zmr") : dir.filePath("real.zmr");
        const QString linkTarget = c.linkElsewhere ? real : QString("real.zmr");
        const QString path = c.viaLink ? dir.filePath("orders.zmr") : real;
        ASSERT_TRUE(WriteFileBytes(real, "old"));
        ASSERT_EQ(::chmod(real.toLocal8Bit().constData(), c.mode), 0);
        if (c.viaLink) {
            ASSERT_EQ(
                ::symlink(linkTarget.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
        }
        CZelmoraDoc doc;
        Prepare(doc, 10, "neu");
        const Report report = SaveAndReport(doc, path);
        EXPECT_EQ(report.at("ok"), "1");
        EXPECT_EQ(report.at("modified"), "0");
        EXPECT_EQ(report.at("messages"), "0");
        EXPECT_EQ(ReadFileBytes(real), SavedBytes(doc));
        struct stat st {};
        ASSERT_EQ(::stat(real.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        if (c.viaLink) {
            EXPECT_TRUE(QFileInfo(path).isSymLink());
            EXPECT_EQ(QFile::symLinkTarget(path), QFileInfo(real).absoluteFilePath());
            char target[4096] = {};
            ASSERT_GT(::readlink(path.toLocal8Bit().constData(), target, sizeof target - 1), 0);
            EXPECT_EQ(QString::fromLocal8Bit(target), linkTarget);
        }
    }
}

// A text that came in through the wide form and has no place in the file's code page stops
// the save with a clear message instead of being replaced silently.
TEST(SaveFaults, TextTheCodePageCannotHoldStopsTheSave) {
    // One internal order whose title is "→" (U+2192) in the wide form.
    const QByteArray wide =
        Hex("01000000 05000000 fffeff01 9221 014b 01000000 01000000 00000000 00 00000000");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = PathIn(dir, "wide.zmr");
    const QString path = PathIn(dir, "orders.zmr");
    ASSERT_TRUE(WriteFileBytes(source, wide));
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    CZelmoraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(source.toStdString()));
    doc.SetModifiedFlag(true);
    ExpectFailedSave(SaveAndReport(doc, path),
                     "Auftrag 5: Ein Text enthält Zeichen, die in der Datei nicht "
                     "gespeichert werden können.");
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"orders.zmr", "wide.zmr"}));
}

// A link whose file would lie in a folder that does not exist: the save fails, names the
// missing folder, and the link is left as it was.
TEST(SaveFaults, LinkIntoAMissingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = PathIn(dir, "orders.zmr");
    ASSERT_EQ(::symlink("gone/real.zmr", path.toLocal8Bit().constData()), 0);
    CZelmoraDoc doc;
    Prepare(doc, 3, "neu");
    ExpectFailedSave(SaveAndReport(doc, path), "Der Ordner existiert nicht.");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"orders.zmr"});
}
