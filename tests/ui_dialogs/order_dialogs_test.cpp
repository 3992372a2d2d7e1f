/*
 * Drives the order dialogs (type, internal and external entry, status, info) as a user would, with
 * keys, clicks and pasted text, and checks window, focus, messages and resulting members.
 * DoModal() blocks until its dialog closes, so each test first queues steps on a ModalAnswerer,
 * which runs them against the open window, and looks at the result afterwards. A step therefore
 * has to end its dialog itself, by OK, Cancel, Esc or the close box. Message boxes go to the
 * installed platform services: the fixture's RecordingServices just notes them, while BoxServices
 * also shows a real QMessageBox.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/order_status.h"
#include "platform/core/services.h"
#include "platform/qt/qt_services.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"
#include "ui/external_order_dlg.h"
#include "ui/internal_order_dlg.h"
#include "ui/order_info_dlg.h"
#include "ui/order_type_dlg.h"
#include "ui/resources/dialog_templates.h"
#include "ui/status_dlg.h"

using platform::IDCANCEL;
using platform::IDOK;
using testsupport::ClickButton;
using testsupport::ModalAnswerer;
using testsupport::PressKey;
using testsupport::TypeText;

namespace {

// Message boxes as real QMessageBoxes, as the Qt services show them, so a test sees the owner,
// the icon and the buttons.
class BoxServices : public platform::RecordingServices {
  public:
    int MessageBox(const platform::MessageBoxRequest& request) override {
        // The request is recorded before exec(), which runs its own event loop, so it is already
        // in the list while the box is still open.
        messages.push_back(request);
        QMessageBox box(platform::WidgetOf(request.owner));
        box.setWindowTitle(QString::fromStdString(request.caption));
        box.setText(QString::fromStdString(request.text));
        // Only the Information icon is carried over; a request with another icon shows none. The
        // request's button set is not looked at either: the box has a single OK and the result is
        // IDOK however it was closed.
        box.setIcon(request.icon == platform::MessageIcon::Information ? QMessageBox::Information
                                                                       : QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return IDOK;
    }
};

// googletest builds a new fixture object for each TEST_F, so the message list starts empty in
// every test. Within one test it is shared, and a loop over several dialogs has to clear it
// wherever it counts messages.
class OrderDialogsTest : public testing::Test {
  protected:
    // Qt needs its application object before the first widget is built, and the test bodies build
    // dialogs straight away.
    void SetUp() override { testsupport::GuiApplication(); }

    // Declared before the guard that installs it: members are destroyed in reverse order, so the
    // guard goes first and the services are still alive while it does.
    platform::RecordingServices services;
    platform::ScopedServices installed{services};
};

// Asks the window which of its children has the focus, not the application. QWidget::focusWidget()
// answers even when the window is not the active one, which a test run cannot count on.
QWidget* Focus(QWidget* window) {
    return window->focusWidget();
}

// --- Order type ---------------------------------------------------------------------------

TEST_F(OrderDialogsTest, TypeDialogChoosesByKeyboard) {
    // keys are pressed in order in the open dialog; result is what DoModal() must return. type is
    // compared after IDOK only, so the -1 of the Esc row is a filler and says nothing about
    // m_nType after a cancel.
    struct Case {
        const char* name;
        std::vector<int> keys;
        int result;
        std::int32_t type;
    };
    const Case cases[] = {
        {"Enter at once", {Qt::Key_Return}, IDOK, 0},
        {"arrow down", {Qt::Key_Down, Qt::Key_Return}, IDOK, 1},
        {"access key E", {Qt::Key_E, Qt::Key_Return}, IDOK, 1},
        {"E then I", {Qt::Key_E, Qt::Key_I, Qt::Key_Return}, IDOK, 0},
        {"Esc", {Qt::Key_Escape}, IDCANCEL, -1},
    };
    for (const Case& c : cases) {
        COrderTypeDlg dlg;
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Auftragstyp wählen..."));
            // Checked before any key is sent: every dialog starts on the internal button, which is
            // why Enter at once gives type 0 and a single arrow down gives type 1.
            EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_RADIO_INTERNAL));
            EXPECT_FALSE(dlg.IsDlgButtonChecked(IDC_RADIO_EXTERNAL));
            for (const int key : c.keys) {
                PressKey(window, key);
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        if (c.result == IDOK) {
            EXPECT_EQ(dlg.m_nType, c.type) << c.name;
        }
    }
}

TEST_F(OrderDialogsTest, TypeDialogCloseBoxCancelsAndMouseChooses) {
    COrderTypeDlg closed;
    ModalAnswerer closer;
    // Closing the window counts as Cancel, so DoModal() still returns and does not report OK.
    closer.Then([](QWidget* window) { window->close(); });
    EXPECT_EQ(closed.DoModal(), IDCANCEL);

    COrderTypeDlg clicked;
    ModalAnswerer clicker;
    clicker.Then([&](QWidget* window) {
        QTest::mouseClick(clicked.GetDlgItem(IDC_RADIO_EXTERNAL), Qt::LeftButton);
        ClickButton(window, "OK");
    });
    EXPECT_EQ(clicked.DoModal(), IDOK);
    EXPECT_EQ(clicked.m_nType, 1);
}

// --- Entry dialogs ------------------------------------------------------------------------

TEST_F(OrderDialogsTest, EntryDialogsOpenWithTheProposedIdAndFocusInTitel) {
    CInternalOrderDlg internal;
    internal.m_strId = "17";
    CExternalOrderDlg external;
    external.m_strId = "17";
    // Both dialogs run through the same step by way of their common base class; the casts give the
    // braced list one element type.
    for (platform::CDialog* dlg :
         {static_cast<platform::CDialog*>(&internal), static_cast<platform::CDialog*>(&external)}) {
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            QWidget* id = dlg->GetDlgItem(IDC_ORDER_ID);
            EXPECT_EQ(dlg->GetDlgItemText(IDC_ORDER_ID), "17");
            // A disabled widget takes no focus in Qt, which is what keeps Tab away from the
            // proposed ID below and the user from changing it.
            EXPECT_FALSE(id->isEnabled());
            EXPECT_EQ(dlg->GetDlgItemText(IDC_TITLE), "");
            EXPECT_EQ(Focus(window), dlg->GetDlgItem(IDC_TITLE));
            // Tab never reaches the ID edit.
            for (int i = 0; i < 10; ++i) {
                PressKey(window, Qt::Key_Tab);
                EXPECT_NE(Focus(window), id);
            }
            PressKey(window, Qt::Key_Escape);
        });
        EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    }
}

// Types each text into its edit (clearing it first), then presses Enter.
void Fill(platform::CDialog& dlg, QWidget* window, const std::map<int, QString>& texts) {
    // std::map walks its keys in ascending order, so the edits are filled by control ID and not in
    // the order the caller wrote them. Every ID must belong to a QLineEdit: for anything else the
    // cast gives null and clear() is called on it.
    for (const auto& [id, text] : texts) {
        auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
        edit->clear();
        // TypeText() is given the window and not the edit, so the focus has to be moved before
        // typing or the text would land in the edit filled before.
        dlg.GotoDlgCtrl(id);
        TypeText(window, text);
    }
    // Enter acts as OK. With the recording services no box waits for an answer, so when this
    // returns the rules have run and the caller can check message and focus at once.
    PressKey(window, Qt::Key_Return);
}

// One faulty entry: texts holds only the edits that differ from a valid set, message is the one
// text expected, and focus is the control ID of the edit that must have the focus afterwards.
struct WrongInput {
    const char* name;
    std::map<int, QString> texts;
    const char* message;
    int focus;
};

TEST_F(OrderDialogsTest, InternalDialogReportsTheFirstWrongField) {
    const std::map<int, QString> good = {
        {IDC_TITLE, "Dach"}, {IDC_COST_CENTRE, "K1"}, {IDC_EFFORT, "5"}, {IDC_EMPLOYEE_ID, "42"}};
    // Each row is laid over the good texts, so the edits it leaves out stay valid. For "effort
    // 366" the title "Dach" and the cost centre "K1" pass, 366 is above 365, and the effort
    // message comes with the focus in that edit. The first row blanks the title and the cost
    // centre together and expects only the title's message.
    const WrongInput cases[] = {
        {"all empty",
         {{IDC_TITLE, ""}, {IDC_COST_CENTRE, ""}},
         "Der Titel wurde nicht eingegeben!",
         IDC_TITLE},
        {"no cost centre",
         {{IDC_COST_CENTRE, ""}},
         "Die Kostenstelle wurde nicht eingegeben!",
         IDC_COST_CENTRE},
        {"effort 0", {{IDC_EFFORT, "0"}}, "Bitte Aufwand zwischen 1 und 365 eingeben!", IDC_EFFORT},
        {"effort 366",
         {{IDC_EFFORT, "366"}},
         "Bitte Aufwand zwischen 1 und 365 eingeben!",
         IDC_EFFORT},
        {"eleven digits",
         {{IDC_EFFORT, "99999999999"}},
         "Bitte Aufwand zwischen 1 und 365 eingeben!",
         IDC_EFFORT},
        {"employee 0",
         {{IDC_EMPLOYEE_ID, "0"}},
         "Bitte BearbeiterID zwischen 1 und 9999999999 eingeben!",
         IDC_EMPLOYEE_ID},
    };
    for (const WrongInput& c : cases) {
        // The services live as long as the test, so messages of the previous row would still be
        // listed and the count of exactly one below would fail from the second row on.
        services.messages.clear();
        CInternalOrderDlg dlg;
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            // A fresh copy for each row; changing the good texts themselves would carry one row's
            // fault into the next.
            std::map<int, QString> texts = good;
            for (const auto& [id, text] : c.texts) {
                texts[id] = text;
            }
            Fill(dlg, window, texts);
            // A refused OK must leave the dialog open with the typed texts in place, so that the
            // user can correct the one wrong field.
            EXPECT_TRUE(window->isVisible()) << c.name;
            EXPECT_EQ(Focus(window), dlg.GetDlgItem(c.focus)) << c.name;
            EXPECT_EQ(dlg.GetDlgItemText(IDC_TITLE), texts[IDC_TITLE].toStdString());
            // After the refusal nothing else would end the dialog, and DoModal() below would not
            // return. Esc also makes the expected result IDCANCEL.
            PressKey(window, Qt::Key_Escape);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.name;
        // Exactly one message, however many fields are wrong. The ASSERT also stops the test
        // before messages[0] is read from an empty list.
        ASSERT_EQ(services.messages.size(), 1u) << c.name;
        EXPECT_EQ(services.messages[0].text, c.message);
        EXPECT_EQ(services.messages[0].caption, "Falsche Eingabe...");
        EXPECT_EQ(services.messages[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(services.messages[0].buttons, platform::MessageButtons::Ok);
    }
}

TEST_F(OrderDialogsTest, ExternalDialogReportsTheFirstWrongField) {
    const std::map<int, QString> good = {{IDC_TITLE, "Dach"},
                                         {IDC_COST_CENTRE, "K1"},
                                         {IDC_EFFORT, "5"},
                                         {IDC_COST, "1000"},
                                         {IDC_COMPANY, "Firma"}};
    // The "cost 150001" row has two faults, the cost above 150000 and an empty company. Only the
    // cost may be reported, since its rule comes first; the empty company shows up in the row
    // where the cost is the good 1000.
    const WrongInput cases[] = {
        {"all empty",
         {{IDC_TITLE, ""},
          {IDC_COST_CENTRE, ""},
          {IDC_EFFORT, ""},
          {IDC_COST, ""},
          {IDC_COMPANY, ""}},
         "Der Titel wurde nicht eingegeben!",
         IDC_TITLE},
        {"cost 150001",
         {{IDC_COST, "150001"}, {IDC_COMPANY, ""}},
         "Bitte Kosten zwischen 1 und 150000 eingeben!",
         IDC_COST},
        {"no company", {{IDC_COMPANY, ""}}, "Der Firmenname wurde nicht eingegeben!", IDC_COMPANY},
    };
    for (const WrongInput& c : cases) {
        services.messages.clear();
        CExternalOrderDlg dlg;
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            std::map<int, QString> texts = good;
            for (const auto& [id, text] : c.texts) {
                texts[id] = text;
            }
            Fill(dlg, window, texts);
            EXPECT_TRUE(window->isVisible()) << c.name;
            EXPECT_EQ(Focus(window), dlg.GetDlgItem(c.focus)) << c.name;
            ClickButton(window, "Abbrechen");
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.name;
        ASSERT_EQ(services.messages.size(), 1u) << c.name;
        EXPECT_EQ(services.messages[0].text, c.message);
    }
}

// The members get the text itself and not a number made from it: "007" keeps its zeros, and a
// title of one blank passes because it is not empty. The numbers sit on the upper limits, 365 for
// the effort and 150000 for the cost, which are still accepted.
TEST_F(OrderDialogsTest, AcceptedTextsReachTheFieldsAsTyped) {
    CInternalOrderDlg internal;
    internal.m_strId = "0";
    ModalAnswerer first;
    first.Then([&](QWidget* window) {
        Fill(internal, window,
             {{IDC_TITLE, " "},
              {IDC_COST_CENTRE, "K 1"},
              {IDC_EFFORT, "007"},
              {IDC_EMPLOYEE_ID, "2147483647"}});
    });
    EXPECT_EQ(internal.DoModal(), IDOK);
    // The ID edit is disabled and Fill() leaves it out, so the value set before DoModal() comes
    // back unchanged.
    EXPECT_EQ(internal.m_strId, "0");
    EXPECT_EQ(internal.m_strTitle, " ");
    EXPECT_EQ(internal.m_strCostCentre, "K 1");
    EXPECT_EQ(internal.m_strEffort, "007");
    EXPECT_EQ(internal.m_strEmployeeId, "2147483647");

    CExternalOrderDlg external;
    ModalAnswerer second;
    second.Then([&](QWidget* window) {
        Fill(external, window,
             {{IDC_TITLE, QString::fromUtf8("Straße")},
              {IDC_COST_CENTRE, "K2"},
              {IDC_EFFORT, "365"},
              {IDC_COST, "150000"},
              {IDC_COMPANY, QString::fromUtf8("Bäcker & Söhne €")}});
    });
    EXPECT_EQ(external.DoModal(), IDOK);
    EXPECT_EQ(external.m_strTitle, "Straße");
    EXPECT_EQ(external.m_strCost, "150000");
    EXPECT_EQ(external.m_strCompany, "Bäcker & Söhne €");
    // Nothing clears the list in this test, so this covers both dialogs.
    EXPECT_TRUE(services.messages.empty());
}

// With a real message box: it is owned by the dialog, Enter closes it, the focus then lands in
// the rule's edit and the user can correct and confirm.
TEST(OrderDialogsBoxTest, MessageBoxOwnedByTheDialogThenFocusAndRetry) {
    // This test does not use the fixture, as it needs BoxServices installed and not the recording
    // ones, so it sets up the application itself.
    testsupport::GuiApplication();
    BoxServices boxes;
    platform::ScopedServices installed(boxes);
    CInternalOrderDlg dlg;
    ModalAnswerer answer;
    QWidget* dialogWindow = nullptr;
    // The three steps are nested, not run one after the other. Enter in the first opens a box
    // whose exec() holds that step up; the second step answers the box, and only then does the
    // first go on to its focus check. The same happens again with the third step and the
    // Kostenstelle message.
    answer
        .Then([&](QWidget* window) {
            // Stored before the first Enter, because the box step compares its parent with it
            // while this step is still waiting.
            dialogWindow = window;
            PressKey(window, Qt::Key_Return);  // everything empty: the Titel message
            EXPECT_EQ(Focus(window), dlg.GetDlgItem(IDC_TITLE));
            // Typed without moving the focus first: the text reaches the title only if the refusal
            // has really put the focus there.
            TypeText(window, "Dach");
            PressKey(window, Qt::Key_Return);  // now the Kostenstelle message
            EXPECT_EQ(Focus(window), dlg.GetDlgItem(IDC_COST_CENTRE));
            EXPECT_EQ(dlg.GetDlgItemText(IDC_TITLE), "Dach");
            PressKey(window, Qt::Key_Escape);
        })
        .Then(
            [&](QWidget* box) {
                EXPECT_EQ(box->parentWidget(), dialogWindow);
                EXPECT_EQ(box->windowTitle(), "Falsche Eingabe...");
                EXPECT_EQ(qobject_cast<QMessageBox*>(box)->icon(), QMessageBox::Information);
                EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(),
                          "Der Titel wurde nicht eingegeben!");
                PressKey(box, Qt::Key_Return);
            },
            testsupport::IsMessageBox())
        .Then(
            [&](QWidget* box) {
                EXPECT_EQ(qobject_cast<QMessageBox*>(box)->text(),
                          "Die Kostenstelle wurde nicht eingegeben!");
                PressKey(box, Qt::Key_Return);
            },
            testsupport::IsMessageBox());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Expectations inside a step that never runs cannot fail, so the test also asks whether all
    // the steps were used up.
    EXPECT_TRUE(answer.Done());
}

TEST_F(OrderDialogsTest, EntryDialogCancelsWithoutChecks) {
    // Three ways out that must behave alike: the Cancel button, Esc and the close box.
    const std::vector<std::function<void(platform::CDialog&, QWidget*)>> ways = {
        [](platform::CDialog&, QWidget* window) { ClickButton(window, "Abbrechen"); },
        [](platform::CDialog&, QWidget* window) { PressKey(window, Qt::Key_Escape); },
        [](platform::CDialog&, QWidget* window) { window->close(); },
    };
    for (const auto& cancel : ways) {
        CExternalOrderDlg dlg;
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            // The cost centre and the later fields stay empty, so running the rules on the way out
            // would record a message and the check after DoModal() would notice.
            TypeText(window, "x");  // Titel only: OK would complain
            cancel(dlg, window);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(services.messages.empty());
    }
}

TEST_F(OrderDialogsTest, DigitEditsRefuseLettersAndEveryEditRefusesForeignCharacters) {
    CInternalOrderDlg dlg;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        for (const int id : {IDC_EFFORT, IDC_EMPLOYEE_ID}) {
            dlg.GotoDlgCtrl(id);
            // The letter, the blank and the minus sign are dropped one by one while the digits
            // around them stay, so "1a2 -3" leaves "123".
            TypeText(window, "1a2 -3");
            EXPECT_EQ(dlg.GetDlgItemText(id), "123");
        }
        for (const int id : {IDC_TITLE, IDC_COST_CENTRE}) {
            dlg.GotoDlgCtrl(id);
            TypeText(window, QString::fromUtf8("Ω€ä😀"));
            EXPECT_EQ(dlg.GetDlgItemText(id), "€ä");
        }
        PressKey(window, Qt::Key_Escape);
    });
    dlg.DoModal();
}

// Pasted text reaches a digits-only edit as it stands, and "12" followed by letters passes.
TEST_F(OrderDialogsTest, PastedLettersAfterDigitsPassTheRules) {
    CInternalOrderDlg dlg;
    dlg.m_strId = "0";
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        for (const auto& [id, text] : std::map<int, QString>{
                 {IDC_TITLE, "Dach"}, {IDC_COST_CENTRE, "K1"}, {IDC_EMPLOYEE_ID, "42"}}) {
            dlg.GotoDlgCtrl(id);
            TypeText(window, text);
        }
        // The effort is pasted because typing would not do: the edit drops letters as they are
        // typed, and "12abc" would arrive as "12". As pasted, the rule reads the leading 12, which
        // lies within 1 to 365, and the member keeps the whole text.
        dlg.GotoDlgCtrl(IDC_EFFORT);
        QApplication::clipboard()->setText("12abc");
        qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_EFFORT))->paste();
        PressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strEffort, "12abc");
    EXPECT_TRUE(services.messages.empty());
}

// --- Status -------------------------------------------------------------------------------

// The pairing of buttons and states, and the buttons' texts, as the dialog has them.
TEST_F(OrderDialogsTest, StatusRadioOfEachState) {
    EXPECT_EQ(StatusRadioId(StatusAssigned), IDC_STATUS_ASSIGNED);
    EXPECT_EQ(StatusRadioId(StatusInProgress), IDC_STATUS_IN_PROGRESS);
    EXPECT_EQ(StatusRadioId(StatusAccepted), IDC_STATUS_ACCEPTED);
    EXPECT_EQ(StatusRadioId(StatusDone), IDC_STATUS_DONE);
    // The numbers are pinned because they do not follow the order of the states: assigned is 1012,
    // in progress 1014, accepted 1013 and done 1011. A button's ID therefore cannot be worked out
    // by adding the state to a base.
    EXPECT_EQ(IDC_STATUS_ASSIGNED, 1012);
    EXPECT_EQ(IDC_STATUS_IN_PROGRESS, 1014);
    EXPECT_EQ(IDC_STATUS_ACCEPTED, 1013);
    EXPECT_EQ(IDC_STATUS_DONE, 1011);
    // A value outside the table, on either side, gives 0, meaning no button.
    EXPECT_EQ(StatusRadioId(-1), 0);
    EXPECT_EQ(StatusRadioId(kStatusCount), 0);
    // Every state has a button of its own in the template, with the state's word.
    std::set<int> ids;
    for (const StatusInfo& state : kStatuses) {
        const int id = StatusRadioId(state.status);
        // insert() reports false for an ID already in the set, so two states sharing a button fail
        // here.
        EXPECT_TRUE(ids.insert(id).second) << state.name;
        const auto& controls = StatusTemplate().controls;
        const auto control = std::find_if(controls.begin(), controls.end(),
                                          [&](const auto& c) { return c.id == id; });
        ASSERT_NE(control, controls.end()) << state.name;
        EXPECT_EQ(control->kind, platform::ControlKind::AutoRadioButton) << state.name;
        EXPECT_STREQ(control->text, state.name);
    }
}

TEST_F(OrderDialogsTest, StatusDialogOpensWithTheRadioOfTheState) {
    // Two unknown states come first, paired with 0, and then every known state with its button.
    std::vector<std::pair<std::int32_t, int>> cases = {{-1, 0}, {kStatusCount, 0}};
    for (const StatusInfo& state : kStatuses) {
        cases.emplace_back(state.status, StatusRadioId(state.status));
    }
    for (const auto& testCase : cases) {
        // Plain names rather than a structured binding: lambdas capture them on every compiler.
        const std::int32_t status = testCase.first;
        const int checkedId = testCase.second;
        CStatusDlg dlg;
        dlg.m_status = status;
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Status ändern"));
            // Every radio button of the dialog, whether the table knows it or not.
            const auto radios = window->findChildren<QRadioButton*>();
            // Without the count an empty list would pass, as the loop below would check nothing.
            // The cast avoids comparing a signed with an unsigned size.
            EXPECT_EQ(radios.size(), static_cast<qsizetype>(kStatuses.size()));
            for (const QRadioButton* radio : radios) {
                // Drops the seven letters of "control", so "control1012" gives 1012. For an
                // unknown state checkedId is 0, no button matches it, and so none may be checked.
                const int id = radio->objectName().mid(7).toInt();  // "control<ID>"
                EXPECT_EQ(radio->isChecked(), id == checkedId)
                    << "state " << status << ", button " << id;
            }
            PressKey(window, Qt::Key_Return);  // OK without a click keeps the state
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_status, status);
    }
}

TEST_F(OrderDialogsTest, StatusDialogClicksSetTheState) {
    for (const StatusInfo& state : kStatuses) {
        const int id = StatusRadioId(state.status);
        const std::int32_t status = state.status;
        CStatusDlg dlg;
        // Starting from no state makes each click a real change, whichever button is tried.
        dlg.m_status = -1;
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton);
            // The click itself sets the member, before OK is pressed.
            EXPECT_EQ(dlg.m_status, status);
            ClickButton(window, "OK");
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_status, status);
    }

    // The arrow keys move the check and send the click as well; Cancel ends with IDCANCEL.
    CStatusDlg dlg;
    dlg.m_status = StatusAssigned;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        // Arrow keys act on the focused button, so the focus has to be on the checked one first.
        // Down goes from 1012 to 1014, following the order of the buttons and not their IDs.
        dlg.GotoDlgCtrl(IDC_STATUS_ASSIGNED);
        PressKey(window, Qt::Key_Down);
        EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_STATUS_IN_PROGRESS));
        EXPECT_EQ(dlg.m_status, StatusInProgress);
        // m_status has already changed by now. The test fixes only that Cancel returns IDCANCEL,
        // so a caller should go by that result and not by the member.
        ClickButton(window, "Abbrechen");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// --- Details ------------------------------------------------------------------------------

TEST_F(OrderDialogsTest, InfoDialogShowsTheFieldsOfTheKind) {
    struct Case {
        const char* name;
        std::string company;
        std::int32_t employeeId;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    const std::vector<int> kExternal = {IDC_COMPANY, IDC_LABEL_COMPANY, IDC_COST, IDC_LABEL_COST};
    const std::vector<int> kInternal = {IDC_EMPLOYEE_ID, IDC_LABEL_EMPLOYEE_ID};
    // The company decides first: with "Firma" the external fields show even when an employee ID of
    // 5 is set. Without a company a nonzero employee ID shows the internal field, and with neither
    // both groups stay hidden.
    const Case cases[] = {
        {"external", "Firma", 0, kExternal, kInternal},
        {"external with an employee", "Firma", 5, kExternal, kInternal},
        {"internal", "", 42, kInternal, kExternal},
        {"company-less employee 0", "", 0, {}, {}},
    };
    for (const Case& c : cases) {
        COrderInfoDlg dlg;
        dlg.m_id = 4;
        dlg.m_title = "Dach";
        dlg.m_costCentre = "K1";
        dlg.m_effort = 7;
        dlg.m_company = c.company;
        dlg.m_employeeId = c.employeeId;
        dlg.m_cost = 2400;
        dlg.m_statusText = COrderInfoDlg::StatusText(StatusInProgress);
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            EXPECT_EQ(window->windowTitle(), "Auftrag nach ID anzeigen");
            // isVisible() is true only while the window itself is shown, so these checks have to
            // run inside the step.
            for (const int id : c.shown) {
                EXPECT_TRUE(dlg.GetDlgItem(id)->isVisible()) << c.name << ' ' << id;
            }
            std::vector<int> hidden = c.hidden;
            // The row with nothing to show lists no hidden fields either; here it gets both
            // groups, or it would check nothing.
            if (c.shown.empty()) {
                hidden = kExternal;
                hidden.insert(hidden.end(), kInternal.begin(), kInternal.end());
            }
            for (const int id : hidden) {
                EXPECT_FALSE(dlg.GetDlgItem(id)->isVisible()) << c.name << ' ' << id;
            }
            for (const int id :
                 {IDC_ORDER_ID, IDC_TITLE, IDC_COST_CENTRE, IDC_EFFORT, IDC_STATUS_TEXT}) {
                EXPECT_TRUE(dlg.GetDlgItem(id)->isVisible()) << c.name << ' ' << id;
                EXPECT_TRUE(dlg.GetDlgItem(id)->isEnabled()) << c.name << ' ' << id;
                // Read-only but enabled: the user can still select and copy the text, which a
                // disabled edit would not allow.
                EXPECT_TRUE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(id))->isReadOnly())
                    << c.name << ' ' << id;
            }
            EXPECT_EQ(dlg.GetDlgItemText(IDC_ORDER_ID), "4");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_EFFORT), "7");
            EXPECT_EQ(dlg.GetDlgItemText(IDC_STATUS_TEXT), "inArbeit");
            // Checked for every row, so the cost is filled in even where its edit is hidden.
            EXPECT_EQ(dlg.GetDlgItemText(IDC_COST), "2400");
            EXPECT_EQ(Focus(window), dlg.GetDlgItem(IDOK));
            PressKey(window, Qt::Key_Return);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.name;
        EXPECT_EQ(dlg.m_id, 4);
        EXPECT_EQ(dlg.m_cost, 2400);
    }
}

TEST_F(OrderDialogsTest, InfoDialogForAMissingOrderAndItsStateTexts) {
    EXPECT_EQ(COrderInfoDlg::StatusText(StatusAssigned), "vergeben");
    // Written without a blank here, unlike the "in Arbeit" that list_rows_test.cpp expects from
    // StatusName().
    EXPECT_EQ(COrderInfoDlg::StatusText(StatusInProgress), "inArbeit");
    EXPECT_EQ(COrderInfoDlg::StatusText(StatusAccepted), "abgenommen");
    EXPECT_EQ(COrderInfoDlg::StatusText(StatusDone), "erledigt");
    EXPECT_EQ(COrderInfoDlg::StatusText(kStatusCount), "");
    EXPECT_EQ(COrderInfoDlg::StatusText(-1), "");

    COrderInfoDlg dlg;
    dlg.m_id = -1;  // what the table reports for an ID without an order
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        EXPECT_EQ(dlg.GetDlgItemText(IDC_ORDER_ID), "-1");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_TITLE), "");
        ClickButton(window, "Abbrechen");
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(services.messages.empty());
}

}  // namespace
