#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <string>
#include <utility>
#include <vector>

#include "model/order_status.h"
#include "platform/core/services.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"
#include "ui/external_order_dlg.h"
#include "ui/internal_order_dlg.h"
#include "ui/order_info_dlg.h"
#include "ui/resources/dialog_templates.h"
#include "ui/status_dlg.h"

using platform::IDCANCEL;
using platform::IDOK;
using testsupport::ModalAnswerer;
using testsupport::PressKey;

namespace {

class DialogAccessTest : public testing::Test {
  protected:
    void SetUp() override { testsupport::GuiApplication(); }

    platform::RecordingServices services;
    platform::ScopedServices installed{services};
};

std::string AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name).toStdString() : std::string("<none>");
}

// The label whose buddy the widget is, by its text; empty when no label names it.
std::string BuddyLabel(QWidget* window, QWidget* widget) {
    std::string text;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() == widget) {
            EXPECT_TRUE(text.empty()) << "two labels for one edit";
            text = label->text().toStdString();
        }
    }
    return text;
}

struct Field {
    int id;
    const char* label;
};

// Screen readers read each edit by its label: the name and the label's buddy agree, also where
// the details dialog keeps two edits with their labels on one place and shows only one pair.
TEST_F(DialogAccessTest, EveryEditIsNamedByItsLabel) {
    struct Case {
        const char* name;
        platform::CDialog* dialog;
        std::vector<Field> fields;
    };
    CInternalOrderDlg internal;
    CExternalOrderDlg external;
    COrderInfoDlg infoInternal;
    infoInternal.m_employeeId = 12;
    COrderInfoDlg infoExternal;
    infoExternal.m_company = "Firma";
    infoExternal.m_employeeId = 12;
    const std::vector<Field> kCommon = {{IDC_ORDER_ID, "ID"},
                                        {IDC_TITLE, "Titel"},
                                        {IDC_COST_CENTRE, "Kostenstelle"},
                                        {IDC_EFFORT, "Aufwand"}};
    auto with = [&](std::vector<Field> more) {
        std::vector<Field> all = kCommon;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {"130", &internal, with({{IDC_EMPLOYEE_ID, "Bearbeiter ID"}})},
        {"131", &external, with({{IDC_COST, "Kosten"}, {IDC_COMPANY, "Firmenname"}})},
        {"133 internal", &infoInternal,
         with({{IDC_EMPLOYEE_ID, "Bearbeiter ID"}, {IDC_STATUS_TEXT, "Status"}})},
        {"133 external", &infoExternal,
         with({{IDC_COMPANY, "Firmenname"}, {IDC_COST, "Kosten"}, {IDC_STATUS_TEXT, "Status"}})},
    };
    for (const Case& c : cases) {
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            for (const Field& field : c.fields) {
                QWidget* edit = c.dialog->GetDlgItem(field.id);
                ASSERT_NE(edit, nullptr) << c.name << ' ' << field.id;
                EXPECT_TRUE(edit->isVisible()) << c.name << ' ' << field.id;
                EXPECT_EQ(AccessibleName(edit), field.label) << c.name << ' ' << field.id;
                EXPECT_EQ(BuddyLabel(window, edit), field.label) << c.name << ' ' << field.id;
            }
            PressKey(window, Qt::Key_Escape);
        });
        EXPECT_EQ(c.dialog->DoModal(), IDCANCEL) << c.name;
    }
}

// The controls that Tab visits, from the first focus, once round and back to the start; and
// Shift+Tab the same way backwards.
std::vector<int> TabCycle(platform::CDialog& dlg, QWidget* window, int steps, bool backwards) {
    std::vector<int> ids;
    auto idOf = [&dlg](QWidget* widget) {
        for (const platform::ControlTemplate& control : dlg.Template().controls) {
            if (dlg.GetDlgItem(control.id) == widget && control.id != platform::IDC_STATIC) {
                return control.id;
            }
        }
        return -1;
    };
    ids.push_back(idOf(window->focusWidget()));
    for (int i = 0; i < steps; ++i) {
        PressKey(window, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ids.push_back(idOf(window->focusWidget()));
    }
    return ids;
}

// Tab follows the template's order, past the labels and the disabled ID edit, and wraps round;
// the first stop has the focus when the dialog opens.
TEST_F(DialogAccessTest, TabOrderFollowsTheTemplates) {
    struct Case {
        const char* name;
        platform::CDialog* dialog;
        std::vector<int> forward;
    };
    CInternalOrderDlg internal;
    CExternalOrderDlg external;
    CStatusDlg status;
    status.m_status = StatusAccepted;
    CStatusDlg noStatus;
    COrderInfoDlg infoInternal;
    infoInternal.m_employeeId = 12;
    COrderInfoDlg infoExternal;
    infoExternal.m_company = "Firma";
    const Case cases[] = {
        {"130",
         &internal,
         {IDC_TITLE, IDC_COST_CENTRE, IDC_EFFORT, IDC_EMPLOYEE_ID, IDOK, IDCANCEL, IDC_TITLE}},
        {"131",
         &external,
         {IDC_TITLE, IDC_COST_CENTRE, IDC_EFFORT, IDC_COST, IDC_COMPANY, IDOK, IDCANCEL,
          IDC_TITLE}},
        // The radio group is one stop, on the checked state; the arrows move inside it.
        {"135", &status, {IDC_STATUS_ACCEPTED, IDOK, IDCANCEL, IDC_STATUS_ACCEPTED}},
        {"135 without a state",
         &noStatus,
         {IDC_STATUS_ASSIGNED, IDOK, IDCANCEL, IDC_STATUS_ASSIGNED}},
        // The details: the buttons first, then every shown field, read-only as they are.
        {"133 internal",
         &infoInternal,
         {IDOK, IDCANCEL, IDC_ORDER_ID, IDC_TITLE, IDC_COST_CENTRE, IDC_EFFORT, IDC_EMPLOYEE_ID,
          IDC_STATUS_TEXT, IDOK}},
        {"133 external",
         &infoExternal,
         {IDOK, IDCANCEL, IDC_ORDER_ID, IDC_TITLE, IDC_COST_CENTRE, IDC_EFFORT, IDC_COST,
          IDC_COMPANY, IDC_STATUS_TEXT, IDOK}},
    };
    for (const Case& c : cases) {
        const int steps = static_cast<int>(c.forward.size()) - 1;
        std::vector<int> backward(c.forward.rbegin(), c.forward.rend());
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            EXPECT_EQ(TabCycle(*c.dialog, window, steps, false), c.forward) << c.name;
            EXPECT_EQ(TabCycle(*c.dialog, window, steps, true), backward) << c.name;
            PressKey(window, Qt::Key_Escape);
        });
        EXPECT_EQ(c.dialog->DoModal(), IDCANCEL) << c.name;
    }
    // Tabbing through the status dialog chooses nothing: the state stays the one given.
    EXPECT_EQ(status.m_status, StatusAccepted);
    EXPECT_EQ(noStatus.m_status, -1);
}

// The details as a screen reader meets them: each field an editable-text object that is
// read-only but neither disabled nor unfocusable, named by its label, whose text is the value.
// The value can be selected and copied, and nothing typed or pasted changes it.
TEST_F(DialogAccessTest, DetailsFieldsAreReadOnlyReachableAndCopyable) {
    COrderInfoDlg dlg;
    dlg.m_id = 4;
    dlg.m_title = "Heizung warten";
    dlg.m_costCentre = "0815";
    dlg.m_effort = 2;
    dlg.m_company = "Wärme & Söhne GmbH";
    dlg.m_cost = 1800;
    dlg.m_statusText = COrderInfoDlg::StatusText(StatusAccepted);
    const std::vector<std::pair<int, std::string>> fields = {
        {IDC_ORDER_ID, "4"},
        {IDC_TITLE, "Heizung warten"},
        {IDC_COST_CENTRE, "0815"},
        {IDC_EFFORT, "2"},
        {IDC_COMPANY, "Wärme & Söhne GmbH"},
        {IDC_COST, "1800"},
        {IDC_STATUS_TEXT, "abgenommen"},
    };
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        for (const auto& [id, value] : fields) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(dlg.GetDlgItem(id));
            ASSERT_NE(face, nullptr) << id;
            EXPECT_EQ(face->role(), QAccessible::EditableText) << id;
            const QAccessible::State state = face->state();
            EXPECT_TRUE(state.readOnly) << id;
            EXPECT_FALSE(state.disabled) << id;
            EXPECT_TRUE(state.focusable) << id;
            ASSERT_NE(face->textInterface(), nullptr) << id;
            EXPECT_EQ(face->textInterface()
                          ->text(0, face->textInterface()->characterCount())
                          .toStdString(),
                      value)
                << id;
        }
        // The text colour is the normal one, not the grey of a disabled field.
        QWidget* title = dlg.GetDlgItem(IDC_TITLE);
        EXPECT_EQ(title->palette().color(QPalette::Active, QPalette::Text),
                  window->palette().color(QPalette::Active, QPalette::Text));

        // Tab from OK past Abbrechen and ID into Titel, which selects its text for copying.
        for (int i = 0; i < 3; ++i) {
            PressKey(window, Qt::Key_Tab);
        }
        ASSERT_EQ(window->focusWidget(), title);
        QApplication::clipboard()->setText("vorher");
        PressKey(window, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "Heizung warten");
        testsupport::TypeText(window, "x");
        PressKey(window, Qt::Key_Backspace);
        PressKey(window, Qt::Key_V, Qt::ControlModifier);
        PressKey(window, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_TITLE), "Heizung warten");
        EXPECT_EQ(QApplication::clipboard()->text(), "Heizung warten");
        // Enter in a field closes the dialog as its default button does.
        PressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_title, "Heizung warten");
    EXPECT_EQ(dlg.m_cost, 1800);
}

}  // namespace

namespace {

// Long texts in the details open at their start, and Tab into one selects it for copying
// without scrolling to its end: the start is what a reader looks for.
TEST_F(DialogAccessTest, DetailsShowTheStartOfLongTexts) {
    const std::string text = "Anfang" + std::string(243, 'y') + "Z";
    COrderInfoDlg dlg;
    dlg.m_title = text;
    dlg.m_costCentre = text;
    dlg.m_company = text;
    ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        auto atStart = [&](int id, const char* when) {
            auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->cursorPosition(), 0) << id << ' ' << when;
            // The text's first letter stands at the field's left edge.
            EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
                      edit->width() / 4)
                << id << ' ' << when;
        };
        for (const int id : {IDC_TITLE, IDC_COST_CENTRE, IDC_COMPANY}) {
            atStart(id, "opened");
        }
        // OK, Abbrechen, ID, then Titel.
        for (int i = 0; i < 3; ++i) {
            PressKey(window, Qt::Key_Tab);
        }
        auto* title = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_TITLE));
        ASSERT_EQ(window->focusWidget(), title);
        EXPECT_EQ(title->selectedText().toStdString(), text);
        atStart(IDC_TITLE, "tabbed into");
        PressKey(window, Qt::Key_Escape);
    });
    dlg.DoModal();
}

}  // namespace
