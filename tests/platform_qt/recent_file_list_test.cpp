#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/qt/recent_file_list.h"

using platform::CRecentFileList;

namespace {

using Paths = std::vector<std::string>;

// A rooted path of the tests as this system writes it: "/arbeit" is "C:\\arbeit" on Windows.
std::string Rooted(const std::string& path) {
    return QDir::toNativeSeparators(QDir::rootPath() + QString::fromStdString(path).mid(1))
        .toStdString();
}

// A path as the menu shows it, with the system's separators.
std::string Native(const std::string& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
}

TEST(RecentFileList, NewestFirstWithoutRepeatsAndAtMostItsSize) {
    CRecentFileList list("Recent File List", "File%d", 4);
    for (const char* path : {"/a.zmr", "/b.zmr", "/c.zmr", "/a.zmr", "/d.zmr", "/e.zmr"}) {
        list.Add(path);
    }
    EXPECT_EQ(list.Entries(), (Paths{"/e.zmr", "/d.zmr", "/a.zmr", "/c.zmr"}));
    list.Remove(std::string("/a.zmr"));
    list.Remove(std::size_t{0});
    list.Remove(std::size_t{9});
    EXPECT_EQ(list.Entries(), (Paths{"/d.zmr", "/c.zmr"}));
}

TEST(RecentFileList, WritesFileKeysAndReadsThemBack) {
    QTemporaryDir folder;
    const QString ini = folder.filePath("recent.ini");
    {
        CRecentFileList list("Recent File List", "File%d", 4);
        list.Add("/x/eins.zmr");
        list.Add("/x/zwei.zmr");
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue("Recent File List/File3", "/alt.zmr");  // left over: must go
        list.WriteList(settings);
    }
    QSettings settings(ini, QSettings::IniFormat);
    EXPECT_EQ(settings.value("Recent File List/File1").toString(), "/x/zwei.zmr");
    EXPECT_EQ(settings.value("Recent File List/File2").toString(), "/x/eins.zmr");
    EXPECT_FALSE(settings.contains("Recent File List/File3"));

    // A longer list than the size, gaps and repeats in the store: read as a clean list.
    settings.setValue("Recent File List/File4", "/x/eins.zmr");
    settings.setValue("Recent File List/File5", "/x/fuenf.zmr");
    CRecentFileList read("Recent File List", "File%d", 4);
    read.ReadList(settings);
    EXPECT_EQ(read.Entries(), (Paths{"/x/zwei.zmr", "/x/eins.zmr"}));
}

TEST(RecentFileList, MenuTextsAreNumberedShortAndShowAmpersands) {
    CRecentFileList list("Recent File List", "File%d", 4);
    list.Add(Rooted("/home/anna/Dokumente/Projekte/Sehr/Tief/Verschachtelt/auftraege.zmr"));
    list.Add(Rooted("/arbeit/A&B.zmr"));
    EXPECT_EQ(list.MenuText(0, Rooted("/arbeit")), "&1 A&&B.zmr");
    EXPECT_EQ(list.MenuText(0, Rooted("/anderswo")), "&1 " + Rooted("/arbeit/A&&B.zmr"));
    const std::string shortened = list.MenuText(1, Rooted("/arbeit"));
    EXPECT_EQ(shortened.rfind("&2 " + Rooted("/…/"), 0), 0u) << shortened;
    EXPECT_NE(shortened.find(Native("/auftraege.zmr")), std::string::npos);
    EXPECT_EQ(list.MenuText(2, Rooted("/")), "");
    // The file name is never cut, however long.
    const std::string name(40, 'n');
    EXPECT_EQ(platform::AbbreviateName(Native("/a/b/" + name), 30), Native("/…/" + name));
}

}  // namespace
