// zmr import against a second writer of the same document: the second writer changes the file
// the moment the import has read it (told by inotify), while the import still works through a
// large CSV. The import must then write nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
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
    const auto inPlace = [&](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(file.write(theirs), theirs.size());
    };
    const auto renamed = [&](const QString& path) {
        const QString fresh = path + ".neu";
        Write(QFileInfo(fresh).fileName(), theirs);
        ASSERT_EQ(
            ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    };
    struct Writer {
        const char* name;
        bool existing;  // the document is there before the import
        std::function<void(const QString&)> write;
        const char* said;
    };
    const std::vector<Writer> writers = {
        {"written in place", true, inPlace, "„doc.zmr“ wurde geändert"},
        {"replaced by a new file", true, renamed, "„doc.zmr“ wurde geändert"},
        {"made while the import makes it", false, inPlace,
         "„doc.zmr“ wurde während des Imports von einem anderen Programm angelegt"},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const QString doc = dir.filePath("doc.zmr");
        QFile::remove(doc);
        if (w.existing) {
            Write("doc.zmr", original);
        }
        // The moment the import has read the document, or, without one, begun on the CSV.
        const int inotify = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify, 0);
        ASSERT_GE(
            ::inotify_add_watch(inotify, QFile::encodeName(w.existing ? doc : csv).constData(),
                                w.existing ? IN_CLOSE_NOWRITE : IN_ACCESS),
            0);
        QProcess zmr;
        zmr.start(QStringLiteral(ZMR_PATH), {"import", "--csv", csv, doc});
        ASSERT_TRUE(zmr.waitForStarted(10000));
        const bool read = Await(inotify, 60);
        ::close(inotify);
        ASSERT_TRUE(read);
        ASSERT_NE(zmr.state(), QProcess::NotRunning) << "the import was over too soon";
        w.write(doc);
        ASSERT_TRUE(zmr.waitForFinished(240000));
        EXPECT_EQ(zmr.exitCode(), 1);
        const QString err = QString::fromUtf8(zmr.readAllStandardError());
        // The message names the document as it was given.
        EXPECT_TRUE(err.contains(QString::fromUtf8(w.said).replace("doc.zmr", doc)))
            << err.toStdString();
        EXPECT_TRUE(zmr.readAllStandardOutput().isEmpty());
        EXPECT_EQ(Read(doc), theirs);
    }
}

}  // namespace
