#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/qt/recent_file_list.h"
#include "platform/qt/settings_file.h"
#include "tests/support/gui_application.h"

using platform::CRecentFileList;

namespace {

using Paths = std::vector<std::string>;

// A rooted path of the tests as this system writes it: "/arbeit" is "C:\\arbeit" on Windows.
std::string Rooted(const std::string& path) {
    return QDir::toNativeSeparators(QDir::rootPath() + QString::fromStdString(path).mid(1))
        .toStdString();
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
    // Stored with the system's separators ("\\x\\zwei.zmr" on Windows).
    QSettings settings(ini, QSettings::IniFormat);
    EXPECT_EQ(settings.value("Recent File List/File1").toString(),
              QDir::toNativeSeparators("/x/zwei.zmr"));
    EXPECT_EQ(settings.value("Recent File List/File2").toString(),
              QDir::toNativeSeparators("/x/eins.zmr"));
    EXPECT_FALSE(settings.contains("Recent File List/File3"));

    // A longer list than the size, gaps and repeats in the store: read as a clean list.
    settings.setValue("Recent File List/File4", "/x/eins.zmr");
    settings.setValue("Recent File List/File5", "/x/fuenf.zmr");
    CRecentFileList read("Recent File List", "File%d", 4);
    read.ReadList(settings);
    EXPECT_EQ(read.Entries(), (Paths{"/x/zwei.zmr", "/x/eins.zmr"}));
}

// Whatever a file's name holds, the settings file the program writes for it is one it reads
// again at the next start, and gives the same names back.
TEST(RecentFileList, SettingsWithAnyFileNamesAreReadAgain) {
    QTemporaryDir folder;
    const QString ini = folder.filePath("Zelmora.conf");
    const std::vector<Paths> lists = {
        {"/a\tb.zmr", "/zeile\neins\r.zmr", "/x\u202Egpj.zmr", "/A&B.zmr"},
        {"/ende\\", "/\\\\doppelt\\\\", "/mit;strich, komma.zmr", "/#raute=gleich[x].zmr"},
        {" /vorn", "/hinten ", "\"/quote\".zmr", "@/at.zmr"},
        {"/\x7F\x01.zmr", "/\u0085\u2028\u2029.zmr", "/%41%.zmr", "relativ/ä€😀.zmr"},
    };
    for (const Paths& names : lists) {
        const CRecentFileList written = [&] {
            CRecentFileList list("Recent File List", "File%d", 4);
            for (auto name = names.rbegin(); name != names.rend(); ++name) {
                list.Add(*name);
            }
            return list;
        }();
        {
            std::string problem;
            auto settings = platform::OpenSettings(ini, written.StoredKeys(), problem);
            ASSERT_NE(settings, nullptr) << problem;
            written.WriteList(*settings);
        }
        std::string problem;
        auto settings = platform::OpenSettings(ini, written.StoredKeys(), problem);
        ASSERT_NE(settings, nullptr) << names.front() << ": " << problem;
        CRecentFileList read("Recent File List", "File%d", 4);
        read.ReadList(*settings);
        Paths expected = names;
#ifdef _WIN32
        // Stored with Windows' separators: a backslash in a name is one, and comes back as "/".
        for (std::string& name : expected) {
            name = QDir::fromNativeSeparators(QString::fromStdString(name)).toStdString();
        }
#endif
        EXPECT_EQ(read.Entries(), expected);
    }
}

TEST(RecentFileList, MenuTextsAreNumberedShortAndShowAmpersands) {
    testsupport::GuiApplication();
    const QFontMetrics metrics(QApplication::font("QMenu"));
    const int wide = 10000;
    CRecentFileList list("Recent File List", "File%d", 4);
    list.Add(Rooted("/home/anna/Dokumente/Projekte/Sehr/Tief/Verschachtelt/auftraege.zmr"));
    list.Add(Rooted("/arbeit/A&B.zmr"));
    EXPECT_EQ(list.MenuText(0, Rooted("/arbeit"), metrics, wide), "&1 A&&B.zmr");
    EXPECT_EQ(list.MenuText(0, Rooted("/anderswo"), metrics, wide),
              "&1 " + Rooted("/arbeit/A&&B.zmr"));
    EXPECT_EQ(list.MenuText(1, Rooted("/arbeit"), metrics, wide),
              "&2 " + Rooted("/home/.../auftraege.zmr"));
    EXPECT_EQ(list.MenuText(2, Rooted("/"), metrics, wide), "");
}

// A file below the working folder shows its path from there; entries that would look alike
// show their whole paths; a control or bidirectional character in a name shows as an escape,
// so that it can neither move the shortcut column nor turn the name round.
TEST(RecentFileList, MenuTextsTellEntriesApartAndShowControlsAsEscapes) {
    testsupport::GuiApplication();
    const QFontMetrics metrics(QApplication::font("QMenu"));
    const auto native = [](const std::string& path) {
        return QDir::toNativeSeparators(QString::fromStdString(path)).toStdString();
    };
    struct Case {
        const char* name;
        Paths entries;  // newest first
        std::string folder;
        Paths texts;
    };
    const std::string same = "Auftragsliste-Gesamt.zmr";
    const Case cases[] = {
        {"below", {Rooted("/arbeit/a/b/x.zmr")}, Rooted("/arbeit"), {"&1 " + native("a/b/x.zmr")}},
        {"same name elsewhere",
         {Rooted("/daten/kunde-zwei/2026/" + same), Rooted("/daten/kunde-eins/2026/" + same)},
         Rooted("/anderswo"),
         {"&1 " + Rooted("/daten/kunde-zwei/2026/" + same),
          "&2 " + Rooted("/daten/kunde-eins/2026/" + same)}},
        {"same name below and here",
         {Rooted("/arbeit/alt/x.zmr"), Rooted("/arbeit/x.zmr")},
         Rooted("/arbeit"),
         {"&1 " + native("alt/x.zmr"), "&2 x.zmr"}},
        {"two dots", {Rooted("/arbeit/..alt.zmr")}, Rooted("/arbeit"), {"&1 ..alt.zmr"}},
        {"tab", {Rooted("/arbeit/a\tb.zmr")}, Rooted("/arbeit"), {"&1 a\\x09b.zmr"}},
        {"right to left",
         {Rooted("/arbeit/x\u202Egpj.zmr")},
         Rooted("/arbeit"),
         {"&1 x\\u202Egpj.zmr"}},
        {"line break elsewhere",
         {Rooted("/d/a\nb.zmr")},
         Rooted("/arbeit"),
         {"&1 " + Rooted("/d/a\\x0Ab.zmr")}},
    };
    for (const Case& c : cases) {
        CRecentFileList list("Recent File List", "File%d", 4);
        for (auto entry = c.entries.rbegin(); entry != c.entries.rend(); ++entry) {
            list.Add(*entry);
        }
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(list.MenuText(i, c.folder, metrics, 10000), c.texts[i]) << c.name << ' ' << i;
        }
    }
}

// A file name that no shortening of folders makes short enough: the entry loses letters from
// the middle of the name, keeps its number, its start and its extension, and fits the width.
TEST(RecentFileList, AVeryLongFileNameIsElidedToTheMenuWidth) {
    testsupport::GuiApplication();
    const QFontMetrics metrics(QApplication::font("QMenu"));
    const int width = metrics.horizontalAdvance(QString(40, QLatin1Char('x')));
    CRecentFileList list("Recent File List", "File%d", 4);
    const std::string name = "Bericht" + std::string(300, 'n') + "&Ende.zmr";
    list.Add(Rooted("/daten/" + name));
    const QString text = QString::fromStdString(list.MenuText(0, Rooted("/daten"), metrics, width));
    EXPECT_TRUE(text.startsWith("&1 Bericht")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("&&Ende.zmr")) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    // As the menu shows it: "&&" as one "&", the number without its mark.
    QString shown = text.mid(1);
    shown.replace("&&", "&");
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
}

// The platform's shortening, case by case: volume and first folder, "...", the last folders
// that fit, the file name.
TEST(RecentFileList, AbbreviateNameKeepsVolumeFirstFolderAndFileName) {
    struct Case {
        const char* path;
        std::size_t maxLength;
        bool atLeastName;
        char separator;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/anna/a.zmr", 30, true, '/', "/home/anna/a.zmr"},
        {"/home/anna/Dokumente/Projekte/Tief/a.zmr", 30, true, '/',
         "/home/.../Projekte/Tief/a.zmr"},
        {"/home/anna/Dokumente/Projekte/Sehr/Tief/auftraege.zmr", 30, true, '/',
         "/home/.../Tief/auftraege.zmr"},
        {"/home/anna/Dokumente/Projekte/Sehr/Verschachtelt/auftraege.zmr", 30, true, '/',
         "/home/.../auftraege.zmr"},
        // No room for "<first folder>/.../<name>": the name alone.
        {"/ein/sehr/langer/ordnername/auftraege-2025.zmr", 22, true, '/', "auftraege-2025.zmr"},
        {"/verzeichnisname/x/auftraege.zmr", 20, true, '/', "auftraege.zmr"},
        // A name longer than the limit: whole, or nothing.
        {"/a/b/auftraege-des-ganzen-jahres-2025.zmr", 30, true, '/',
         "auftraege-des-ganzen-jahres-2025.zmr"},
        {"/a/b/auftraege-des-ganzen-jahres-2025.zmr", 30, false, '/', ""},
        {"Dokumente/Projekte/Jahr/Monat/auftraege.zmr", 30, true, '/',
         "Dokumente/.../auftraege.zmr"},
        // The forms of the other system: a drive with its first folder, a share.
        {"C:\\Programme\\Firma\\Daten\\Archiv\\2024\\auftraege.zmr", 30, true, '\\',
         "C:\\Programme\\...\\auftraege.zmr"},
        {"C:\\Daten\\Archiv\\2024\\Quartal\\a.zmr", 30, true, '\\',
         "C:\\Daten\\...\\Quartal\\a.zmr"},
        {"C:\\Daten\\Archiv\\2024\\Quartal\\a.zmr", 31, true, '\\',
         "C:\\Daten\\...\\2024\\Quartal\\a.zmr"},
        {"\\\\srv\\share\\Abteilung\\Jahr\\Monat\\a.zmr", 30, true, '\\',
         "\\\\srv\\share\\...\\Monat\\a.zmr"},
    };
    for (const Case& c : cases) {
        const std::string result =
            platform::AbbreviateName(c.path, c.maxLength, c.atLeastName, c.separator);
        EXPECT_EQ(result, c.expected) << c.path;
    }
}

}  // namespace

// Two files of one name whose whole paths are too wide for the menu: the folders they share at
// the start give way, so the folder where they part, and the name, stay in view.
TEST(RecentFileList, LongPathsOfOneNameStayApartWhenShortened) {
    testsupport::GuiApplication();
    const QFontMetrics metrics(QApplication::font("QMenu"));
    const std::string deep = "/home/anna/Dokumente/Projekte/Kunden/Grosskunden/Nord/2026/Quartal";
    const std::string tail =
        "/Archiv/Unterlagen/Abrechnung/Auftraege/Endfassung/geprueft/liste.zmr";
    CRecentFileList list("Recent File List", "File%d", 4);
    list.Add(Rooted(deep + "-1" + tail));
    list.Add(Rooted(deep + "-2" + tail));
    list.Add(Rooted("/kurz/liste.zmr"));
    for (const int width : {300, 400, 640, 10000}) {
        const QString a =
            QString::fromStdString(list.MenuText(1, Rooted("/anderswo"), metrics, width));
        const QString b =
            QString::fromStdString(list.MenuText(2, Rooted("/anderswo"), metrics, width));
        EXPECT_NE(a.mid(3), b.mid(3)) << width;
        EXPECT_TRUE(a.contains(QStringLiteral("Quartal-2"))) << width << ' ' << a.toStdString();
        EXPECT_TRUE(b.contains(QStringLiteral("Quartal-1"))) << width << ' ' << b.toStdString();
        EXPECT_TRUE(a.endsWith(QStringLiteral("liste.zmr"))) << width << ' ' << a.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(a.mid(1)), width) << width;
    }
}
