/*
 * Drives the Ctrl+D command in the real main window and checks the list, the document and the
 * recorded message boxes afterwards. The tests cover a Yes, an Enter on the preselected No, and a
 * Yes with no done order to delete. Answers are queued before the key is pressed, because the
 * boxes are modal and Press comes back only once they are closed.
 */
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "model/order_status.h"
#include "tests/ui_commands/order_commands_fixture.h"

using testsupport::ClickButton;
using testsupport::HasTitle;
using testsupport::ModalAnswerer;
using testsupport::PressKey;
using testsupport::PressKeyAction;
using Texts = std::vector<std::string>;

namespace ordercommands {
namespace {

const char* const kQuestion = "Sind Sie sicher, daß Sie alle erledigten Aufträge löschen wollen?";

// Orders 0 to 3; 1 and 3 are done.
void TwoOfFourDone(COrderTable& table) {
    for (std::int32_t id = 0; id < 4; ++id) {
        table.AddInternal(id, "A", "K1", 1, 5);
    }
    // The status is the first argument and the order ID the second.
    table.SetStatus(StatusDone, 1);
    table.SetStatus(StatusDone, 3);
}

std::vector<QString> ButtonTexts(QMessageBox* box) {
    std::vector<QString> texts;
    for (QAbstractButton* button : box->buttons()) {
        texts.push_back(button->text());
    }
    // Sorted so that the comparison does not depend on the order in which the box returns its
    // buttons.
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(OrderCommandsTest, YesDeletesTheDoneOrdersAndRefillsInAscendingOrder) {
    Start(WriteDocument("erledigt.zmr", TwoOfFourDone));
    ModalAnswerer answer;
    answer
        .Then(
            [](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
                EXPECT_EQ(ButtonTexts(box), (std::vector<QString>{"&Ja", "&Nein"}));
                // No is the default, so a hasty Enter deletes nothing; the next test relies on it.
                EXPECT_EQ(box->defaultButton()->text(), "&Nein");
                ClickButton(window, "Ja");
            },
            HasTitle("Sicher?"))
        .Then(PressKeyAction(Qt::Key_Return), HasTitle("Erledigt..."));
    Press(Qt::Key_D);
    EXPECT_TRUE(answer.Done());

    EXPECT_EQ(Column(0), (Texts{"0", "2"}));
    EXPECT_TRUE(Doc()->IsModified());
    // GetStatus reports -1 for the deleted order; -2, the value StatusOf starts with, would mean
    // that it wrote nothing.
    EXPECT_EQ(StatusOf(1), -1);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].text, kQuestion);
    EXPECT_EQ(services.messages[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(services.messages[0].icon, platform::MessageIcon::None);
    EXPECT_EQ(services.messages[1].text, "Alle erledigten Aufträge wurden gelöscht...");
    EXPECT_EQ(services.messages[1].icon, platform::MessageIcon::Information);
    EXPECT_EQ(services.messages[1].buttons, platform::MessageButtons::Ok);
    for (const auto& message : services.messages) {
        EXPECT_EQ(message.owner, View()->GetWindow());
    }
}

TEST_F(OrderCommandsTest, EnterInTheQuestionAnswersNoAndNothingChanges) {
    Start(WriteDocument("erledigt.zmr", TwoOfFourDone));
    // The mark on row 1 must survive the refused command, which is checked below.
    ClickRow(1);
    ModalAnswerer answer;
    answer.Then(PressKeyAction(Qt::Key_Return), HasTitle("Sicher?"))
        .Then(PressKeyAction(Qt::Key_Return), HasTitle("Abbruch..."));
    Press(Qt::Key_D);
    EXPECT_TRUE(answer.Done());

    EXPECT_EQ(Column(0), (Texts{"0", "1", "2", "3"}));
    EXPECT_EQ(StatusOf(3), StatusDone);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(List().GetSelectionMark(), 1);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1].text, "Der Vorgang wurde abgebrochen...");
    EXPECT_EQ(services.messages[1].icon, platform::MessageIcon::Error);
    EXPECT_EQ(services.messages[1].buttons, platform::MessageButtons::Ok);
}

TEST_F(OrderCommandsTest, YesWithoutDoneOrdersStillMarksModifiedAndReports) {
    const std::string none = WriteDocument("offen.zmr", [](COrderTable& table) {
        table.AddInternal(0, "A", "K1", 1, 5);
        table.AddInternal(2, "B", "K1", 1, 5);
    });
    // The empty path starts without a file, so both an empty table and one holding only open
    // orders are tried.
    for (const std::string& path : {std::string(), none}) {
        Start(path);
        services.messages.clear();
        const Texts before = Column(0);
        RefillByDeletingDone();
        EXPECT_TRUE(Doc()->IsModified()) << path;
        EXPECT_EQ(Column(0), before);
        ASSERT_EQ(services.messages.size(), 2u);
        EXPECT_EQ(services.messages[1].caption, "Erledigt...");
        // Ends this round before the next Start; googletest calls TearDown again after the test
        // body, so it must bear repeated calls.
        TearDown();
    }
}

}  // namespace
}  // namespace ordercommands
