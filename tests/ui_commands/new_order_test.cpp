/*
 * Enters orders through the dialogs behind Ctrl+A and checks the new list row, the stored order,
 * the budget and the modified flag. Each test queues steps for the type dialog and the entry
 * dialog, then presses the key, which returns when the last dialog is closed. The list keeps a new
 * row on top with its text as typed, while the table stores the values; a refill by Ctrl+D
 * rebuilds the rows from the table. The cases also cover reuse of a deleted ID, refused costs,
 * wrong input, cancelling and the width of the ID column.
 */
#include <QTest>
#include <string>

#include "model/budget.h"
#include "model/order_table.h"
#include "tests/ui_commands/order_commands_fixture.h"
#include "ui/resources/dialog_templates.h"

using testsupport::ClickButton;
using testsupport::HasTitle;
using testsupport::ModalAnswerer;
using testsupport::PressKey;
using testsupport::PressKeyAction;
using testsupport::TypeText;
using Texts = std::vector<std::string>;

namespace ordercommands {
namespace {

const QString kTypeTitle = QString::fromUtf8("Auftragstyp wählen...");
const QString kInternalTitle = "Internen Auftrag eingeben...";
const QString kExternalTitle = "Externen Auftrag eingeben...";

TEST_F(OrderCommandsTest, NewOrdersGoOnTopWithTheTextsAsTypedUntilTheNextRefill) {
    Start();
    {
        ModalAnswerer answer;
        answer.Then(ChooseInternal(), HasTitle(kTypeTitle))
            .Then(
                [](QWidget* dialog) {
                    EXPECT_EQ(EditText(dialog, IDC_ORDER_ID), "0");
                    // FillInternal returns an action, which is run at once on this dialog. The
                    // proposed ID has to be read before it, since its final Enter closes the
                    // dialog.
                    FillInternal("Dach", "K1", "007", "42")(dialog);
                },
                HasTitle(kInternalTitle));
        Press(Qt::Key_A);
        EXPECT_TRUE(answer.Done());
    }
    // The row shows 007 as typed, while the table below holds the number 7; the refill at the end
    // turns the cell into 7 too.
    EXPECT_EQ(Row(0), (Texts{"0", "Dach", "K1", "007", "vergeben"}));
    EXPECT_TRUE(Doc()->IsModified());
    OrderData stored;
    Doc()->m_orderTable.GetData(0, stored);
    EXPECT_EQ(stored.effort, 7);
    EXPECT_EQ(stored.employeeId, 42);
    EXPECT_EQ(stored.company, "");

    {
        ModalAnswerer answer;
        answer.Then(ChooseExternal(), HasTitle(kTypeTitle))
            .Then(
                [](QWidget* dialog) {
                    EXPECT_EQ(EditText(dialog, IDC_ORDER_ID), "1");
                    FillExternal(" ", "K2", "2", "1000", "Firma")(dialog);
                },
                HasTitle(kExternalTitle));
        Press(Qt::Key_A);
        EXPECT_TRUE(answer.Done());
    }
    // Newest first, above the older rows; a blank title is kept as typed.
    EXPECT_EQ(Column(0), (Texts{"1", "0"}));
    EXPECT_EQ(Row(0), (Texts{"1", " ", "K2", "2", "vergeben"}));
    EXPECT_EQ(Doc()->m_orderTable.RemainingBudget(), 149000);

    // The refill also sorts: the rows come back by ascending ID, and the order entered last loses
    // its place on top.
    RefillByDeletingDone();
    EXPECT_EQ(Column(0), (Texts{"0", "1"}));
    EXPECT_EQ(Column(3), (Texts{"7", "2"}));
    EXPECT_EQ(services.messages.size(), 2u) << "only the two boxes of the refill";
}

TEST_F(OrderCommandsTest, ADeletedIdIsProposedAgainAndTheNewRowStaysOnTopUntilARefill) {
    Start(WriteDocument("luecke.zmr", [](COrderTable& table) {
        for (std::int32_t id = 0; id < 3; ++id) {
            table.AddInternal(id, "Auftrag", "K1", 1, 5);
        }
        // Status 3 goes to order 1, which makes it the one that the refill deletes.
        table.SetStatus(3, 1);
    }));
    RefillByDeletingDone();
    ASSERT_EQ(Column(0), (Texts{"0", "2"}));

    ModalAnswerer answer;
    answer.Then(ChooseInternal(), HasTitle(kTypeTitle))
        .Then(
            [](QWidget* dialog) {
                // With 0 and 2 in use the gap at 1 is proposed, not the 3 that would follow the
                // highest ID.
                EXPECT_EQ(EditText(dialog, IDC_ORDER_ID), "1");
                FillInternal("Neu", "K1", "1", "7")(dialog);
            },
            HasTitle(kInternalTitle));
    Press(Qt::Key_A);
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(Column(0), (Texts{"1", "0", "2"}));

    RefillByDeletingDone();
    EXPECT_EQ(Column(0), (Texts{"0", "1", "2"}));
    EXPECT_EQ(Column(1), (Texts{"Auftrag", "Neu", "Auftrag"}));
}

TEST_F(OrderCommandsTest, BudgetRefusalShowsOnlyTheTablesBoxAndAddsNothing) {
    Start();
    struct Attempt {
        std::string effort;
        std::string cost;
        bool added;
        std::int32_t remaining;
    };
    const std::string rateAbove = std::to_string(CBudget::kMaxDailyRate + 1);
    const std::string wholeBudget = std::to_string(CBudget::kStartingBudget);
    // The order of the attempts matters, as all three work on one document: rows goes 0, 1, 1 and
    // the budget stays whole, drops to 0 and stays 0. With an effort of 1 the cost is itself the
    // daily rate, so one above the maximum is refused; spread over 365 the whole budget passes.
    const Attempt attempts[] = {
        {"1", rateAbove, false, CBudget::kStartingBudget},  // daily rate above the highest
        {"365", wholeBudget, true, 0},                      // takes the whole budget
        {"1", "1", false, 0},                               // nothing left
    };
    std::size_t rows = 0;
    for (const Attempt& attempt : attempts) {
        services.messages.clear();
        ModalAnswerer answer;
        QueueNewExternal(answer, QString::fromStdString(attempt.effort),
                         QString::fromStdString(attempt.cost));
        // The box is queued only for a refusal: a step whose window never comes would leave Done
        // false.
        if (!attempt.added) {
            answer.Then(PressKeyAction(Qt::Key_Return), HasTitle("Fehler..."));
        }
        Press(Qt::Key_A);
        EXPECT_TRUE(answer.Done()) << attempt.cost;
        rows += attempt.added ? 1 : 0;
        EXPECT_EQ(static_cast<std::size_t>(List().GetItemCount()), rows) << attempt.cost;
        EXPECT_EQ(Doc()->m_orderTable.RemainingBudget(), attempt.remaining) << attempt.cost;
        // A refused order must not set the flag, but it does not clear the one set by the accepted
        // order either.
        EXPECT_EQ(Doc()->IsModified(), rows > 0) << attempt.cost;
        if (attempt.added) {
            EXPECT_TRUE(services.messages.empty());
        } else {
            ASSERT_EQ(services.messages.size(), 1u) << attempt.cost;
            EXPECT_EQ(services.messages[0].text, COrderTable::kBudgetMessage);
            EXPECT_EQ(services.messages[0].caption, "Fehler...");
            EXPECT_EQ(services.messages[0].icon, platform::MessageIcon::Error);
            EXPECT_EQ(services.messages[0].buttons, platform::MessageButtons::Ok);
        }
    }
    // The refused first attempt left ID 0 free for the accepted one.
    EXPECT_EQ(Column(0), (Texts{"0"}));
}

// The message boxes open while the step for the entry dialog is still running: its Enter raises a
// box, and the next queued step answers it before PressKey returns. That is why both box steps are
// queued after the dialog step although they finish first.
TEST_F(OrderCommandsTest, WrongInputIsReportedOneRuleAtATimeInsideTheDialog) {
    Start();
    ModalAnswerer answer;
    answer.Then(ChooseInternal(), HasTitle(kTypeTitle))
        .Then(
            [](QWidget* dialog) {
                // Titel and Kostenstelle both empty: only the Titel message comes.
                PressKey(dialog, Qt::Key_Return);
                EXPECT_EQ(dialog->focusWidget(), Edit(dialog, IDC_TITLE));
                TypeText(dialog, "Dach");
                PressKey(dialog, Qt::Key_Return);
                EXPECT_EQ(dialog->focusWidget(), Edit(dialog, IDC_COST_CENTRE));
                EXPECT_TRUE(dialog->isVisible());
                // The dialog stays open after a refusal, so it is left by Escape; otherwise Press
                // would not return.
                PressKey(dialog, Qt::Key_Escape);
            },
            HasTitle(kInternalTitle))
        .Then(PressKeyAction(Qt::Key_Return), HasTitle("Falsche Eingabe..."))
        .Then(PressKeyAction(Qt::Key_Return), HasTitle("Falsche Eingabe..."));
    Press(Qt::Key_A);
    EXPECT_TRUE(answer.Done());
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].text, "Der Titel wurde nicht eingegeben!");
    EXPECT_EQ(services.messages[1].text, "Die Kostenstelle wurde nicht eingegeben!");
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(OrderCommandsTest, CancellingEitherDialogChangesNothing) {
    Start(WriteDocument("eins.zmr",
                        [](COrderTable& table) { table.AddInternal(0, "Da", "K1", 1, 5); }));
    struct Case {
        const char* name;
        std::function<void(ModalAnswerer&)> queue;
    };
    const auto close = [](QWidget* window) { window->close(); };
    const Case cases[] = {
        {"Esc in the type dialog",
         [](ModalAnswerer& a) { a.Then(PressKeyAction(Qt::Key_Escape), HasTitle(kTypeTitle)); }},
        {"close box of the type dialog",
         [&](ModalAnswerer& a) { a.Then(close, HasTitle(kTypeTitle)); }},
        {"Abbrechen after typing",
         [](ModalAnswerer& a) {
             a.Then(ChooseInternal(), HasTitle(kTypeTitle))
                 .Then(
                     [](QWidget* dialog) {
                         TypeText(dialog, "Dach");
                         ClickButton(dialog, "Abbrechen");
                     },
                     HasTitle(kInternalTitle));
         }},
        {"Esc in the external dialog",
         [](ModalAnswerer& a) {
             a.Then(ChooseExternal(), HasTitle(kTypeTitle))
                 .Then(PressKeyAction(Qt::Key_Escape), HasTitle(kExternalTitle));
         }},
        {"close box of the external dialog",
         [&](ModalAnswerer& a) {
             a.Then(ChooseExternal(), HasTitle(kTypeTitle)).Then(close, HasTitle(kExternalTitle));
         }},
    };
    for (const Case& c : cases) {
        ModalAnswerer answer;
        c.queue(answer);
        Press(Qt::Key_A);
        EXPECT_TRUE(answer.Done()) << c.name;
        EXPECT_EQ(Column(0), (Texts{"0"})) << c.name;
        EXPECT_FALSE(Doc()->IsModified()) << c.name;
        EXPECT_EQ(Doc()->m_orderTable.LastIndex(), 0) << c.name;
    }
    // Cancelling here is silent, unlike a cancelled status change, which brings up a box.
    EXPECT_TRUE(services.messages.empty());
}

// A new order whose ID has more digits than any before widens the ID column to show it whole.
TEST_F(OrderCommandsTest, ANewOrderWithALongerIdWidensTheIdColumn) {
    Start(WriteDocument("voll.zmr", [](COrderTable& table) {
        // IDs 0 to 99999 are taken, so the new order gets 100000, the first with six digits
        // instead of five.
        for (std::int32_t id = 0; id < 100000; ++id) {
            table.AddInternal(id, "T", "K", 1, 9);
        }
    }));
    const int before = List().GetColumnWidth(0);
    ModalAnswerer answer;
    QueueNewInternal(answer, "Neu");
    Press(Qt::Key_A);
    EXPECT_TRUE(answer.Done());
    ASSERT_EQ(Row(0).front(), "100000");
    // Qt's views can base the size hint on the rows in view, so the new top row has to be visible
    // when it is asked for.
    List().scrollToTop();
    EXPECT_GE(List().GetColumnWidth(0), List().sizeHintForColumn(0));
    EXPECT_GT(List().GetColumnWidth(0), before);
}

}  // namespace
}  // namespace ordercommands
