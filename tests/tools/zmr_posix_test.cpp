// zmr against a file only POSIX systems have in the file system: a named pipe.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "tests/tools/zmr_process.h"

namespace {

using ZmrPosix = ZmrFiles;

// Opening a named pipe would wait for a writer for ever; zmr refuses it at once.
TEST_F(ZmrPosix, ANamedPipeIsRefusedWithoutWaiting) {
    const QString pipe = dir.filePath("rohr.zmr");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QStringList& args : {QStringList{"show", pipe}, QStringList{"show", "--json", pipe},
                                    QStringList{"export", "--csv", pipe},
                                    QStringList{"resave", pipe, dir.filePath("aus.zmr")}}) {
        const ZmrResult r = Zmr(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(QString::fromUtf8(r.err),
                  "Die Datei „" + pipe +
                      "“ konnte nicht geöffnet werden. Der Name bezeichnet keine gewöhnliche "
                      "Datei.\n");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("aus.zmr")));
}

}  // namespace
