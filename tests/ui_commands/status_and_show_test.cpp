/*
 * Changes the status of orders and shows their details through the real list, by shortcut, mouse
 * and list keys. Both commands work on the marked row, and the mark stays with its order when rows
 * go in above it; without a mark they do nothing. A test marks a row, queues the expected dialog
 * in a ModalAnswerer, sends the input, then compares the list cell, the stored status, the
 * modified flag and the recorded messages. Showing details leaves the document unmodified, OK in
 * the status dialog marks it modified, and cancelling that dialog brings up one error box.
 */
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "model/order_status.h"
#include "tests/ui_commands/order_commands_fixture.h"
#include "ui/resources/dialog_templates.h"
#include "ui/status_dlg.h"

using testsupport::ClickButton;
using testsupport::HasTitle;
using testsupport::ModalAnswerer;
using testsupport::PressKey;
using testsupport::PressKeyAction;
using Texts = std::vector<std::string>;

namespace ordercommands {
namespace {

const QString kStatusTitle = QString::fromUtf8("Status ändern");
const QString kInfoTitle = "Auftrag nach ID anzeigen";

QRadioButton* Radio(QWidget* dialog, int controlId) {
    return dialog->findChild<QRadioButton*>(QStringLiteral("control%1").arg(controlId));
}

// The IDs of the checked radio buttons ("control<ID>"), by ID.
std::vector<int> CheckedRadios(QWidget* dialog) {
    std::vector<int> checked;
    for (const QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
        if (radio->isChecked()) {
            // Cuts off the seven letters of "control", so an object name control12 gives 12. The
            // prefix has to match the one used by Radio and Edit.
            checked.push_back(radio->objectName().mid(7).toInt());
        }
    }
    std::sort(checked.begin(), checked.end());
    return checked;
}

bool Shown(QWidget* dialog, int controlId) {
    QWidget* control = dialog->findChild<QWidget*>(QStringLiteral("control%1").arg(controlId));
    // isVisible is also false while the dialog itself is hidden, so this is meaningful only in a
    // step run on the open dialog.
    return control != nullptr && control->isVisible();
}

TEST_F(OrderCommandsTest, StatusChangeRewritesTheRowUnderTheMarkAfterRowsWentInAboveIt) {
    Start();
    {
        ModalAnswerer answer;
        QueueNewInternal(answer, "Erster");
        Press(Qt::Key_A);
    }
    // Marks the first order while it is row 0. The second one goes in above it and the mark has to
    // move to row 1 with its order.
    ClickRow(0);
    {
        ModalAnswerer answer;
        QueueNewInternal(answer, "Zweiter");
        Press(Qt::Key_A);
    }
    ASSERT_EQ(Column(0), (Texts{"1", "0"}));
    ASSERT_EQ(List().GetSelectionMark(), 1);

    ModalAnswerer answer;
    answer.Then(
        [](QWidget* dialog) {
            // A new order starts as assigned, so that button is the checked one.
            EXPECT_EQ(CheckedRadios(dialog), (std::vector<int>{IDC_STATUS_ASSIGNED}));
            QTest::mouseClick(Radio(dialog, IDC_STATUS_DONE), Qt::LeftButton);
            ClickButton(dialog, "OK");
        },
        HasTitle(kStatusTitle));
    Press(Qt::Key_M);
    EXPECT_TRUE(answer.Done());
    // Only the marked row 1, order 0, changes; a command that kept the old row number would have
    // hit order 1.
    EXPECT_EQ(Column(4), (Texts{"vergeben", "erledigt"}));
    EXPECT_EQ(StatusOf(0), StatusDone);
    EXPECT_EQ(StatusOf(1), StatusAssigned);
    EXPECT_EQ(Column(0), (Texts{"1", "0"})) << "a done order stays listed";
}

TEST_F(OrderCommandsTest, StatusDialogOpensOnTheOrdersStateAndOkAloneStoresItAgain) {
    // Order n is in state n.
    Start(WriteDocument("jeder-status.zmr", [](COrderTable& table) {
        for (const StatusInfo& state : kStatuses) {
            table.AddInternal(state.status, "A", "K1", 1, 5);
            // The status serves as ID as well. The loop below uses one number as row, ID, status
            // and index into kStatuses, so the codes have to run from 0 without gaps in the order
            // of that table.
            table.SetStatus(state.status, state.status);
        }
    }));
    for (int row = 0; row < kStatusCount; ++row) {
        const StatusInfo& state = kStatuses[static_cast<std::size_t>(row)];
        ClickRow(row);
        // A stale cell shows that OK writes the state text into the row again.
        List().SetItemText(row, 4, "alt");
        ModalAnswerer answer;
        // Captures by reference work because the step runs inside Press, while the loop variables
        // are alive.
        answer.Then(
            [&](QWidget* dialog) {
                EXPECT_EQ(CheckedRadios(dialog), (std::vector<int>{StatusRadioId(state.status)}))
                    << state.name;
                PressKey(dialog, Qt::Key_Return);
            },
            HasTitle(kStatusTitle));
        Press(Qt::Key_M);
        EXPECT_TRUE(answer.Done());
        EXPECT_EQ(StatusOf(row), row);
        EXPECT_EQ(List().GetItemText(row, 4), state.name);
        EXPECT_TRUE(Doc()->IsModified()) << "also when the state did not change";
    }
    EXPECT_TRUE(services.messages.empty());
}

// All three ways out of the dialog have to give the same result. The round starts from unchanged
// state each time, so one document serves them all.
TEST_F(OrderCommandsTest, CancelledStatusChangeSaysAbbruchAndKeepsTheState) {
    Start(WriteDocument("abgenommen.zmr", [](COrderTable& table) {
        table.AddInternal(0, "A", "K1", 1, 5);
        table.SetStatus(StatusAccepted, 0);
    }));
    ClickRow(0);
    const std::function<void(QWidget*)> ways[] = {
        [](QWidget* dialog) { ClickButton(dialog, "Abbrechen"); },
        [](QWidget* dialog) { PressKey(dialog, Qt::Key_Escape); },
        [](QWidget* dialog) { dialog->close(); },
    };
    for (const auto& cancel : ways) {
        // The record spans the whole test, so it is emptied to count the boxes of this round
        // alone.
        services.messages.clear();
        ModalAnswerer answer;
        answer
            .Then(
                [&](QWidget* dialog) {
                    // Picks another status first, so a cancel that stored the choice anyway would
                    // show up.
                    QTest::mouseClick(Radio(dialog, IDC_STATUS_DONE), Qt::LeftButton);
                    cancel(dialog);
                },
                HasTitle(kStatusTitle))
            .Then(PressKeyAction(Qt::Key_Return), HasTitle("Abgebrochen..."));
        Press(Qt::Key_M);
        EXPECT_TRUE(answer.Done());
        EXPECT_EQ(StatusOf(0), StatusAccepted);
        EXPECT_EQ(List().GetItemText(0, 4), "abgenommen");
        EXPECT_FALSE(Doc()->IsModified());
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text, "Abbruch!");
        EXPECT_EQ(services.messages[0].icon, platform::MessageIcon::Error);
        EXPECT_EQ(services.messages[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(services.messages[0].owner, View()->GetWindow());
    }
}

TEST_F(OrderCommandsTest, ClicksInTheListFollowTheMarkAndDoNothingWithoutOne) {
    Start(WriteDocument("zwei.zmr", [](COrderTable& table) {
        table.AddInternal(0, "Null", "K1", 1, 5);
        table.AddInternal(1, "Eins", "K1", 1, 5);
        table.SetStatus(StatusInProgress, 1);
    }));
    // A freshly filled list has no marked row, which the first block depends on.
    ASSERT_EQ(List().GetSelectionMark(), -1);
    {
        // Without a mark: no dialog, no message (a window would fail the answerer).
        ModalAnswerer none;
        QTest::mouseClick(List().viewport(), Qt::RightButton, Qt::NoModifier, BelowTheRows());
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, BelowTheRows());
        Press(Qt::Key_M);
        Press(Qt::Key_U);
    }
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(Doc()->IsModified());

    // With a mark, a click on empty space acts on the marked row, not on the point clicked.
    ClickRow(1);
    {
        ModalAnswerer answer;
        answer
            .Then(
                [](QWidget* dialog) {
                    // In progress is the state of order 1, which proves that the mark was used
                    // although the click was below the rows.
                    EXPECT_EQ(CheckedRadios(dialog), (std::vector<int>{IDC_STATUS_IN_PROGRESS}));
                    PressKey(dialog, Qt::Key_Escape);
                },
                HasTitle(kStatusTitle))
            .Then(PressKeyAction(Qt::Key_Return), HasTitle("Abgebrochen..."));
        QTest::mouseClick(List().viewport(), Qt::RightButton, Qt::NoModifier, BelowTheRows());
        EXPECT_TRUE(answer.Done());
    }
    {
        ModalAnswerer answer;
        answer.Then(
            [](QWidget* dialog) {
                EXPECT_EQ(EditText(dialog, IDC_ORDER_ID), "1");
                // Leaving the details by Escape brings no box, so one step is enough here.
                PressKey(dialog, Qt::Key_Escape);
            },
            HasTitle(kInfoTitle));
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, BelowTheRows());
        EXPECT_TRUE(answer.Done());
    }
    // A right-click on a row selects it first, as on the platform's list.
    {
        ModalAnswerer answer;
        answer.Then(
            [](QWidget* dialog) {
                // The mark was on row 1 until now. Assigned is the state of order 0, so the dialog
                // opened for the row just clicked.
                EXPECT_EQ(CheckedRadios(dialog), (std::vector<int>{IDC_STATUS_ASSIGNED}));
                QTest::mouseClick(Radio(dialog, IDC_STATUS_ACCEPTED), Qt::LeftButton);
                PressKey(dialog, Qt::Key_Return);
            },
            HasTitle(kStatusTitle));
        ClickRow(0, Qt::RightButton);
        EXPECT_TRUE(answer.Done());
    }
    EXPECT_EQ(Column(4), (Texts{"abgenommen", "in Arbeit"}));
}

// The keyboard reaches the same commands as the mouse: Enter (also on the keypad) shows the
// marked order as a double-click does, the Menu key and Shift+F10 change its state as a
// right-click does; without a mark they do nothing.
TEST_F(OrderCommandsTest, EnterMenuKeyAndShiftF10InTheListActOnTheMarkedRow) {
    Start(WriteDocument("tasten.zmr", [](COrderTable& table) {
        table.AddInternal(0, "Null", "K1", 1, 5);
        table.AddInternal(1, "Eins", "K1", 1, 5);
        table.SetStatus(StatusInProgress, 1);
    }));
    // Sends the key to the list itself, unlike Press, which sends it to the window. The list gets
    // the focus first, and a failed wait returns from this lambda only.
    const auto key = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        List().setFocus();
        QTest::keyClick(&List(), key, modifiers);
    };
    {
        // No steps are queued, so a dialog opened by one of these keys counts as a failure.
        ModalAnswerer none;
        key(Qt::Key_Return);
        key(Qt::Key_Menu);
        key(Qt::Key_F10, Qt::ShiftModifier);
    }
    EXPECT_TRUE(services.messages.empty());

    ClickRow(1);
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        ModalAnswerer answer;
        answer.Then(
            [](QWidget* dialog) {
                EXPECT_EQ(EditText(dialog, IDC_ORDER_ID), "1");
                // The details spell this state as one word, while the list cell reads "in Arbeit".
                EXPECT_EQ(EditText(dialog, IDC_STATUS_TEXT), "inArbeit");
                PressKey(dialog, Qt::Key_Escape);
            },
            HasTitle(kInfoTitle));
        // Key_Enter is the key on the keypad, and its events carry the keypad modifier as well.
        key(enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(answer.Done()) << enter;
    }
    EXPECT_FALSE(Doc()->IsModified());
    {
        ModalAnswerer answer;
        answer.Then(
            [](QWidget* dialog) {
                EXPECT_EQ(CheckedRadios(dialog), (std::vector<int>{IDC_STATUS_IN_PROGRESS}));
                QTest::mouseClick(Radio(dialog, IDC_STATUS_DONE), Qt::LeftButton);
                PressKey(dialog, Qt::Key_Return);
            },
            HasTitle(kStatusTitle));
        key(Qt::Key_Menu);
        EXPECT_TRUE(answer.Done());
    }
    EXPECT_EQ(Column(4), (Texts{"vergeben", "erledigt"}));
    EXPECT_TRUE(Doc()->IsModified());
    {
        ModalAnswerer answer;
        answer
            .Then(
                [](QWidget* dialog) {
                    // The status stored by the Menu key is read back here, before the cancel.
                    EXPECT_EQ(CheckedRadios(dialog), (std::vector<int>{IDC_STATUS_DONE}));
                    PressKey(dialog, Qt::Key_Escape);
                },
                HasTitle(kStatusTitle))
            .Then(PressKeyAction(Qt::Key_Return), HasTitle("Abgebrochen..."));
        key(Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(answer.Done());
    }
    EXPECT_EQ(StatusOf(1), StatusDone);
}

TEST_F(OrderCommandsTest, DetailsShowTheFieldsOfTheOrdersKind) {
    Start(WriteDocument("arten.zmr", [](COrderTable& table) {
        table.AddInternal(0, "Intern", "K1", 3, 42);
        table.SetStatus(StatusInProgress, 0);
        // The table takes the company before the cost, while the dialog asks for the cost first.
        table.AddExternal(1, "Extern", "K2", 2, "Firma", 1000);
        // Employee 0 counts as none: the last case below expects its field and label to be hidden.
        table.AddInternal(2, "Niemand", "K3", 1, 0);  // as a file may hold it
    }));
    struct Case {
        const char* id;
        const char* title;
        const char* status;
        bool employee;  // Bearbeiter ID shown
        bool company;   // Firmenname and Kosten shown
        // The employee ID or the cost, depending on which flag is set; not compared when neither
        // is.
        const char* shownValue;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"0", "Intern", "inArbeit", true, false, "42", [](QWidget* d) { ClickButton(d, "OK"); }},
        {"1", "Extern", "vergeben", false, true, "1000",
         [](QWidget* d) { ClickButton(d, "Abbrechen"); }},
        {"2", "Niemand", "vergeben", false, false, "",
         [](QWidget* d) { PressKey(d, Qt::Key_Escape); }},
    };
    const Texts rowsBefore = Column(4);
    EXPECT_EQ(rowsBefore[0], "in Arbeit");
    for (int row = 0; row < 3; ++row) {
        const Case& c = cases[row];
        ModalAnswerer answer;
        answer.Then(
            [&](QWidget* dialog) {
                EXPECT_EQ(EditText(dialog, IDC_ORDER_ID), c.id);
                EXPECT_EQ(EditText(dialog, IDC_TITLE), c.title);
                EXPECT_EQ(EditText(dialog, IDC_STATUS_TEXT), c.status);
                EXPECT_EQ(Shown(dialog, IDC_EMPLOYEE_ID), c.employee) << c.id;
                EXPECT_EQ(Shown(dialog, IDC_LABEL_EMPLOYEE_ID), c.employee) << c.id;
                for (const int id : {IDC_COMPANY, IDC_LABEL_COMPANY, IDC_COST, IDC_LABEL_COST}) {
                    EXPECT_EQ(Shown(dialog, id), c.company) << c.id << " control " << id;
                }
                // A hidden field's content is not checked, only that it is hidden.
                if (c.employee) {
                    EXPECT_EQ(EditText(dialog, IDC_EMPLOYEE_ID), c.shownValue);
                }
                if (c.company) {
                    EXPECT_EQ(EditText(dialog, IDC_COST), c.shownValue);
                    EXPECT_EQ(EditText(dialog, IDC_COMPANY), "Firma");
                }
                // Has to come last, as the checks above need the open dialog.
                c.close(dialog);
            },
            HasTitle(kInfoTitle));
        // No ClickRow is needed before it: the double-click marks its row too.
        DoubleClickRow(row);
        EXPECT_TRUE(answer.Done()) << c.id;
    }
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Column(4), rowsBefore);
    EXPECT_TRUE(services.messages.empty());
}

}  // namespace
}  // namespace ordercommands
