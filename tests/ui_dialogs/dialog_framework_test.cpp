/*
 * Builds a CDialog from a template held in memory, shows it with real Qt widgets and checks
 * layout, data exchange, focus, keys, text filtering and undo. DoModal blocks until the dialog
 * ends, so a test first queues a callback on ModalAnswerer; the callback then works the controls
 * from inside the modal loop and has to bring the dialog to an end. Members set before DoModal
 * show up in the controls, and control values come back to the members only after OK, so members
 * are checked once DoModal has returned. Message boxes are recorded by the fixture's services.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <limits>
#include <vector>

#include "platform/core/services.h"
#include "platform/qt/dialog.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/main_window.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"

using namespace platform;
using testsupport::ModalAnswerer;

namespace {

// Control ids. They must differ from each other and from IDOK and IDCANCEL, because GetDlgItem
// finds controls by them and the clicks list mixes them all. 0 stays free: IdOf returns it for "no
// match".
constexpr int kName = 10;
constexpr int kCount = 11;
constexpr int kHidden = 12;
constexpr int kDisabled = 13;
constexpr int kRadioA = 20;
constexpr int kRadioB = 21;
constexpr int kRadioX = 22;
constexpr int kRadioY = 23;
constexpr int kNoTab = 30;
constexpr int kPlain = 31;
constexpr int kNote = 32;

// Two radio groups, a text edit with an access key on its label, a number edit, a hidden
// and a disabled control, and a button that is no tab stop.
const DialogTemplate& TestTemplate() {
    // The order of the entries matters. Tab order follows it, a label names the edit that comes
    // after it, and WS_GROUP starts a new group: kRadioX cuts the second radio group off from the
    // first, and kNoTab ends the second one.
    static const DialogTemplate dialog{
        900,
        "Prüfdialog",
        200,
        120,
        "MS Sans Serif",
        8,
        {
            {ControlKind::LText, IDC_STATIC, "&Name", 5, 7, 30, 8, 0},
            {ControlKind::Edit, kName, "", 40, 5, 100, 14, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
            {ControlKind::LText, IDC_STATIC, "Anzahl", 5, 25, 30, 8, 0},
            {ControlKind::Edit, kCount, "", 40, 23, 60, 14,
             WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP},
            {ControlKind::Edit, kDisabled, "", 40, 41, 60, 14,
             WS_BORDER | WS_TABSTOP | WS_DISABLED},
            {ControlKind::LText, kHidden, "Versteckt", 110, 43, 40, 8, WS_HIDDEN},
            {ControlKind::AutoRadioButton, kRadioA, "&Alpha", 5, 60, 50, 10, WS_GROUP | WS_TABSTOP},
            {ControlKind::AutoRadioButton, kRadioB, "&Beta", 5, 72, 50, 10, WS_TABSTOP},
            {ControlKind::AutoRadioButton, kRadioX, "&Xeno", 70, 60, 50, 10, WS_GROUP | WS_TABSTOP},
            {ControlKind::AutoRadioButton, kRadioY, "&Ypsilon", 70, 72, 50, 10, WS_TABSTOP},
            {ControlKind::PushButton, kNoTab, "Mehr", 145, 60, 50, 14, WS_GROUP},
            {ControlKind::DefPushButton, IDOK, "OK", 145, 5, 50, 14, WS_TABSTOP},
            {ControlKind::PushButton, IDCANCEL, "Abbrechen", 145, 22, 50, 14, WS_TABSTOP},
            {ControlKind::LText, kPlain, "Preis & Leistung", 5, 90, 80, 8, SS_NOPREFIX},
            {ControlKind::LText, kNote, "&Hinweis", 5, 100, 80, 8, 0},
        }};
    return dialog;
}

// The dialog under test. It adds to CDialog only the members for the exchange and a log of the
// commands it received.
class TestDlg : public CDialog {
  public:
    explicit TestDlg(QWidget* parent = nullptr) : CDialog(TestTemplate(), parent) {}

    std::string m_strName;
    std::int32_t m_nCount = 0;
    // Zero-based position of the checked button in its group, -1 for none: with kRadioB checked,
    // m_nFirst is 1.
    std::int32_t m_nFirst = -1;
    std::int32_t m_nSecond = -1;
    // Ids handed to OnCommand, oldest first, with IDOK and IDCANCEL among them.
    std::vector<int> clicks;

  protected:
    // One list serves both directions, members to controls at the start and back on OK. DDX_Radio
    // is given the first button of a group and finds the others from there.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kName, m_strName);
        DDX_Text(pDX, kCount, m_nCount);
        DDX_Radio(pDX, kRadioA, m_nFirst);
        DDX_Radio(pDX, kRadioX, m_nSecond);
    }
    // The id is logged before the base class acts on it, so a command that closes the dialog is in
    // the list too.
    bool OnCommand(int id) override {
        clicks.push_back(id);
        return CDialog::OnCommand(id);
    }
};

// Gives each test a running Qt application and a fresh recorder for message boxes.
class DialogFrameworkTest : public testing::Test {
  protected:
    void SetUp() override { testsupport::GuiApplication(); }

    // Must be declared before the ScopedServices that refers to it: members are destroyed in
    // reverse order, so the recorder outlives its installation.
    RecordingServices services;
    ScopedServices installed{services};
};

// Gives null when the id belongs to something other than a line edit. Callers use the result
// unchecked, so pass ids of edits only.
QLineEdit* Edit(CDialog& dlg, int id) {
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
}

// The reverse of GetDlgItem: tries the template's ids in turn until one leads to the widget. 0
// means that the widget is no control of the template.
int IdOf(const CDialog& dlg, const QWidget* widget) {
    for (const ControlTemplate& control : dlg.Template().controls) {
        if (dlg.GetDlgItem(control.id) == widget) {
            return control.id;
        }
    }
    return 0;
}

TEST(DialogUnitsTest, MapsWithTheFontsBaseUnits) {
    const DialogBaseUnits units{6, 13};  // the classic 8-point dialog font
    // Across, a unit is a quarter of the base width, down, an eighth of the base height, rounded
    // to the nearest pixel: 69 * 6 / 4 = 103.5 gives 104, 14 * 13 / 8 = 22.75 gives 23, and 15 *
    // 13 / 8 = 24.375 gives 24.
    EXPECT_EQ(MapDialogRect(69, 14, 134, 15, units), QRect(104, 23, 201, 24));
    EXPECT_EQ(DialogUnitsToPixelsX(271, units), 407);
    EXPECT_EQ(DialogUnitsToPixelsY(130, units), 211);
    // With this base both factors are exactly 2, so nothing is rounded.
    const DialogBaseUnits wide{8, 16};
    EXPECT_EQ(MapDialogRect(69, 14, 134, 15, wide), QRect(138, 28, 268, 30));
}

TEST_F(DialogFrameworkTest, LayoutFollowsTheDialogFont) {
    TestDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        // Measured from the font the window really has, so the expected sizes hold whichever font
        // the system puts in place of the template's.
        const DialogBaseUnits units = BaseUnitsOf(window->font());
        EXPECT_EQ(units.y, QFontMetrics(window->font()).height());
        EXPECT_EQ(window->font().pointSize(), 8);
        EXPECT_EQ(window->size(),
                  QSize(DialogUnitsToPixelsX(200, units), DialogUnitsToPixelsY(120, units)));
        EXPECT_EQ(window->minimumSize(), window->maximumSize());  // not resizable
        EXPECT_EQ(dlg.GetDlgItem(kName)->geometry(), MapDialogRect(40, 5, 100, 14, units));
        EXPECT_FALSE(window->windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
        // Without this the modal loop would go on. The value passed here is what DoModal returns.
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A round trip: members to controls, input by mouse and keyboard, and back to the members on OK.
// m_nFirst keeps its -1, and m_nSecond = 1 stands for kRadioY.
TEST_F(DialogFrameworkTest, ExchangesTextNumberAndRadioGroups) {
    TestDlg dlg;
    dlg.m_strName = "Müller";
    dlg.m_nCount = -5;
    dlg.m_nSecond = 1;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        EXPECT_EQ(Edit(dlg, kName)->text(), QString::fromUtf8("Müller"));
        // The minus sign is there although the edit takes digits only: the filter concerns typing,
        // not text set by the program.
        EXPECT_EQ(Edit(dlg, kCount)->text(), "-5");
        // -1 leaves its group unchecked; the other group is independent of it.
        EXPECT_FALSE(dlg.IsDlgButtonChecked(kRadioA));
        EXPECT_FALSE(dlg.IsDlgButtonChecked(kRadioB));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(kRadioY));
        // Qt makes radio buttons with the same parent exclude each other by default, so this click
        // would uncheck kRadioY if the groups were not kept apart.
        QTest::mouseClick(dlg.GetDlgItem(kRadioB), Qt::LeftButton);
        EXPECT_TRUE(dlg.IsDlgButtonChecked(kRadioY));
        // Emptied first, so that 42 takes the place of -5 and is not added to it.
        Edit(dlg, kCount)->clear();
        dlg.GotoDlgCtrl(kCount);
        testsupport::TypeText(window, "42");
        testsupport::PressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "Müller");
    EXPECT_EQ(dlg.m_nCount, 42);
    EXPECT_EQ(dlg.m_nFirst, 1);
    EXPECT_EQ(dlg.m_nSecond, 1);
    // Checking kRadioY from m_nSecond at the start left no entry: only what the user does counts
    // as a command.
    EXPECT_EQ(dlg.clicks, (std::vector<int>{kRadioB, IDOK}));
    EXPECT_EQ(dlg.Window(), nullptr);  // the window lives only while shown
}

TEST_F(DialogFrameworkTest, NumberThatDoesNotConvertKeepsTheDialogOpen) {
    TestDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        // Nothing at all, a trailing letter, one above the largest 32-bit value and one below the
        // smallest. Each is refused with one warning, which makes the four messages counted at the
        // end.
        for (const char* text : {"", "12a", "2147483648", "-2147483649"}) {
            dlg.SetDlgItemText(kCount, text);  // as if pasted around the filter
            // Moves the focus away, so that finding it on kCount afterwards shows that the failed
            // conversion put it there.
            dlg.GotoDlgCtrl(kName);
            testsupport::PressKey(window, Qt::Key_Return);
            EXPECT_TRUE(window->isVisible()) << text;
            EXPECT_EQ(window->focusWidget(), dlg.GetDlgItem(kCount)) << text;
        }
        // The smallest value itself is still valid: Return now closes the dialog and adds no fifth
        // message.
        dlg.SetDlgItemText(kCount, "-2147483648");
        testsupport::PressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nCount, std::numeric_limits<std::int32_t>::min());
    ASSERT_EQ(services.messages.size(), 4u);
    EXPECT_EQ(services.messages[0].icon, MessageIcon::Warning);
}

// Both ways out reach OnCommand once, as IDCANCEL. Each pass uses a new dialog, so the log holds
// that one entry.
TEST_F(DialogFrameworkTest, EscapeAndCloseBoxCancel) {
    for (const bool useCloseBox : {false, true}) {
        TestDlg dlg;
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            // Goes to the name edit, which has the focus at the start. The text would turn up in
            // m_strName if cancelling copied the controls back.
            testsupport::TypeText(window, "x");
            if (useCloseBox) {
                window->close();
            } else {
                testsupport::PressKey(window, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_strName, "");  // cancelling takes nothing back
        EXPECT_EQ(dlg.clicks, std::vector<int>{IDCANCEL});
    }
}

TEST_F(DialogFrameworkTest, StartStateFocusAndTabOrder) {
    TestDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        // Asks about the control's own state relative to the window, which tells a hidden control
        // from one whose window is not shown.
        EXPECT_FALSE(dlg.GetDlgItem(kHidden)->isVisibleTo(window));
        EXPECT_FALSE(dlg.GetDlgItem(kDisabled)->isEnabled());
        dlg.ShowDlgItem(kHidden);
        EXPECT_TRUE(dlg.GetDlgItem(kHidden)->isVisible());
        EXPECT_EQ(window->focusWidget(), dlg.GetDlgItem(kName));
        // Tab: template order, past labels, the disabled edit and the button without tab stop;
        // a radio group is one stop.
        std::vector<int> visited;
        // Five stops besides the starting one, and a sixth Tab to show that the order wraps round
        // to kName. With nothing checked, each group is entered at its first button.
        for (int i = 0; i < 6; ++i) {
            testsupport::PressKey(window, Qt::Key_Tab);
            visited.push_back(IdOf(dlg, window->focusWidget()));
        }
        EXPECT_EQ(visited, (std::vector<int>{kCount, kRadioA, kRadioX, IDOK, IDCANCEL, kName}));
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

// m_nFirst = 0 starts with Alpha checked. The keys then move the choice by arrow, by letter alone,
// and by Alt with a letter.
TEST_F(DialogFrameworkTest, ArrowKeysAndAccessKeysChooseRadioButtons) {
    TestDlg dlg;
    dlg.m_nFirst = 0;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        dlg.GotoDlgCtrl(kRadioA);
        testsupport::PressKey(window, Qt::Key_Down);
        EXPECT_TRUE(dlg.IsDlgButtonChecked(kRadioB));
        EXPECT_EQ(window->focusWidget(), dlg.GetDlgItem(kRadioB));
        EXPECT_FALSE(dlg.IsDlgButtonChecked(kRadioX));  // stays within its group
        testsupport::PressKey(window, Qt::Key_Y);       // a letter works without Alt
        EXPECT_TRUE(dlg.IsDlgButtonChecked(kRadioY));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(kRadioB));
        testsupport::PressKey(window, Qt::Key_N);  // the label's key goes to its edit
        EXPECT_EQ(window->focusWidget(), dlg.GetDlgItem(kName));
        testsupport::TypeText(window, "Abc");  // in an edit letters are text, not keys
        EXPECT_TRUE(dlg.IsDlgButtonChecked(kRadioB));
        dlg.GotoDlgCtrl(kCount);
        testsupport::PressKey(window, Qt::Key_N, Qt::AltModifier);  // with Alt from an edit
        EXPECT_EQ(window->focusWidget(), dlg.GetDlgItem(kName));
        testsupport::PressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "Abc");
    EXPECT_EQ(dlg.m_nFirst, 1);
    EXPECT_EQ(dlg.m_nSecond, 1);
    // The exact list also shows that typing "Abc" chose nothing, although A and B are the access
    // keys of two radio buttons. Setting the focus to kRadioA gave no command either.
    EXPECT_EQ(dlg.clicks, (std::vector<int>{kRadioB, kRadioY, IDOK}));
}

// What Windows-1252 cannot store is dropped from what is typed or pasted, and only that: the
// rest of a paste stays, and a tip names what went.
TEST_F(DialogFrameworkTest, EditsDropOnlyWhatTheyCannotHold) {
    TestDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        QLineEdit* name = Edit(dlg, kName);
        QLineEdit* count = Edit(dlg, kCount);
        // QLineEdit's own default limit is 32767 characters, so the dialog has to raise it.
        EXPECT_EQ(name->maxLength(), std::numeric_limits<int>::max());
        // Windows-1252 holds ä, ß, € and „; it has no Ω and no emoji.
        testsupport::TypeText(window, QString::fromUtf8("aΩä€😀ß„"));
        EXPECT_EQ(name->text(), QString::fromUtf8("aä€ß„"));
        QToolTip::hideText();

        struct Paste {
            const char* clip;
            const char* kept;     // the edit's text after the paste at its end
            const char* dropped;  // named in the tip; empty: no tip
        };
        // The rows build on each other: each starts with the text the row before it left, so they
        // cannot be reordered. In the first, both spaces around the dropped characters stay. In
        // the third, the invisible characters are named by their code and the doubled Ω only once.
        const Paste pastes[] = {
            {"Ä Ωč😀 €", "aä€ß„Ä  €", "Ω č 😀"},
            {"Ω", "aä€ß„Ä  €", "Ω"},
            {"x\u202Ey\u200BΩΩ", "aä€ß„Ä  €xy", "\\u202E \\u200B Ω"},
            {"ok", "aä€ß„Ä  €xyok", ""},
        };
        for (const Paste& p : pastes) {
            // Puts up a tip of its own before each paste. If it is still there afterwards, the
            // paste showed none; otherwise the new tip must have replaced it.
            QToolTip::showText(QPoint(0, 0), "vorher", name);
            QApplication::clipboard()->setText(QString::fromUtf8(p.clip));
            name->paste();
            EXPECT_EQ(name->text(), QString::fromUtf8(p.kept)) << p.clip;
            EXPECT_EQ(name->cursorPosition(), name->text().size()) << p.clip;
            if (*p.dropped == '\0') {
                EXPECT_EQ(QToolTip::text(), "vorher") << p.clip;
            } else {
                EXPECT_EQ(QToolTip::text(),
                          "Diese Zeichen können nicht gespeichert werden und wurden weggelassen: " +
                              QString::fromUtf8(p.dropped))
                    << p.clip;
            }
        }
        // Dropped in the middle: the cursor stays after what was pasted.
        name->setText("ab");
        // Between a and b. Only "-" of the three pasted characters stays, so the cursor goes from
        // 1 to 2; counting the dropped ones would give 4.
        name->setCursorPosition(1);
        QApplication::clipboard()->setText(QString::fromUtf8("Ω-Ω"));
        name->paste();
        EXPECT_EQ(name->text(), "a-b");
        EXPECT_EQ(name->cursorPosition(), 2);

        // A digits-only edit refuses typed non-digits, but a paste may bring anything the
        // code page holds.
        dlg.GotoDlgCtrl(kCount);
        testsupport::TypeText(window, "1a-2 3");
        EXPECT_EQ(count->text(), "123");
        QApplication::clipboard()->setText("4x");
        count->paste();
        EXPECT_EQ(count->text(), "1234x");
        // The code page rule holds for the number edit too: Ω goes, 5 stays.
        QApplication::clipboard()->setText(QString::fromUtf8("Ω5"));
        count->paste();
        EXPECT_EQ(count->text(), "1234x5");
        QToolTip::hideText();
        // Cancel rather than OK, since "1234x5" is no number and OK would keep the dialog open.
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DialogFrameworkTest, OwnersAndAccessibleNames) {
    QMainWindow frame;
    // A dialog made without a parent takes the main window as its owner.
    AfxSetMainWnd(&frame);
    TestDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        EXPECT_EQ(window->parentWidget(), &frame);
        // Taken from the label in front of the edit, without the access-key mark.
        EXPECT_EQ(dlg.GetDlgItem(kName)->accessibleName(), "Name");
        EXPECT_EQ(dlg.GetDlgItem(kCount)->accessibleName(), "Anzahl");
        // findChild gives the first label found, here the one for "&Name".
        auto* label = dlg.Window()->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->buddy(), dlg.GetDlgItem(kName));
        // Without a buddy the access-key mark is dropped; a no-prefix label keeps its "&".
        EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItem(kPlain))->text(), "Preis & Leistung");
        EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItem(kNote))->text(), "Hinweis");
        dlg.MessageBox("Text", "Titel", MessageIcon::Information);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    // The frame is a local variable, so it must not stay registered once the test is over.
    AfxSetMainWnd(nullptr);
    ASSERT_EQ(services.messages.size(), 1u);
    // The owner has to be the dialog's own window, so that the box blocks the dialog: neither no
    // owner nor the frame will do.
    EXPECT_NE(services.messages[0].owner, nullptr);
    EXPECT_NE(services.messages[0].owner, platform::WindowHandle(&frame));
}

// The answering helper itself: a window nobody answers is closed after the timeout and fails the
// test, instead of hanging it.
TEST_F(DialogFrameworkTest, AnswererClosesAnUnexpectedWindow) {
    TestDlg dlg;
    int result = 0;
    // Expects exactly one non-fatal failure with this text and counts it as a pass. The answerer
    // is created and destroyed inside the block, so whatever it reports is caught there.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalAnswerer answer(std::chrono::milliseconds(100));
            result = dlg.DoModal();
        },
        "unexpected modal window");
    EXPECT_EQ(result, IDCANCEL);

    // Here an answer is queued, but its condition asks for a message box and so never fits the
    // dialog. The answerer reports that case with another text.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalAnswerer answer(std::chrono::milliseconds(100));
            answer.Then([](QWidget*) {}, testsupport::IsMessageBox());
            result = dlg.DoModal();
        },
        "found no matching window");
    EXPECT_EQ(result, IDCANCEL);
}

}  // namespace

// Dropping a character must not cost the edit its undo history: Ctrl+Z takes back the paste
// (or the typing) that lost a character, and only that, as it would without the loss.
TEST_F(DialogFrameworkTest, DroppedCharactersKeepUndo) {
    TestDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        QLineEdit* name = Edit(dlg, kName);
        // Sends Ctrl+Z straight to the edit, as one undo step.
        const auto undo = [&] { QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier); };
        testsupport::TypeText(window, "abc");
        QApplication::clipboard()->setText(QString::fromUtf8("xΩ"));
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(name->text(), "abcx");
        undo();
        EXPECT_EQ(name->text(), "abc");
        // Redo brings back the text as it was kept, without the dropped Ω.
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(name->text(), "abcx");
        // Pasted over a selection: the selection goes, the undo brings it back.
        name->setSelection(1, 2);
        QTest::keyClick(name, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(name->text(), "axx");
        EXPECT_EQ(name->cursorPosition(), 2);
        undo();
        EXPECT_EQ(name->text(), "abcx");
        // Typed, and composed by an input method.
        name->setCursorPosition(4);
        // Nothing of this input is kept, so the text does not change, but the earlier steps must
        // still be there to undo.
        testsupport::TypeText(window, QString::fromUtf8("Ω"));
        EXPECT_EQ(name->text(), "abcx");
        EXPECT_TRUE(name->isUndoAvailable());
        QInputMethodEvent composed;
        // One commit with a character to drop and one to keep.
        composed.setCommitString(QString::fromUtf8("čä"));
        QApplication::sendEvent(name, &composed);
        EXPECT_EQ(name->text(), QString::fromUtf8("abcxä"));
        EXPECT_EQ(QToolTip::text(),
                  QString::fromUtf8("Diese Zeichen können nicht gespeichert werden und wurden "
                                    "weggelassen: č"));
        // The first undo takes back the composed ä, the second the x pasted before it. The Ω typed
        // in between left no step of its own, or a third would be needed.
        undo();
        EXPECT_EQ(name->text(), "abcx");
        undo();
        EXPECT_EQ(name->text(), "abc");

        // A digits-only edit alike.
        QLineEdit* count = Edit(dlg, kCount);
        dlg.GotoDlgCtrl(kCount);
        testsupport::TypeText(window, "12");
        QApplication::clipboard()->setText(QString::fromUtf8("Ω5"));
        // Undo must stop at "12": the paste is a step apart from the typing before it.
        QTest::keyClick(count, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(count->text(), "125");
        QTest::keyClick(count, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(count->text(), "12");
        QToolTip::hideText();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

// The other ways in: the edit's own menu ("Einfügen"), a drop, and on X11 the middle button.
TEST_F(DialogFrameworkTest, MenuDropAndMiddleButtonKeepUndoToo) {
    TestDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        QLineEdit* name = Edit(dlg, kName);
        testsupport::TypeText(window, "ab");
        QApplication::clipboard()->setText(QString::fromUtf8("xΩ"));
        // Opens the menu as the menu key would, without a mouse click that could move the cursor.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                  name->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(name, &menuKey);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // The entry is found by the shortcut after its tab character, because its label depends on
        // the language.
        const QString pasteKey =
            QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        QAction* paste = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().endsWith(QLatin1Char('\t') + pasteKey)) {
                paste = action;
            }
        }
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        menu->close();
        EXPECT_EQ(name->text(), "abx");
        QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(name->text(), "ab");

        QMimeData data;
        data.setText(QString::fromUtf8("yΩ"));
        // Near the right edge, well past the short text, so the position under the mouse is the
        // end of the text.
        const QPointF end(name->width() - 3, name->height() / 2);  // after the text
        // Enter, move and drop, in the order a real drag delivers them. The events hold only a
        // pointer to the data, which must outlive them.
        QDragEnterEvent enter(end.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(name, &enter);
        QDragMoveEvent move(end.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(name, &move);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(name, &drop);
        EXPECT_EQ(name->text(), "aby");
        EXPECT_TRUE(name->isUndoAvailable());

        // Only platforms with a separate selection clipboard paste with the middle button;
        // elsewhere this part is skipped.
        if (QApplication::clipboard()->supportsSelection()) {
            // setText also clears the undo history, so the undo below can only concern the
            // middle-button paste.
            name->setText("cd");
            QApplication::clipboard()->setText(QString::fromUtf8("zΩ"), QClipboard::Selection);
            QTest::mouseClick(name, Qt::MiddleButton, {}, end.toPoint());
            EXPECT_EQ(name->text(), "cdz");
            QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(name->text(), "cd");
        }
        QToolTip::hideText();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

// The edit takes the text of a key with Alt, Alt+Ctrl (AltGr on Windows) or Meta as typed text
// when no access key claims it: a digits-only edit must refuse a non-digit there as well, and a
// text edit drop what it cannot store without losing its undo.
TEST_F(DialogFrameworkTest, KeysWithModifiersTypeNoNonDigitAndNoUnstorableCharacter) {
    TestDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        // A key event with its text given separately, since the text of such a key cannot be
        // derived from the key and its modifiers.
        struct Key {
            Qt::Key key;
            const char* text;
            Qt::KeyboardModifiers modifiers;
        };
        // No label or button in the template claims Q. The ² is in Windows-1252, so only the digit
        // rule can refuse it, while Ω fails both rules.
        const Key keys[] = {
            {Qt::Key_Q, "q", Qt::AltModifier},
            {Qt::Key_Q, "q", Qt::AltModifier | Qt::ControlModifier},
            {Qt::Key_twosuperior, "²", Qt::AltModifier | Qt::ControlModifier},
            {Qt::Key_Q, "q", Qt::MetaModifier},
            {Qt::Key_unknown, "Ω", Qt::AltModifier | Qt::ControlModifier},
        };
        QLineEdit* count = Edit(dlg, kCount);
        QLineEdit* name = Edit(dlg, kName);
        dlg.GotoDlgCtrl(kCount);
        testsupport::TypeText(window, "12");
        dlg.GotoDlgCtrl(kName);
        testsupport::TypeText(window, "ab");
        for (const Key& key : keys) {
            // Sent directly to the number edit, although the focus is on the name edit.
            QTest::sendKeyEvent(QTest::Click, count, key.key, QString::fromUtf8(key.text),
                                key.modifiers);
            EXPECT_EQ(count->text(), "12") << key.text << " " << key.modifiers;
        }
        QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString::fromUtf8("Ω"),
                            Qt::AltModifier | Qt::ControlModifier);
        EXPECT_EQ(name->text(), "ab");
        EXPECT_TRUE(name->isUndoAvailable());
        QToolTip::hideText();
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}
