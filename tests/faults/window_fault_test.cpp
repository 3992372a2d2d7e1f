// The faults as the window meets them: a settings file that is a pipe, damaged or unreadable,
// a settings folder that cannot be written, a file with hundreds of budget refusals, and a
// save that would lose orders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>

#include "app/main_frm.h"
#include "app/zelmora_app.h"
#include "document/zelmora_doc.h"
#include "model/budget.h"
#include "platform/core/command_ids.h"
#include "platform/core/services.h"
#include "platform/qt/settings_file.h"
#include "tests/faults/fault_support.h"
#include "tests/support/app_test.h"
#include "tests/support/gui_application.h"
#include "ui/zelmora_view.h"

using namespace platform;

namespace {

const char* const kOrganisation = "Local AppWizard-Generated Applications";

class WindowFaults : public testsupport::AppTest {
  protected:
    WindowFaults() : AppTest(Activation::None) {}
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        settingsFile = SettingsFileName(kOrganisation, "Zelmora");
        QFile::remove(settingsFile);
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
    }
    void TearDown() override {
        Stop();
        QFile::remove(settingsFile);
    }

    int Rows() const { return List().GetItemCount(); }
    std::string Write(const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(faults::WriteFileBytes(path, bytes));
        return path.toStdString();
    }

    RecordingServices services;
    ScopedServices installed{services};
    QTemporaryDir folder;
    QString settingsFile;
};

// The file is where QSettings keeps the program's settings, so the recent files of existing
// users are still found.
TEST_F(WindowFaults, SettingsFileIsTheOneQSettingsUses) {
    EXPECT_EQ(settingsFile, QSettings(kOrganisation, "Zelmora").fileName());
    Start({Write("a.zmr", faults::Hex("00000000"))});
    Stop();
    QSettings settings(kOrganisation, "Zelmora");
    EXPECT_EQ(settings.value("Recent File List/File1").toString(), folder.filePath("a.zmr"));
    EXPECT_TRUE(services.messages.empty());
}

// A settings file that QSettings cannot read safely: the window still comes up (a pipe used to
// hold it up for ever, waiting for a writer), the user is told once, and the file is left as it
// was at exit.
TEST_F(WindowFaults, UnusableSettingsFileNeitherBlocksNorIsOverwritten) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
    };
    std::vector<Case> cases = {
        {"named pipe",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(settingsFile).constData(), 0600), 0); },
         "können nicht gelesen werden: keine gewöhnliche Datei."},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(settingsFile)); },
         "können nicht gelesen werden: keine gewöhnliche Datei."},
    };
    if (::geteuid() != 0) {
        cases.push_back({"unreadable",
                         [&] {
                             ASSERT_TRUE(faults::WriteFileBytes(settingsFile, "[x]\n"));
                             ASSERT_EQ(::chmod(QFile::encodeName(settingsFile).constData(), 0), 0);
                         },
                         "können nicht gelesen werden: Zugriff verweigert."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsFile);
        QDir().rmdir(settingsFile);
        services.messages.clear();
        c.make();
        Start({Write("a.zmr", faults::Hex("00000000"))});
        EXPECT_TRUE(frame->isVisible());
        Stop();
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text,
                  "Die Einstellungen in „" + settingsFile.toStdString() + "“ " + c.why +
                      " Die Liste der zuletzt geöffneten Dateien bleibt leer und wird nicht "
                      "gespeichert.");
        const QFileInfo info(settingsFile);
        EXPECT_TRUE(info.exists());
        EXPECT_FALSE(info.isFile() && info.size() > 4);
        ::chmod(QFile::encodeName(settingsFile).constData(), 0600);
    }
    QDir().rmdir(settingsFile);
}

// A damaged settings file (not in the settings format) is not overwritten either.
TEST_F(WindowFaults, DamagedSettingsFileIsKept) {
    // A section header without its closing bracket.
    const QByteArray damaged = "[Recent File List\nFile1=/alt/a.zmr\n";
    ASSERT_TRUE(faults::WriteFileBytes(settingsFile, damaged));
    Start({Write("a.zmr", faults::Hex("00000000"))});
    Stop();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].text.find("Der Inhalt ist beschädigt."), std::string::npos);
    EXPECT_EQ(faults::ReadFileBytes(settingsFile), damaged);
}

// A settings folder that cannot be made (a file stands in its place) is reported once, at
// start, not again when the program ends.
TEST_F(WindowFaults, UnwritableSettingsFolderIsReportedOnce) {
    const QString org = QFileInfo(settingsFile).absolutePath();
    ASSERT_TRUE(QDir(org).removeRecursively());
    ASSERT_TRUE(faults::WriteFileBytes(org, "kein Ordner"));
    Start({Write("a.zmr", faults::Hex("00000000"))});
    app->OnCmdMsg(ID_FILE_NEW);
    Stop();
    QFile::remove(org);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text,
              "Die Einstellungen können nicht gespeichert werden: In „" + org.toStdString() +
                  "“ lässt sich nicht schreiben. Die Liste der zuletzt geöffneten Dateien geht "
                  "beim Beenden verloren.");
    EXPECT_EQ(services.messages[0].icon, MessageIcon::Warning);
}

// A file with 201 records the budget refuses: the first refusal's box as always, then one box
// for the other 200, and the window opens.
TEST_F(WindowFaults, ManyBudgetRefusalsShowTwoBoxes) {
    QByteArray bytes = faults::Hex(
        "ca000000 f4010000 00 00 01000000 05000000 00000000 00 "
        "00000000");
    for (std::uint32_t id = 1; id <= 201; ++id) {
        QByteArray record =
            faults::Hex("00000000 00 00 01000000 00000000 " +
                        testing_bytes::Int32Hex(CBudget::kMaxDailyRate + 1) + " 0146 00000000");
        for (int k = 0; k < 4; ++k) {
            record[k] = static_cast<char>((id >> (8 * k)) & 0xFF);
        }
        bytes += record;
    }
    Start({Write("viele.zmr", bytes)});
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Doc()->LoadRefusals().size(), 201u);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].text, "Abgebrochen wegen Budgetüberschreitung...");
    EXPECT_EQ(services.messages[0].caption, "Fehler...");
    EXPECT_EQ(services.messages[1].text.rfind("Das Budget hat beim Öffnen 200 weitere Aufträge "
                                              "abgelehnt; sie wurden nicht geladen.\n"
                                              "Auftrags-IDs: 2, 3, 4, ",
                                              0),
              0u)
        << services.messages[1].text;
    EXPECT_NE(services.messages[1].text.find("… und 180 weitere"), std::string::npos);
}

// The window's Save of a document whose orders the next open could not take back whole asks
// first; the default "Nein" leaves the file as it was and the document modified.
TEST_F(WindowFaults, SaveThatWouldLoseAnOrderAsksFirst) {
    // Order 2 was paid for by a credit (order 1) that a later record replaced.
    const QByteArray bytes = faults::Hex(
        "03000000"
        "01000000 00 00 01000000 00000000 18fcffff 0146 00000000"
        "02000000 00 00 3f000000 00000000 e44b0200 0146 00000000"
        "01000000 00 00 01000000 05000000 00000000 00 00000000");
    const std::string path = Write("a.zmr", bytes);
    Start({path});
    ASSERT_EQ(Rows(), 2);
    Doc()->SetModifiedFlag(true);
    frame->OnCmdMsg(ID_FILE_SAVE);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_NE(services.messages[0].text.find("Auftrags-ID: 2\nTrotzdem speichern?"),
              std::string::npos);
    EXPECT_EQ(faults::ReadFileBytes(QString::fromStdString(path)), bytes);
    EXPECT_TRUE(Doc()->IsModified());
}

}  // namespace
