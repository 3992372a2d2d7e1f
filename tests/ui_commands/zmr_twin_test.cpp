// zmr's edits against the window's: the same steps give the same file, byte for byte.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include <algorithm>

#include "platform/core/utf8_text.h"
#include "tests/support/file_bytes.h"
#include "tests/ui_commands/order_commands_fixture.h"
#include "ui/resources/dialog_templates.h"

using testsupport::ClickButton;
using testsupport::HasTitle;
using testsupport::ModalAnswerer;

namespace ordercommands {
namespace {

QByteArray Bytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

int RunZmr(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(ZMR_PATH), args);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_TRUE(process.readAllStandardError().isEmpty()) << args.join(' ').toStdString();
    return process.exitCode();
}

class ZmrTwinTest : public OrderCommandsTest {
  protected:
    // The window: the state of the order with that ID through its row, Ctrl+M and the dialog.
    void SetStatus(std::int32_t id, int radio) {
        const std::vector<std::string> ids = Column(0);
        const auto row = std::find(ids.begin(), ids.end(), std::to_string(id)) - ids.begin();
        ASSERT_LT(row, static_cast<long>(ids.size()));
        ClickRow(static_cast<int>(row));
        ModalAnswerer answer;
        answer.Then(
            [radio](QWidget* dialog) {
                QTest::mouseClick(
                    dialog->findChild<QRadioButton*>(QStringLiteral("control%1").arg(radio)),
                    Qt::LeftButton);
                ClickButton(dialog, "OK");
            },
            HasTitle(QString::fromUtf8("Status ändern")));
        Press(Qt::Key_M);
        EXPECT_TRUE(answer.Done());
    }
};

// A user's session: a file with a gap and a done order; an internal order typed into the gap
// with Aufwand "007", an external one, two states changed, the completed orders deleted, Save.
TEST_F(ZmrTwinTest, TheWindowAndZmrWriteTheSameFileForTheSameSteps) {
    const auto setup = [](COrderTable& table) {
        table.AddInternal(0, "Alt", "K0", 4, 9);
        table.SetStatus(StatusDone, 0);
        table.AddExternal(2, "Fassade", "K2", 10, "Maler", 5000);
        table.SetStatus(StatusAccepted, 2);
    };
    const std::string windowFile = WriteDocument("fenster.zmr", setup);
    const std::string zmrFile = WriteDocument("skript.zmr", setup);
    ASSERT_EQ(Bytes(windowFile), Bytes(zmrFile));

    Start(windowFile);
    {
        ModalAnswerer answer;
        QueueNewInternal(answer, QString::fromUtf8("Dächer"), "007", "42");
        Press(Qt::Key_A);
        EXPECT_TRUE(answer.Done());
    }
    {
        ModalAnswerer answer;
        QueueNewExternal(answer, "2", "1000");
        Press(Qt::Key_A);
        EXPECT_TRUE(answer.Done());
    }
    SetStatus(1, IDC_STATUS_DONE);
    SetStatus(3, IDC_STATUS_IN_PROGRESS);
    RefillByDeletingDone();
    ASSERT_TRUE(Doc()->DoFileSave());

    const QString file = QString::fromStdString(zmrFile);
    EXPECT_EQ(RunZmr({"add", file, "--intern", QString::fromUtf8("Titel=Dächer"), "Kostenstelle=K1",
                      "Aufwand=007", "Bearbeiter ID=42"}),
              0);
    EXPECT_EQ(RunZmr({"add", file, "--extern", "Titel=Extern", "Kostenstelle=K2", "Aufwand=2",
                      "Kosten=1000", "Firmenname=Firma"}),
              0);
    EXPECT_EQ(RunZmr({"status", file, "1", "erledigt"}), 0);
    EXPECT_EQ(RunZmr({"status", file, "3", "in Arbeit"}), 0);
    EXPECT_EQ(RunZmr({"delete-done", file}), 0);

    EXPECT_EQ(Bytes(zmrFile), Bytes(windowFile));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "3"}));
}

// A name that is not UTF-8 on the window's command line is refused with its reason, not opened
// (or later saved) under a name with replacement characters; as any file that cannot be opened
// at start, it ends the program.
TEST(WindowCommandLine, ANameThatIsNotUtf8IsRefused) {
    testsupport::GuiApplication();
    testsupport::AppSettings()->clear();
    platform::RecordingServices recorded;
    const platform::ScopedServices scope(recorded);
    QTemporaryDir folder;
    const std::string name = folder.filePath("neu-").toStdString() + "\xE4.zmr";
    CZelmoraApp app;
    app.SetCommandLine({name});
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(recorded.messages.size(), 1u);
    EXPECT_EQ(recorded.messages[0].text,
              std::string("Die Datei „neu-\\xE4.zmr“ konnte nicht geöffnet werden.\n") +
                  platform::kNameNotUtf8);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

}  // namespace
}  // namespace ordercommands
