// Opens and saves that fail for a reason of the path itself each say which: a loop of symbolic
// links, a name longer than the system allows, a folder on the way that may not be entered.
// And a file whose text claims more bytes than it has fails at once.
#include "tests/faults/fault_support.h"

#include "platform/core/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace faults;

namespace {

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

struct Outcome {
    bool ok = false;
    std::string text;
};

Outcome Open(const QString& path) {
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    Outcome out;
    out.ok = doc.OnOpenDocument(path.toStdString());
    out.text = services.messages.empty() ? "" : services.messages.back().text;
    return out;
}

Outcome SaveTo(const QString& path) {
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    AddOrders(doc, 3);
    Outcome out;
    out.ok = doc.OnSaveDocument(path.toStdString());
    out.text = services.messages.empty() ? "" : services.messages.back().text;
    return out;
}

// The reason line of a failed open or save ("Die Datei … konnte nicht … werden.\n<reason>").
std::string ReasonOf(const Outcome& outcome) {
    const auto cut = outcome.text.find('\n');
    return cut == std::string::npos ? "<kein Grund: " + outcome.text + ">"
                                    : outcome.text.substr(cut + 1);
}

const std::string kLoop = "Der Pfad enthält eine Schleife aus symbolischen Verknüpfungen.";
const std::string kTooLong = "Der Name ist länger, als das System erlaubt.";
const std::string kNoEntry =
    "Zugriff verweigert: Ein Ordner auf dem Weg zur Datei darf nicht geöffnet werden.";

TEST(FileReasons, LoopsAndOverlongNamesSayWhatTheyAre) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::symlink("zwei.zmr", Name(dir.filePath("eins.zmr")).constData()), 0);
    ASSERT_EQ(::symlink("eins.zmr", Name(dir.filePath("zwei.zmr")).constData()), 0);
    ASSERT_EQ(::symlink("selbst", Name(dir.filePath("selbst")).constData()), 0);
    const QString longName = dir.filePath(QString(300, 'n') + ".zmr");
    QString longPath = dir.path();
    while (longPath.size() < 5000) {
        longPath += "/" + QString(200, 'o');
    }
    longPath += "/a.zmr";
    struct Case {
        QString path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {dir.filePath("eins.zmr"), kLoop},
        {dir.filePath("selbst/a.zmr"), kLoop},  // the loop is a folder on the way
        {longName, kTooLong},
        {longPath, kTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.left(80).toStdString());
        const Outcome opened = Open(c.path);
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(ReasonOf(opened), c.reason);
        const Outcome saved = SaveTo(c.path);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(ReasonOf(saved), c.reason);
    }
    // The links are still links to each other, and nothing was made beside them.
    EXPECT_EQ(QFile::symLinkTarget(dir.filePath("eins.zmr")), dir.filePath("zwei.zmr"));
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{"eins.zmr", "selbst", "zwei.zmr"}));
}

// A folder the user may not enter (as "nobody" when the tests run as root) is named as such,
// for the file in it and for one further down; a missing folder is still a missing folder.
TEST(FileReasons, FolderThatMayNotBeEntered) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(Name(dir.path()).constData(), 0755), 0);
    const QString closed = dir.filePath("geschlossen");
    ASSERT_TRUE(QDir().mkpath(closed + "/tiefer"));
    ASSERT_TRUE(WriteFileBytes(closed + "/a.zmr", Hex("00000000")));
    ASSERT_TRUE(WriteFileBytes(closed + "/tiefer/a.zmr", Hex("00000000")));
    ASSERT_EQ(::chmod(Name(closed).constData(), 0700), 0);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(Name(closed).constData(), 0), 0);
    }
    const ChildOutcome outcome = RunInChild([&] {
        std::string why;
        if (!BecomeUnprivileged(why)) {
            return Report{{"skip", why}};
        }
        Report r;
        for (const char* name : {"geschlossen/a.zmr", "geschlossen/tiefer/a.zmr"}) {
            const QString path = dir.filePath(name);
            r[std::string("open ") + name] = ReasonOf(Open(path));
            r[std::string("save ") + name] = ReasonOf(SaveTo(path));
        }
        r["missing"] = ReasonOf(SaveTo(dir.filePath("fehlt/a.zmr")));
        r["missing open"] = ReasonOf(Open(dir.filePath("fehlt/a.zmr")));
        return r;
    });
    ::chmod(Name(closed).constData(), 0755);
    ASSERT_TRUE(outcome.exitedNormally);
    if (outcome.report.count("skip") != 0) {
        GTEST_SKIP() << outcome.report.at("skip");
    }
    for (const char* key : {"open geschlossen/a.zmr", "save geschlossen/a.zmr",
                            "open geschlossen/tiefer/a.zmr", "save geschlossen/tiefer/a.zmr"}) {
        EXPECT_EQ(outcome.report.at(key), kNoEntry) << key;
    }
    EXPECT_EQ(outcome.report.at("missing"), "Der Ordner existiert nicht.");
    EXPECT_EQ(outcome.report.at("missing open"), "Der Ordner existiert nicht.");
    EXPECT_EQ(FolderEntries(closed), (std::vector<std::string>{"a.zmr", "tiefer"}));
}

// A 3 GB sparse file (a few KB on disk) whose first title claims 4 294 967 295 bytes, or more
// UTF-16 units than the file holds: the open fails as "ends early" at once, without reading the
// gigabytes or taking memory for them. Run under a bound on the address space (outside the
// sanitizer, which reserves terabytes for itself).
TEST(FileReasons, SparseFileWithALyingLengthFailsAtOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        const char* head;
    };
    const std::vector<Case> cases = {
        {"byte text of 4294967295", "01000000 01000000 ffffffff ffffffff"},
        {"byte text one beyond the end", ""},
        {"wide text of 2147483647 units", "01000000 01000000 fffeff ffffff ffffff7f"},
    };
    const qint64 size = qint64{3} << 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("gross.zmr");
        QByteArray head = Hex(c.head);
        if (head.isEmpty()) {
            // Count, ID, then the long length form claiming one byte more than follows it.
            head = Hex("01000000 01000000 ffffff");
            const qint64 claimed = size - (head.size() + 4) + 1;
            for (int k = 0; k < 4; ++k) {
                head.append(static_cast<char>((claimed >> (8 * k)) & 0xFF));
            }
        }
        ASSERT_TRUE(WriteFileBytes(path, head));
        ASSERT_EQ(::truncate(Name(path).constData(), size), 0);
        const ChildOutcome outcome = RunInChild(
            [&] {
#if !defined(__SANITIZE_ADDRESS__) && !(defined(__has_feature) && __has_feature(address_sanitizer))
                const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
                ::setrlimit(RLIMIT_AS, &limit);
#endif
                const long before = PeakRssKib();
                const Outcome opened = Open(path);
                return Report{{"ok", opened.ok ? "1" : "0"},
                              {"reason", ReasonOf(opened)},
                              {"kib", std::to_string(PeakRssKib() - before)}};
            },
            60);
        ASSERT_TRUE(outcome.exitedNormally) << "signal " << outcome.signal;
        EXPECT_EQ(outcome.report.at("ok"), "0");
        EXPECT_EQ(outcome.report.at("reason"), "Datensatz 1: Die Datei endet vorzeitig.");
        EXPECT_LT(std::stol(outcome.report.at("kib")), 64 * 1024);
    }
}

}  // namespace
