/*
 * Starts the application's main window and reads it, and two entry dialogs, through Qt's
 * accessibility interfaces, the view that assistive tools get. Controls are reached as children of
 * a queried interface and checked by name, description and state. The fixture opens a fresh window
 * from cleared settings for each test. Main window tests send commands or walk its bars directly,
 * while the dialog test queues its checks in an answerer before the blocking DoModal call.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "platform/core/command_ids.h"
#include "platform/core/services.h"
#include "tests/support/app_test.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"
#include "ui/command_ids.h"
#include "ui/external_order_dlg.h"
#include "ui/internal_order_dlg.h"
#include "ui/status_dlg.h"

namespace {

std::string Text(QAccessibleInterface* face, QAccessible::Text kind) {
    return face != nullptr ? face->text(kind).toStdString() : "<none>";
}

class ScreenReaderTest : public testsupport::AppTest {
  protected:
    // The settings are emptied before the window starts, so bar visibility stored by an earlier
    // run can't leak in. The toggle test relies on both bars being shown at first.
    void SetUp() override {
        testsupport::AppSettings()->clear();
        Start();
    }

    // Declared before the scope object that refers to it, so it is constructed first and destroyed
    // last.
    platform::RecordingServices services;
    platform::ScopedServices installed{services};
};

// The two bar toggles are checkable items, on and off alike, and say which they are.
TEST_F(ScreenReaderTest, BarTogglesAreCheckableOnAndOff) {
    for (const unsigned command : {platform::ID_VIEW_TOOLBAR, platform::ID_VIEW_STATUS_BAR}) {
        // The first command hides the shown bar, so off is expected first. The second shows it
        // again and leaves the window as it was found.
        for (const bool on : {false, true}) {
            frame->SendCommand(command);
            QAccessibleInterface* item = nullptr;
            for (QAction* top : frame->menuBar()->actions()) {
                QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(top->menu());
                for (int i = 0; i < menu->childCount(); ++i) {
                    auto* action = qobject_cast<QAction*>(menu->child(i)->object());
                    // Items are matched by their action, not their text. The null check keeps a
                    // child without an action from matching a command that has none.
                    if (action != nullptr && action == frame->CommandAction(command)) {
                        item = menu->child(i);
                    }
                }
            }
            ASSERT_NE(item, nullptr) << command;
            EXPECT_TRUE(item->state().checkable) << command << ' ' << on;
            EXPECT_EQ(item->state().checked, on) << command;
        }
    }
}

// Every part of the status bar has a name; the lock-key panes, whose texts are short and
// empty while the key is off, are named by their keys and say whether the key is on.
TEST_F(ScreenReaderTest, StatusBarPartsAreNamedAndLockPanesSayTheirKey) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(frame->statusBar());
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < bar->childCount(); ++i) {
        const std::string name = Text(bar->child(i), QAccessible::Name);
        EXPECT_FALSE(name.empty()) << "child " << i;
        names.push_back(name);
    }
    const std::string keys[] = {"Feststelltaste", "Num-Taste", "Rollen-Taste"};
    for (const std::string& key : keys) {
        // Without this flag a missing pane would pass unnoticed, as the checks inside the loop
        // would never run.
        bool found = false;
        for (int i = 0; i < bar->childCount(); ++i) {
            if (Text(bar->child(i), QAccessible::Name) == key) {
                found = true;
                const std::string description = Text(bar->child(i), QAccessible::Description);
                EXPECT_NE(description.find(key), std::string::npos) << description;
                // The lock keys are not set here, so the word has to occur in the description
                // whether the key is on or off.
                EXPECT_NE(description.find("eingerastet"), std::string::npos) << description;
            }
        }
        EXPECT_TRUE(found) << key;
    }
    // The visible texts stay: the panes show their letters or nothing.
    for (QLabel* pane : frame->statusBar()->findChildren<QLabel*>()) {
        const QString shown = pane->text();
        EXPECT_TRUE(shown.isEmpty() || shown == "UF" || shown == "NUM" || shown == "RF" ||
                    shown == "Bereit")
            << shown.toStdString();
    }
}

// The ID field of the entry dialogs is disabled, so Tab passes it; the dialog's description
// reads the proposed ID out instead.
TEST_F(ScreenReaderTest, EntryDialogsSayTheProposedId) {
    CInternalOrderDlg internal;
    internal.m_strId = "17";
    CExternalOrderDlg external;
    external.m_strId = "123456";
    const std::pair<platform::CDialog*, std::string> cases[] = {{&internal, "ID: 17"},
                                                                {&external, "ID: 123456"}};
    for (const auto& [dialog, expected] : cases) {
        std::string description;
        // Starts as true, so the test fails if the answerer never runs.
        bool idEnabled = true;
        testsupport::ModalAnswerer answer;
        // C++17 lambdas can't capture a structured binding by name, hence the copy of the pointer.
        // The description is read here because the window is open only while DoModal runs.
        answer.Then([&, dialog = dialog](QWidget* window) {
            description =
                Text(QAccessible::queryAccessibleInterface(window), QAccessible::Description);
            idEnabled = dialog->GetDlgItem(1002)->isEnabled();
            testsupport::PressKey(window, Qt::Key_Escape);
        });
        dialog->DoModal();
        EXPECT_NE(description.find(expected), std::string::npos) << description;
        EXPECT_FALSE(idEnabled);
    }
}

}  // namespace
