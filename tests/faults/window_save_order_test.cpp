// The window's Save of a document that loaded whole, where neither descending ID order nor the
// planner's heuristic would replay it whole (credits near the 32-bit limit): no question, and
// every order is there when the file is opened again.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/core/command_ids.h"
#include "platform/core/services.h"
#include "tests/faults/fault_support.h"
#include "tests/support/app_test.h"
#include "tests/support/document_fixture.h"

namespace {

class WindowSaveOrder : public testsupport::AppTest {
  protected:
    WindowSaveOrder() : AppTest(Activation::None) {}

    platform::RecordingServices services;
    platform::ScopedServices installed{services};
    QTemporaryDir folder;
};

TEST_F(WindowSaveOrder, DocumentThatLoadedWholeIsSavedWithoutAQuestionAndComesBackWhole) {
    ASSERT_TRUE(folder.isValid());
    const QByteArray bytes = File({{2, "A", "K", 1, 0, -2147333647, "F"},
                                   {1, "D", "K", 1000000, 0, 2000000000, "G"},
                                   {3, "B", "K", 1, 0, -1, "F"}});
    const QString path = folder.filePath("a.zmr");
    ASSERT_TRUE(faults::WriteFileBytes(path, bytes));
    Start({path.toStdString()});
    ASSERT_TRUE(services.messages.empty());
    // A change that leaves the charges as they were read.
    Doc()->m_orderTable.SetStatus(StatusDone, 1);
    Doc()->SetModifiedFlag(true);
    frame->OnCmdMsg(platform::ID_FILE_SAVE);
    EXPECT_TRUE(services.messages.empty()) << services.messages[0].text;
    EXPECT_FALSE(Doc()->IsModified());
    Stop();

    CZelmoraDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path.toStdString()));
    EXPECT_TRUE(again.LoadRefusals().empty());
    EXPECT_EQ(Orders(again).size(), 3u);
}

}  // namespace
