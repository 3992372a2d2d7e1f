// zmr import against a second writer of the same document: the second writer changes the file
// the moment the import has read it (told by inotify), while the import still works through a
// large CSV. The import must then write nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

#include "tests/support/document_fixture.h"
#include "tests/tools/zmr_process.h"

namespace {

constexpr const char* kHeader =
    "ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n";

using ZmrImportRace = ZmrFiles;

// Waits until the watched file had one of events; false after the time-out.
bool Await(int inotify, int seconds) {
    pollfd ready{inotify, POLLIN, 0};
    if (::poll(&ready, 1, seconds * 1000) != 1) {
        return false;
    }
    char events[4096];
    return ::read(inotify, events, sizeof events) > 0;
}

TEST_F(ZmrImportRace, ChangeOnDiskWhileTheImportRunsWritesNothing) {
    QByteArray rows = kHeader;
    for (int i = 0; i < 400000; ++i) {
        rows += ",Zeile,K,1,7,,,\r\n";
    }
    const QString csv = Write("gross.csv", rows);
    const QByteArray original = File({{1, "Alt", "K", 1, 5}});
    const QByteArray theirs = File({{50, "Ihrer", "K", 1, 5}, {1, "Alt", "K", 1, 5}});
    struct Writer {
        const char* name;
        std::function<void(const QString&)> write;
    };
    const std::vector<Writer> writers = {
        {"written in place",
         [&](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
             ASSERT_EQ(file.write(theirs), theirs.size());
         }},
        {"replaced by a new file",
         [&](const QString& path) {
             const QString fresh = path + ".neu";
             Write(QFileInfo(fresh).fileName(), theirs);
             ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(),
                                QFile::encodeName(path).constData()),
                       0);
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const QString doc = Write("doc.zmr", original);
        const int inotify = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify, 0);
        ASSERT_GE(
            ::inotify_add_watch(inotify, QFile::encodeName(doc).constData(), IN_CLOSE_NOWRITE), 0);
        QProcess zmr;
        zmr.start(QStringLiteral(ZMR_PATH), {"import", "--csv", csv, doc});
        ASSERT_TRUE(zmr.waitForStarted(10000));
        // The import has read the document and closed it: the other writer's turn.
        const bool read = Await(inotify, 60);
        ::close(inotify);
        ASSERT_TRUE(read);
        ASSERT_NE(zmr.state(), QProcess::NotRunning) << "the import was over too soon";
        w.write(doc);
        ASSERT_TRUE(zmr.waitForFinished(240000));
        EXPECT_EQ(zmr.exitCode(), 1);
        const QString err = QString::fromUtf8(zmr.readAllStandardError());
        EXPECT_TRUE(err.contains("„doc.zmr“ wurde geändert")) << err.toStdString();
        EXPECT_TRUE(zmr.readAllStandardOutput().isEmpty());
        EXPECT_EQ(Read(doc), theirs);
    }
}

}  // namespace
