// The caption and the recent files name a document by the file's own name, as the file system
// spells it, whatever spelling opened or saved it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/zelmora_doc.h"
#include "platform/core/path_rules.h"

namespace {

TEST(WindowsDocumentName, CaptionShowsTheFilesOwnName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Haz2"));
    const QString real =
        QString::fromStdString(platform::CanonicalPath(dir.path().toStdString())) + "/Haz2/Ref.zmr";
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const QString& typed : {real.toLower(), QDir::toNativeSeparators(real.toUpper())}) {
        SCOPED_TRACE(typed.toStdString());
        CZelmoraDoc doc;
        doc.SetPathName(typed.toStdString(), false);
        EXPECT_EQ(doc.GetTitle(), "Ref.zmr");
        EXPECT_EQ(doc.GetPathName(), real.toStdString());
    }
}

}  // namespace
