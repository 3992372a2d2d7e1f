// A settings file that holds anything but the program's own keys, in the form QSettings writes
// them, is neither read nor written: a link to someone's notes, a file of another program, a
// hand-made file with comments. The window says so once and leaves the file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "app/zelmora_app.h"
#include "platform/core/services.h"
#include "platform/qt/recent_file_list.h"
#include "platform/qt/settings_file.h"
#include "tests/faults/fault_support.h"
#include "tests/support/app_test.h"

using namespace platform;

namespace {

class SettingsContent : public testsupport::AppTest {
  protected:
    SettingsContent() : AppTest(Activation::None) {}
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        settingsFile = SettingsFileName("Local AppWizard-Generated Applications", "Zelmora");
        QFile::remove(settingsFile);
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
        document = folder.filePath("a.zmr").toStdString();
        ASSERT_TRUE(
            faults::WriteFileBytes(QString::fromStdString(document), faults::Hex("00000000")));
    }
    void TearDown() override {
        Stop();
        QFile::remove(settingsFile);
    }

    RecordingServices services;
    ScopedServices installed{services};
    QTemporaryDir folder;
    QString settingsFile;
    std::string document;
};

TEST_F(SettingsContent, AnythingButTheProgramsOwnKeysIsNeitherReadNorWritten) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"plain text", "Einkaufsliste\nMilch, Brot\n"},
        {"a shell's variables", "PATH=/usr/bin\nEDITOR=vi\n"},
        {"another program's group", "[Fenster]\nBreite=800\n"},
        {"a key of its own group that the program does not write",
         "[Recent%20File%20List]\nFile1=/x/a.zmr\nFile5=/x/e.zmr\n"},
        {"a comment", "; meine Liste\n[Recent%20File%20List]\nFile1=/x/a.zmr\n"},
        {"a line without a value", "[Recent%20File%20List]\nFile1=/x/a.zmr\nNotiz\n"},
        {"a value continued on the next line", "[Recent%20File%20List]\nFile1=/x/a\\\nb=c\n"},
        {"a very large file",
         "[Recent%20File%20List]\nFile1=/x/a.zmr\n" + QByteArray(1 << 20, '\n')},
    };
    const std::string reason =
        "Die Einstellungen in „" + settingsFile.toStdString() +
        "“ können nicht gelesen werden: Die Datei enthält anderes als die Einstellungen dieses "
        "Programms. Die Liste der zuletzt geöffneten Dateien bleibt leer und wird nicht "
        "gespeichert.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.messages.clear();
        ASSERT_TRUE(faults::WriteFileBytes(settingsFile, c.bytes));
        Start({document});
        // Nothing read: the list holds the document just opened alone.
        EXPECT_EQ(
            app->RecentFileList()->Entries(),
            std::vector<std::string>{
                QFileInfo(QString::fromStdString(document)).absoluteFilePath().toStdString()});
        Stop();
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text, reason);
        EXPECT_EQ(faults::ReadFileBytes(settingsFile), c.bytes);
    }
}

// The case it was found by: the settings file a link to a text file elsewhere.
TEST_F(SettingsContent, LinkToATextFileLeavesTheTextAsItWas) {
    const QString notes = folder.filePath("notizen.txt");
    const QByteArray text = "Termine:\nMontag Zahnarzt\n";
    ASSERT_TRUE(faults::WriteFileBytes(notes, text));
    ASSERT_TRUE(QFile::link(notes, settingsFile));
    Start({document});
    Stop();
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(faults::ReadFileBytes(notes), text);
    EXPECT_TRUE(QFileInfo(settingsFile).isSymLink());
}

// The program's own file, as QSettings writes it (also with CR LF line ends), is read and
// written back with the new entry.
TEST_F(SettingsContent, TheProgramsOwnFileIsReadAndWritten) {
    for (const QByteArray& bytes :
         {QByteArray("[Recent%20File%20List]\nFile1=/x/alt.zmr\nFile2=\"/x/a b;c.zmr\"\n"),
          QByteArray("\r\n[Recent%20File%20List]\r\nFile1=/x/alt.zmr\r\n"), QByteArray()}) {
        SCOPED_TRACE(bytes.toStdString());
        services.messages.clear();
        ASSERT_TRUE(faults::WriteFileBytes(settingsFile, bytes));
        Start({document});
        Stop();
        EXPECT_TRUE(services.messages.empty()) << services.messages[0].text;
        const QByteArray written = faults::ReadFileBytes(settingsFile);
        EXPECT_TRUE(
            written.contains("File1=" + QFile::encodeName(QString::fromStdString(document))))
            << written.toStdString();
        EXPECT_EQ(written.contains("/x/alt.zmr"), !bytes.isEmpty());
    }
}

// Names that QSettings writes quoted or escaped ("=", a backslash at the end, ";", umlauts, a
// line break): the file the program wrote with them is its own, and it reads them back.
TEST_F(SettingsContent, ItsOwnFileWithOddNamesIsReadBack) {
    const std::vector<std::string> names = {"a=b.zmr", "ende\\", "x;y, \"z\".zmr", "Ärger €.zmr",
                                            "zwei\nZeilen.zmr"};
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(folder.filePath(QString::fromStdString(name)).toStdString());
        ASSERT_TRUE(
            faults::WriteFileBytes(QString::fromStdString(paths.back()), faults::Hex("00000000")));
    }
    // Four entries at a time: every name is written once and read back.
    for (std::size_t first = 0; first + 4 <= paths.size(); ++first) {
        SCOPED_TRACE(names[first]);
        QFile::remove(settingsFile);
        for (std::size_t i = first + 4; i-- > first;) {
            Start({paths[i]});
            Stop();
        }
        services.messages.clear();
        Start();
        EXPECT_EQ(app->RecentFileList()->Entries(),
                  std::vector<std::string>(paths.begin() + static_cast<std::ptrdiff_t>(first),
                                           paths.begin() + static_cast<std::ptrdiff_t>(first) + 4));
        Stop();
        EXPECT_TRUE(services.messages.empty()) << services.messages[0].text;
    }
}

}  // namespace
