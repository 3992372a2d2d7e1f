// Names of files as Windows compares and spells them: one recent-file entry whatever the case,
// separators, short name or dropped trailing dot, and each shown and stored as the file system
// spells it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <string>

#include "platform/core/path_rules.h"
#include "platform/qt/recent_file_list.h"

// Last: its macros would clash with the framework's constants.
#include <windows.h>

namespace {

using platform::CanonicalPath;
using platform::CRecentFileList;
using platform::SamePath;

// The 8.3 short name of an existing file, or empty where the volume makes none.
QString ShortName(const QString& path) {
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(wide.c_str(), buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return QString();
    }
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, length));
}

TEST(WindowsPathRules, OneFileUnderEverySpelling) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Haz2"));
    const QString real = CanonicalPath(dir.path().toStdString()).c_str() + QString("/Haz2/Ref.zmr");
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList spellings = {real.toLower(),
                             real.toUpper(),
                             QDir::toNativeSeparators(real),
                             QDir::toNativeSeparators(real).toLower(),
                             real + ".",
                             real + " ",
                             dir.path() + "/Haz2/./../Haz2/ref.ZMR"};
    if (const QString shortName = ShortName(real); !shortName.isEmpty()) {
        spellings << shortName;
    }
    for (const QString& spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(CanonicalPath(spelling.toStdString()), real.toStdString());
        EXPECT_TRUE(SamePath(spelling.toStdString(), real.toStdString()));
    }
    // A file that does not exist yet keeps its new name as typed, behind the real folders.
    EXPECT_EQ(CanonicalPath((dir.path() + "/HAZ2/Neu.ZMR").toStdString()),
              (real.section('/', 0, -2) + "/Neu.ZMR").toStdString());
    EXPECT_FALSE(SamePath(real.toStdString(), (dir.path() + "/Haz2/Ref2.zmr").toStdString()));
}

TEST(WindowsPathRules, RecentFilesTakeOneSlotAndStoreBackslashes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString real = CanonicalPath(dir.filePath("Ref.zmr").toStdString()).c_str();
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CRecentFileList list("Recent File List", "File%d", 4);
    list.Add(dir.filePath("andere.zmr").toStdString());
    for (const QString& spelling :
         {real.toLower(), real.toUpper(), QDir::toNativeSeparators(real)}) {
        list.Add(spelling.toStdString());
    }
    ASSERT_EQ(list.Entries().size(), 2u);
    list.Remove(real.toUpper().toStdString());
    EXPECT_EQ(list.Entries().size(), 1u);

    const QString ini = dir.filePath("recent.ini");
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("Recent File List/File1", QDir::toNativeSeparators(real));
        settings.setValue("Recent File List/File2", real.toUpper());
        settings.setValue("Recent File List/File3", real);
        CRecentFileList read("Recent File List", "File%d", 4);
        read.ReadList(settings);
        EXPECT_EQ(read.Entries(), std::vector<std::string>{real.toStdString()});
        read.WriteList(settings);
    }
    QSettings settings(ini, QSettings::IniFormat);
    EXPECT_EQ(settings.value("Recent File List/File1").toString(), QDir::toNativeSeparators(real));
    EXPECT_FALSE(settings.contains("Recent File List/File2"));
}

}  // namespace
