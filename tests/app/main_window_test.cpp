/*
 * Drives the main window through its own actions, keys and menus and checks what the user would
 * then see: caption, list rows, bars, messages and saved files. The fixture installs recording
 * services, so questions and file names are answered by values a test sets beforehand, and the
 * messages are kept for inspection. Orders reach the window as files that a separate document
 * writes, mostly before Start brings up the application and its frame. Stored settings are emptied
 * before each test, and a restart inside one test shows what they carry over.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/main_frm.h"
#include "app/resources/app_icon.h"
#include "app/zelmora_app.h"
#include "document/zelmora_doc.h"
#include "platform/core/command_ids.h"
#include "platform/core/services.h"
#include "platform/qt/menu.h"
#include "platform/qt/session_end.h"
#include "tests/support/app_test.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"
#include "ui/command_ids.h"
#include "ui/list_rows.h"
#include "ui/zelmora_view.h"

using namespace platform;

namespace {

// Closes every modal window that comes up while it lives and notes its class, for commands
// whose dialogs are not what a test looks at.
class ModalCloser {
  public:
    // A modal dialog holds up the code that opened it while running its own event loop. The timer
    // still fires in that loop, so polling every 10 ms can close a dialog that the blocked test
    // could not reach.
    ModalCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The class name is noted before the close, because a dialog may be set to delete
                // itself when closed.
                seen.push_back(modal->metaObject()->className());
                modal->close();
            }
        });
        timer.start(10);
    }
    std::vector<std::string> seen;

  private:
    // Declared after seen, so it is destroyed first and its callback cannot run on a vector that
    // is already gone.
    QTimer timer;
};

// Input for WriteOrders. The title is only pointed to, so it must outlive the call; the tests pass
// string literals.
struct Order {
    std::int32_t id;
    const char* title;
};

class MainWindowTest : public testsupport::AppTest {
  protected:
    // Without this, recent files stored by one test would show up in the next one's menu. Start is
    // left to each test, since some must write files or settings first.
    void SetUp() override { testsupport::AppSettings()->clear(); }

    // Saves through a document of its own, so it works without a window and before Start. Orders
    // are added in the sequence given, which lets a test write them unsorted. A failed save is
    // reported as a test failure, but the path is still returned, because an ASSERT cannot be used
    // in a function with a return value.
    std::string WriteOrders(const char* name, std::vector<Order> orders) {
        CZelmoraDoc source;
        for (const Order& order : orders) {
            source.m_orderTable.AddInternal(order.id, order.title, "K1", 2, 5);
        }
        const std::string path = folder.filePath(name).toStdString();
        EXPECT_TRUE(source.OnSaveDocument(path));
        return path;
    }

    // Finds a command's action by its object name, "command_" and the decimal id. The result is
    // null if the window has no such action, which the recent files test uses to show that there
    // is no fifth entry; an id passed by mistake would therefore be a null pointer at the caller.
    QAction* Action(unsigned id) const {
        return frame->findChild<QAction*>(QStringLiteral("command_%1").arg(id));
    }

    // Reads the order numbers from top to bottom as the list shows them, so a comparison checks
    // both which rows exist and how they are sorted.
    std::vector<std::string> FirstCells() const {
        std::vector<std::string> cells;
        for (int row = 0; row < List().GetItemCount(); ++row) {
            cells.push_back(List().GetItemText(row, 0));
        }
        return cells;
    }

    std::string Caption() const { return frame->windowTitle().toStdString(); }

    // Must stand before installed, which refers to it: members are built in this order and
    // destroyed in reverse, so the services outlast their installation.
    RecordingServices services;
    ScopedServices installed{services};
    QTemporaryDir folder;
};

// Each menu as its title and item texts, "-" for a separator.
std::vector<std::vector<std::string>> MenuTexts(QMenuBar* bar) {
    std::vector<std::vector<std::string>> menus;
    for (QAction* top : bar->actions()) {
        std::vector<std::string> texts{top->text().toStdString()};
        // The item texts come from CMenu, whose ItemText includes the shortcut after a tab. A menu
        // of another class fails the expectation and contributes its title alone.
        const auto* menu = qobject_cast<platform::CMenu*>(top->menu());
        EXPECT_NE(menu, nullptr);
        for (QAction* item : top->menu()->actions()) {
            if (item->isVisible() && menu != nullptr) {
                texts.push_back(item->isSeparator() ? "-" : menu->ItemText(item).toStdString());
            }
        }
        menus.push_back(texts);
    }
    return menus;
}

TEST_F(MainWindowTest, StartsEmptyAndUntitledWithTheMenusBarsAndPanes) {
    Start();
    EXPECT_EQ(Caption(), "Unbenannt - Zelmora");
    ASSERT_EQ(List().GetColumnCount(), list_rows::kColumnCount);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(List().model()->headerData(list_rows::kCostCentreColumn, Qt::Horizontal).toString(),
              list_rows::kColumns[list_rows::kCostCentreColumn].heading);

    // Compared as a whole, so a moved item, a missing separator or a changed mnemonic fails the
    // test. "Letzte Datei" stands in the recent files' place while there are none, which is why
    // its action is expected to be disabled below.
    const std::vector<std::vector<std::string>> menus = {
        {"&Datei", "&Neu\tStrg+N", "Ö&ffnen...\tStrg+O", "S&peichern\tStrg+S",
         "Speichern &unter...", "-", "Letzte Datei", "-", "&Beenden"},
        {"&Bearbeiten", "&Neuen Auftrag anlegen...\tStrg+A", "&Status ändern...\tStrg+M",
         "&Erledigte Aufträge löschen...\tStrg+D", "-", "&Auftrag anzeigen...\tStrg+U"},
        {"&Ansicht", "&Symbolleiste", "S&tatusleiste"},
        {"&?", "Inf&o über Zelmora..."},
    };
    EXPECT_EQ(MenuTexts(frame->menuBar()), menus);
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE1)->isEnabled());
    EXPECT_TRUE(Action(ID_ORDER_STATUS)->isEnabled());
    EXPECT_TRUE(Action(ID_VIEW_TOOLBAR)->isChecked());
    EXPECT_TRUE(Action(ID_VIEW_STATUS_BAR)->isChecked());

    QToolBar* toolbar = frame->ToolBar().Widget();
    EXPECT_EQ(frame->toolBarArea(toolbar), Qt::TopToolBarArea);
    EXPECT_EQ(toolbar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_EQ(toolbar->iconSize(), QSize(16, 15));
    std::vector<std::string> buttons;
    for (QAction* action : toolbar->actions()) {
        buttons.push_back(action->isSeparator() ? "-" : action->toolTip().toStdString());
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"Neu", "Öffnen", "Speichern", "-", "Neuer Auftrag",
                                                 "Status ändern", "Löschen"}));

    CStatusBar& status = frame->StatusBar();
    // An ASSERT, so that the panes are not read by index if there are fewer than four.
    ASSERT_EQ(status.GetCount(), 4);
    EXPECT_EQ(status.GetPaneText(0), "Bereit");
    EXPECT_EQ(status.GetItemID(1), ID_INDICATOR_CAPS);
    EXPECT_EQ(status.GetItemID(3), ID_INDICATOR_SCRL);
    EXPECT_EQ(status.GetPaneText(2), "") << "no lock-key lights without a display";
}

// The window icon is drawn when asked for, at the size asked for, and is the program's icon.
TEST_F(MainWindowTest, WindowIconOffersEveryDrawnSize) {
    Start();
    const QIcon icon = frame->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_EQ(sizes,
              (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    // The smallest, a middle and the largest size stand for the rest. Both images are brought to
    // one format first, because QImage counts images of different formats as unequal.
    for (const int side : {16, 32, 256}) {
        const QImage shown = icon.pixmap(QSize(side, side)).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                  app::DrawAppIcon(side).convertToFormat(QImage::Format_ARGB32))
            << side;
    }
    // Between drawn sizes the next larger one is scaled down, never a small one up.
    EXPECT_EQ(icon.pixmap(QSize(24, 24)).size(), QSize(24, 24));
    EXPECT_FALSE(icon.pixmap(QSize(16, 16), QIcon::Disabled).isNull());
}

TEST_F(MainWindowTest, StartsWithAFileShowingItsOrdersInAscendingOrder) {
    // Written as 5, 1, 3 and expected as 1, 3, 5, so the rows cannot be right merely by keeping
    // the file's order. The title "eins" in row 0 shows that the other cells move with their
    // number.
    const std::string path = WriteOrders("auftraege.zmr", {{5, "fünf"}, {1, "eins"}, {3, "drei"}});
    Start({path});
    EXPECT_EQ(Caption(), "auftraege.zmr - Zelmora");
    EXPECT_EQ(FirstCells(), (std::vector<std::string>{"1", "3", "5"}));
    EXPECT_EQ(List().GetItemText(0, 1), "eins");
    // Nothing is selected until the user selects; the first arrow key takes the top row.
    EXPECT_EQ(List().GetSelectionMark(), -1);
    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_EQ(List().GetSelectionMark(), 0);
    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_EQ(List().GetSelectionMark(), 1);
    // A file named on the command line enters the recent list just like one opened from the menu.
    EXPECT_TRUE(Action(ID_FILE_MRU_FILE1)->isEnabled());
    EXPECT_EQ(Action(ID_FILE_MRU_FILE1)->text().left(3), "&1 ");
}

TEST_F(MainWindowTest, AFileThatCannotBeOpenedAtStartIsReportedAndEndsTheProgram) {
    // Builds the application by hand instead of calling Start, because the false result of
    // InitInstance is itself what is checked. The command line has to be set before that call.
    app = std::make_unique<CZelmoraApp>();
    app->SetCommandLine({folder.filePath("fehlt.zmr").toStdString()});
    EXPECT_FALSE(app->InitInstance());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].text.find("„fehlt.zmr“ konnte nicht geöffnet werden"),
              std::string::npos);
    EXPECT_EQ(app->GetMainWnd(), nullptr);
}

struct Accelerator {
    int key;
    Qt::KeyboardModifiers modifiers;
    unsigned command;
};

// Keys that lead to a handled command. Strg+P belongs here although the menus expected above have
// no item for printing, so this table is what covers it.
const Accelerator kAccelerators[] = {
    {Qt::Key_N, Qt::ControlModifier, ID_FILE_NEW},
    {Qt::Key_O, Qt::ControlModifier, ID_FILE_OPEN},
    {Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE},
    {Qt::Key_P, Qt::ControlModifier, ID_FILE_PRINT},
    {Qt::Key_A, Qt::ControlModifier, ID_ORDER_NEW},
    {Qt::Key_M, Qt::ControlModifier, ID_ORDER_STATUS},
    {Qt::Key_D, Qt::ControlModifier, ID_ORDER_DELETE_DONE},
    {Qt::Key_U, Qt::ControlModifier, ID_ORDER_SHOW},
};

// Keys that still trigger their action although no handler takes the command. Copy, cut, paste and
// undo each have two keys, and both must behave alike.
const Accelerator kDeadKeys[] = {
    {Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY},
    {Qt::Key_Insert, Qt::ControlModifier, ID_EDIT_COPY},
    {Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT},
    {Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
    {Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE},
    {Qt::Key_Insert, Qt::ShiftModifier, ID_EDIT_PASTE},
    {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
    {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
    {Qt::Key_F6, Qt::NoModifier, ID_NEXT_PANE},
    {Qt::Key_F6, Qt::ShiftModifier, ID_PREV_PANE},
};

TEST_F(MainWindowTest, EveryAcceleratorReachesItsCommand) {
    Start();
    // Has to live through the whole loop: several of these commands open a dialog, and keyClick
    // returns only after it is closed.
    ModalCloser closer;
    for (const Accelerator& accel : kAccelerators) {
        // A closed dialog gives the activation back to the window, as a window manager does.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        // A new spy for each key starts counting at 0. Exactly one signal is wanted: if two
        // actions shared a shortcut, Qt would find it ambiguous and trigger neither.
        QSignalSpy sent(Action(accel.command), &QAction::triggered);
        QTest::keyClick(frame, static_cast<Qt::Key>(accel.key), accel.modifiers);
        EXPECT_EQ(sent.count(), 1) << accel.command;
    }
    // Open and Save of an untitled document asked for a name; printing showed its dialog (on
    // Windows the system's own, which is no Qt widget for the closer to see).
    EXPECT_EQ(services.fileDialogs.size(), 2u);
#ifndef Q_OS_WIN
    EXPECT_NE(std::find(closer.seen.begin(), closer.seen.end(), "QPrintDialog"), closer.seen.end());
#endif
}

TEST_F(MainWindowTest, EditAndPaneKeysChangeNothingAlsoInTheList) {
    const std::string path = WriteOrders("a.zmr", {{0, "null"}, {1, "eins"}});
    Start({path});
    // Selects a row first, so that copy and cut would have something to act on. The click goes to
    // the viewport, since visualRect gives viewport coordinates and item views take their mouse
    // events there.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier,
                      List().visualRect(List().model()->index(1, 1)).center());
    ASSERT_EQ(List().GetSelectionMark(), 1);
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    // The list is tried as well as the frame because Qt's item views have a copy key of their own,
    // which would overwrite the "vorher" on the clipboard if it got through.
    for (QWidget* target : {static_cast<QWidget*>(frame), static_cast<QWidget*>(&List())}) {
        target->setFocus();
        for (const Accelerator& accel : kDeadKeys) {
            QSignalSpy sent(Action(accel.command), &QAction::triggered);
            QTest::keyClick(target, static_cast<Qt::Key>(accel.key), accel.modifiers);
            EXPECT_EQ(sent.count(), 1) << accel.command;
            EXPECT_FALSE(frame->SendCommand(accel.command)) << "nobody handles it";
        }
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("vorher"));
    EXPECT_EQ(FirstCells(), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(List().GetItemText(1, 1), "eins");
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Caption(), "a.zmr - Zelmora");
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(frame->ToolBar().Widget()->isHidden());
}

TEST_F(MainWindowTest, BarTogglesHideAndShowTheirBarWithACheckMark) {
    Start();
    const std::pair<unsigned, QWidget*> toggles[] = {
        {ID_VIEW_TOOLBAR, frame->ToolBar().Widget()},
        {ID_VIEW_STATUS_BAR, frame->StatusBar().Widget()},
    };
    for (const auto& [command, bar] : toggles) {
        Action(command)->trigger();
        // isHidden looks at the bar's own state, while isVisible below also needs the window
        // around it to be shown. The first trigger hides the bar and the second brings it back, so
        // each toggle ends as it began.
        EXPECT_TRUE(bar->isHidden()) << command;
        EXPECT_FALSE(Action(command)->isChecked());
        Action(command)->trigger();
        EXPECT_TRUE(bar->isVisible()) << command;
        EXPECT_TRUE(Action(command)->isChecked());
    }
}

TEST_F(MainWindowTest, NewAfterOpenLeavesFiveColumnsAtTheirInitialWidths) {
    const std::string path = WriteOrders("a.zmr", {{2, "zwei"}});
    Start({path});
    // Two widths are changed by hand so that the check can tell restored columns from untouched
    // ones. The column count is checked too, since adding the columns a second time would raise
    // it.
    List().header()->resizeSection(1, 42);
    List().header()->resizeSection(4, 420);
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Caption(), "Unbenannt - Zelmora");
    EXPECT_EQ(List().GetItemCount(), 0);
    ASSERT_EQ(List().GetColumnCount(), list_rows::kColumnCount);
    for (const list_rows::ColumnLayout& column : list_rows::kColumns) {
        EXPECT_EQ(List().GetColumnWidth(column.column), column.width) << column.heading;
    }
}

// An answer to the save question, and whether the command that asked then carries on. If not,
// caption, rows and modified flag must all stay as they were.
struct PromptCase {
    int answer;
    bool goesOn;
};

TEST_F(MainWindowTest, ModifiedDocumentAsksToSaveBeforeNew) {
    const std::string path = WriteOrders("auftraege.zmr", {{1, "eins"}});
    Start({path});
    for (const PromptCase c : {PromptCase{IDCANCEL, false}, PromptCase{IDYES, true}}) {
        app->OpenDocumentFile(path);
        // Goes straight into the table without telling the view. That is why the list is still
        // expected to show 1 row after Cancel, although the document now holds two orders.
        Doc()->m_orderTable.AddInternal(9, "neu", "K", 1, 1);
        Doc()->SetModifiedFlag(true);
        // Cleared only after the document is open and changed, so that the one message counted
        // below is the question asked by the New command. The answer must be set before the key,
        // because the question is answered while keyClick runs.
        services.messages.clear();
        services.SetNextAnswer(c.answer);
        QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text, "Änderungen in auftraege.zmr speichern?");
        EXPECT_EQ(services.messages[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(Caption(), c.goesOn ? "Unbenannt - Zelmora" : "auftraege.zmr - Zelmora");
        EXPECT_EQ(Doc()->IsModified(), !c.goesOn);
        EXPECT_EQ(List().GetItemCount(), c.goesOn ? 0 : 1);
    }
    // Yes saved the added order into the file before the new document came.
    app->OpenDocumentFile(path);
    EXPECT_EQ(FirstCells(), (std::vector<std::string>{"1", "9"}));
}

TEST_F(MainWindowTest, CloseBoxAsksToSaveAndCancelKeepsTheWindow) {
    Start();
    Doc()->SetModifiedFlag(true);
    services.SetNextAnswer(IDCANCEL);
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(services.messages.size(), 1u);
    // The second attempt goes through the exit command instead of the close box and answers No, so
    // both ways of leaving are covered and the unsaved change does not hold the window open.
    services.SetNextAnswer(IDNO);
    Action(ID_APP_EXIT)->trigger();
    EXPECT_FALSE(frame->isVisible());
}

// Logging out or shutting down: a modified document gets the save question; Abbrechen keeps
// the session (the desktop's log-out is cancelled) and the changes, Nein lets it end, Ja saves
// first. An unmodified document asks nothing.
TEST_F(MainWindowTest, EndOfTheDesktopSessionAsksToSaveAModifiedDocument) {
    Start();
    EXPECT_TRUE(frame->OnQueryEndSession());
    EXPECT_TRUE(services.messages.empty());

    Doc()->m_orderTable.AddInternal(3, "drei", "K1", 1, 5);
    Doc()->SetModifiedFlag(true);
    services.SetNextAnswer(IDCANCEL);
    EXPECT_FALSE(frame->OnQueryEndSession());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Änderungen in Unbenannt speichern?");
    EXPECT_EQ(services.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(frame->isVisible());

    // No lets the session end but leaves the document modified; the next query therefore asks
    // again and can be answered with Yes.
    services.SetNextAnswer(IDNO);
    EXPECT_TRUE(frame->OnQueryEndSession());

    const std::string path = folder.filePath("sitzung.zmr").toStdString();
    services.SetNextAnswer(IDYES);
    // The document is still untitled, so Yes also needs a file name, which must be ready before
    // the query.
    services.SetNextFileName(path);
    EXPECT_TRUE(frame->OnQueryEndSession());
    EXPECT_FALSE(Doc()->IsModified());
    // Reads the file back with a second document. Number 3 being taken there proves that the order
    // was really written, not just that the modified flag was cleared.
    CZelmoraDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    EXPECT_FALSE(saved.m_orderTable.IsFree(3));
}

// Stands in for the desktop's session manager.
struct SessionManagerStandIn {
    bool mayAsk = true;
    int askedForLeave = 0;
    int released = 0;
    int cancelled = 0;
    bool allowsInteraction() {
        ++askedForLeave;
        return mayAsk;
    }
    void release() { ++released; }
    void cancel() { ++cancelled; }
};

// What the session manager hears: the end of the session is cancelled exactly when the user
// cancels the save question; the manager's leave to ask is sought only for a modified
// document, and without it nothing is asked and the changes stay unsaved in the window.
TEST_F(MainWindowTest, SessionManagerLearnsWhetherTheSessionMayEnd) {
    // One row gives the document's state, the manager's leave and the user's answer, followed by
    // the calls expected. For "Abbrechen" that is 1 request for leave, 0 releases and 1
    // cancellation; for "Nein" it is 1, 1 and 0.
    struct Case {
        const char* name;
        bool modified;
        bool mayAsk;
        int answer;  // 0: no question expected
        int askedForLeave, released, cancelled;
    };
    const Case cases[] = {
        {"unmodified", false, true, 0, 0, 0, 0},
        {"no leave to ask", true, false, 0, 1, 0, 0},
        {"Abbrechen", true, true, IDCANCEL, 1, 0, 1},
        {"Nein", true, true, IDNO, 1, 1, 0},
    };
    Start();
    for (const Case& c : cases) {
        Doc()->SetModifiedFlag(c.modified);
        services.messages.clear();
        if (c.answer != 0) {
            services.SetNextAnswer(c.answer);
        }
        // A new manager for each case, so the counts start at 0 and do not add up over the table.
        SessionManagerStandIn manager;
        manager.mayAsk = c.mayAsk;
        platform::OnSessionEnd(*app, manager);
        EXPECT_EQ(services.messages.size(), c.answer != 0 ? 1u : 0u) << c.name;
        EXPECT_EQ(manager.askedForLeave, c.askedForLeave) << c.name;
        EXPECT_EQ(manager.released, c.released) << c.name;
        EXPECT_EQ(manager.cancelled, c.cancelled) << c.name;
        // Holds for "Nein" as well: the answer lets the session end without marking the changes as
        // saved.
        EXPECT_EQ(Doc()->IsModified(), c.modified) << c.name;
    }
}

TEST_F(MainWindowTest, FailedOpenReportsAndLeavesAnUntitledEmptyDocument) {
    const std::string path = WriteOrders("kaputt.zmr", {{1, "eins"}, {2, "zwei"}});
    Start({path});
    // Makes the open command ask about saving first. Hence two messages are expected below: the
    // question at index 0 and the error at index 1.
    Doc()->SetModifiedFlag(true);
    // Two records promised, the second cut off in its title.
    {
        // The file is replaced while the window has it open, so its recent entry still leads to
        // it. The enclosing block closes the file, which puts the bytes on disk before the entry
        // is triggered.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QByteArray::fromHex("02000000"
                                "01000000 04 65696e73 02 4b31 02000000 05000000"
                                "00000000 00 00000000"
                                "02000000 04 7a77"));
    }
    services.SetNextAnswer(IDNO);
    Action(ID_FILE_MRU_FILE1)->trigger();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_NE(services.messages[1].text.find("„kaputt.zmr“ konnte nicht geöffnet werden"),
              std::string::npos);
    EXPECT_EQ(services.messages[1].icon, MessageIcon::Error);
    EXPECT_EQ(Caption(), "Unbenannt - Zelmora");
    EXPECT_EQ(Doc()->GetPathName(), "");
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(List().GetItemCount(), 0);
    // The file that failed to open also leaves the recent list. It was the only entry, so the menu
    // goes back to its disabled placeholder.
    EXPECT_TRUE(app->RecentFileList()->Entries().empty());
    EXPECT_EQ(Action(ID_FILE_MRU_FILE1)->text(), "Letzte Datei");
    EXPECT_FALSE(Action(ID_FILE_MRU_FILE1)->isEnabled());
}

TEST_F(MainWindowTest, RecentFilesKeepAtMostFourAcrossARestart) {
    Start();
    std::vector<std::string> paths;
    for (const char* name : {"a.zmr", "b.zmr", "c.zmr", "d.zmr"}) {
        paths.push_back(WriteOrders(name, {{1, name}}));
        app->OpenDocumentFile(paths.back());
    }
    // Save As puts the new name first as well.
    const std::string saved = folder.filePath("e.zmr").toStdString();
    services.SetNextFileName(saved);
    Action(ID_FILE_SAVE_AS)->trigger();
    EXPECT_EQ(Caption(), "e.zmr - Zelmora");
    // Opening a, b, c and d gives d, c, b, a. Saving as e puts e in front and pushes out a, the
    // oldest, which leaves e, d, c, b.
    const std::vector<std::string> expected = {saved, paths[3], paths[2], paths[1]};
    EXPECT_EQ(app->RecentFileList()->Entries(), expected);

    // Stop and Start replace the application but do not run SetUp, so the settings survive and the
    // list has to come back from them.
    Stop();
    Start();
    EXPECT_EQ(app->RecentFileList()->Entries(), expected);
    EXPECT_EQ(Action(ID_FILE_MRU_FILE1 + 3)->text().left(3), "&4 ");
    EXPECT_TRUE(Action(ID_FILE_MRU_FILE1 + 3)->isVisible());
    EXPECT_EQ(Action(ID_FILE_MRU_FILE1 + 4), nullptr);
    // The fourth entry is b. Opening it must also move it to the front of the list.
    Action(ID_FILE_MRU_FILE1 + 3)->trigger();
    EXPECT_EQ(Caption(), "b.zmr - Zelmora");
    EXPECT_EQ(app->RecentFileList()->Entries().front(), paths[1]);
}

// However long a recent file's name, the "Datei" menu stays inside the screen, and the entry
// still shows the start of the name and its extension.
TEST_F(MainWindowTest, AVeryLongRecentFileNameKeepsTheFileMenuInsideTheScreen) {
    const QString name = QString(250, QLatin1Char('n')) + ".zmr";
    // Written before Start, because the list is read from the settings when the application
    // starts. The name has 254 characters, and the entry is listed although the test creates no
    // such file.
    testsupport::AppSettings()->setValue("Recent File List/File1", "/daten/" + name);
    Start();
    const QString text = Action(ID_FILE_MRU_FILE1)->text();
    EXPECT_TRUE(text.startsWith("&1 nnn")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(".zmr")) << text.toStdString();
    QMenu* file = frame->menuBar()->actions().constFirst()->menu();
    // The size hint gives the width the menu would take, without having to open it.
    EXPECT_LE(file->sizeHint().width(), frame->screen()->availableGeometry().width());
}

TEST_F(MainWindowTest, PromptsAndTooltipsComeFromTheStringTable) {
    Start();
    QAction* newOrder = Action(ID_ORDER_NEW);
    EXPECT_EQ(newOrder->toolTip(), "Neuer Auftrag");
    // Sends the status tip that pointing at the action would send. The empty tip sent afterwards
    // stands for the pointer leaving and must bring back "Bereit".
    newOrder->showStatusText(frame);
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "Erstellt einen neuen Auftrag.");
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(frame, &leave);
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "Bereit");
}

TEST_F(MainWindowTest, AboutBoxIsModalOverTheWindowAndClosesWithEscape) {
    Start();
    QString title;
    bool modal = false;
    QWidget* parent = nullptr;
    {
        // Must be in place before the trigger, which returns only once the dialog is closed. What
        // the test wants to know is copied into locals from inside the callback, because the
        // dialog may no longer exist afterwards; Escape comes last for the same reason.
        testsupport::ModalAnswerer answer;
        answer.Then([&](QWidget* dialog) {
            title = dialog->windowTitle();
            modal = dialog->isModal();
            parent = dialog->parentWidget();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Action(ID_APP_ABOUT)->trigger();
        EXPECT_TRUE(answer.Done());
    }
    EXPECT_EQ(title, "Info über Zelmora");
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, frame);
    EXPECT_FALSE(Doc()->IsModified());
}

}  // namespace
