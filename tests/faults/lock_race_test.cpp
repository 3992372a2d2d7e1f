// A save opens the file, then locks it against other saves. What the save later checks the
// file against must be what it found once it held the lock: a change another writer finishes
// between the open and the lock is a change like any other, asked about (zmr answers no).
#include "tests/faults/fault_support.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace faults;

TEST(LockRace, ChangeJustBeforeTheLockIsNotOverwritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CZelmoraDoc doc;
    AddOrders(doc, 3, 0, "alt");
    const QByteArray bytes = SavedBytes(doc);
    // By rename, and in place (a second name).
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName);
        const QString path = dir.filePath(secondName ? "b.zmr" : "a.zmr");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        if (secondName) {
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                             QFile::encodeName(dir.filePath("zweit.zmr")).constData()),
                      0);
        }
        QProcess zmr;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_PRELOAD", LOCK_SHIM_PATH);
        env.insert("ZELMORA_CHANGE_BEFORE_LOCK", path);
        zmr.setProcessEnvironment(env);
        zmr.start(QStringLiteral(ZMR_PATH), {"resave", path, path});
        ASSERT_TRUE(zmr.waitForFinished(60000));
        EXPECT_EQ(zmr.exitCode(), 1) << zmr.readAllStandardError().toStdString();
        EXPECT_EQ(ReadFileBytes(path), bytes + "x");
    }
}
