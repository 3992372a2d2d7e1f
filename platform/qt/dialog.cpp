/*
 * Runs modal dialogs built from a template and moves values between their controls and the members
 * of derived classes. DoModal leads through a run: it creates the window, lets OnInitDialog fill
 * it, sets the first focus, waits in the event loop and destroys the window again. UpdateData
 * sends one CDataExchange through DoDataExchange, and after a failure the remaining DDX calls
 * return at once. Clicks arrive in OnCommand, and OK and Cancel lead from there to EndDialog.
 * Controls are found in a list that is filled only between Create and Destroy.
 */
#include "platform/qt/dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "platform/core/document.h"
#include "platform/core/number_text.h"
#include "platform/core/qt_text.h"
#include "platform/qt/dialog_controls.h"
#include "platform/qt/dialog_labels.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/main_window.h"

namespace platform {

namespace {

bool IsRadio(const ControlTemplate& control) {
    return control.kind == ControlKind::AutoRadioButton;
}

// Checks or unchecks one button; an exclusive group refuses to lose its checked button unless
// its exclusiveness is lifted for the moment.
void SetChecked(QAbstractButton* button, bool checked) {
    QButtonGroup* group = button->group();
    // A radio group is one tab stop, and it lies on the checked button, as the platform's
    // dialog manager keeps it, so Tab and screen readers land on the current choice.
    if (checked && group != nullptr) {
        const QList<QAbstractButton*> buttons = group->buttons();
        // The tab stop is moved only where the group has one: a group without any stays out of the
        // Tab order.
        const bool groupTabs = std::any_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) {
            return (b->focusPolicy() & Qt::TabFocus) != 0;
        });
        if (groupTabs) {
            for (QAbstractButton* other : buttons) {
                other->setFocusPolicy(other == button ? Qt::StrongFocus : Qt::ClickFocus);
            }
        }
    }
    if (!checked && group != nullptr && group->exclusive()) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

}  // namespace

// State of one run. The window owns the widgets, while each list entry only points to its widget
// and to its entry in the template.
struct CDialog::Impl {
    std::unique_ptr<DialogWindow> window;
    std::vector<DialogControl> controls;  // template order
    int result = IDCANCEL;
    // Remembers an EndDialog that comes before the event loop starts, for example from
    // OnInitDialog; `running` is true only during exec, when the window itself has to be told.
    bool ended = false;
    bool running = false;

    // Where several controls share an ID, the first in template order is found.
    const DialogControl* Find(int id) const {
        for (const DialogControl& control : controls) {
            if (control.source->id == id) {
                return &control;
            }
        }
        return nullptr;
    }
};

void CDataExchange::Fail(int controlId) {
    failed = true;
    m_pDlgWnd->GotoDlgCtrl(controlId);
}

// An ID that the dialog does not have reads as an empty text, so saving through it empties the
// member.
void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    if (pDX->Failed()) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = pDX->m_pDlgWnd->GetDlgItemText(id);
    } else {
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
    }
}

void DDX_Text(CDataExchange* pDX, int id, std::int32_t& value) {
    if (pDX->Failed()) {
        return;
    }
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemText(id, DecimalText(value));
        return;
    }
    // The member is written only after the text has been converted, so it keeps its old value on
    // failure. Fail comes after the message box has returned, so that the focus ends up in the
    // field.
    const std::optional<std::int32_t> parsed =
        WholeNumberOfText(pDX->m_pDlgWnd->GetDlgItemText(id));
    if (!parsed) {
        pDX->m_pDlgWnd->MessageBox("Bitte geben Sie eine ganze Zahl ein.", AppName(),
                                   MessageIcon::Warning, MessageButtons::Ok);
        pDX->Fail(id);
        return;
    }
    value = *parsed;
}

void DDX_Radio(CDataExchange* pDX, int firstId, std::int32_t& value) {
    // Without a window GetDlgItem would return null for the group's buttons, which the loops below
    // use unchecked.
    if (pDX->Failed() || pDX->m_pDlgWnd->Window() == nullptr) {
        return;
    }
    const CDialog& dialog = *pDX->m_pDlgWnd;
    std::vector<QAbstractButton*> group;
    // The group's buttons, in template order from its first button.
    bool inGroup = false;
    // Collects from firstId up to the next control that opens a group or is no radio button. For
    // radio buttons 10, 11 and 12 followed by an edit, the positions are 0 to 2. The first
    // button's own WS_GROUP is not tested, as it would end the group before it began.
    for (const ControlTemplate& control : dialog.Template().controls) {
        if (!inGroup) {
            inGroup = control.id == firstId;
        } else if ((control.style & WS_GROUP) != 0 || !IsRadio(control)) {
            break;
        }
        if (inGroup && IsRadio(control)) {
            group.push_back(static_cast<QAbstractButton*>(dialog.GetDlgItem(control.id)));
        }
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked()) {
                value = static_cast<std::int32_t>(i);
                break;
            }
        }
        return;
    }
    // A value that matches no position, such as -1, leaves the whole group unchecked; this is why
    // SetChecked has to be able to uncheck the last button of an exclusive group.
    for (std::size_t i = 0; i < group.size(); ++i) {
        SetChecked(group[i], static_cast<std::int32_t>(i) == value);
    }
}

// The template is kept by reference, and the control list points into it, so it has to outlive the
// dialog.
CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : dialogTemplate(dialogTemplate), parent(parent), impl(std::make_unique<Impl>()) {}

CDialog::~CDialog() = default;

void CDialog::Create() {
    QWidget* owner = parent != nullptr ? parent : AfxGetMainWnd();
    // Cancelling from the window takes the same way as the Cancel button, so an overridden
    // OnCommand or OnCancel sees both.
    impl->window = std::make_unique<DialogWindow>(
        owner, [this] { OnCommand(IDCANCEL); },
        [this](QChar key) { return FollowAccessKey(impl->controls, key); });
    DialogWindow& window = *impl->window;
    window.setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    // The font has to be settled first: the dialog units, the text metrics and so the place of
    // each control are worked out from it.
    const QFont font = DialogFont(dialogTemplate);
    window.setFont(font);
    const DialogBaseUnits units = BaseUnitsOf(font);
    const QFontMetrics metrics(font);
    const DialogControlContext context{window, units, metrics, [this](int id) { OnCommand(id); }};

    // Carries the open radio group from one CreateDialogControl call to the next.
    QButtonGroup* radioGroup = nullptr;
    QWidget* previousFocusable = nullptr;
    for (const ControlTemplate& source : dialogTemplate.controls) {
        QWidget* widget = CreateDialogControl(source, context, radioGroup);
        widget->installEventFilter(&window);
        // Links each control to the one before it, so Tab follows the template order; static texts
        // take no focus and are left out of the chain.
        if (source.kind != ControlKind::LText) {
            if (previousFocusable != nullptr) {
                QWidget::setTabOrder(previousFocusable, widget);
            }
            previousFocusable = widget;
        }
        impl->controls.push_back({&source, widget});
    }
    // Both calls get the complete list, so a label can be matched with a field wherever the two
    // stand in the template.
    LinkLabels(impl->controls);
    NameEditsByLabels(impl->controls);

    window.setFixedSize(DialogUnitsToPixelsX(dialogTemplate.cx, units),
                        DialogUnitsToPixelsY(dialogTemplate.cy, units));
}

// Empties the list first, since its pointers lead to widgets that are deleted with the window.
void CDialog::Destroy() {
    impl->controls.clear();
    impl->window.reset();
}

int CDialog::DoModal() {
    // Resets what an earlier run left, so the same object can be shown again. The result starts as
    // IDCANCEL, which is the answer if the window closes without EndDialog.
    impl->ended = false;
    impl->result = IDCANCEL;
    Create();
    // False from OnInitDialog means that the focus stays where the override put it.
    if (OnInitDialog()) {
        // The loop asks isHidden and not isVisible, because the window is not shown yet and
        // isVisible would be false for every control.
        for (const DialogControl& control : impl->controls) {
            // The tab stops as they are now: a radio group's stop has moved to its checked
            // button.
            if ((control.widget->focusPolicy() & Qt::TabFocus) != 0 &&
                (control.source->style & (WS_DISABLED | WS_HIDDEN)) == 0 &&
                control.widget->isEnabled() && !control.widget->isHidden()) {
                GotoDlgCtrl(control.source->id);
                break;
            }
        }
    }
    // Comes after OnInitDialog, which may still have enabled or disabled fields.
    DescribeDisabledFields(impl->controls, *impl->window);
    // A dialog ended during OnInitDialog is never shown; entering exec would make it wait for a
    // second end.
    if (!impl->ended) {
        impl->running = true;
        impl->window->exec();
        impl->running = false;
    }
    const int result = impl->result;
    Destroy();
    return result;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

// With unusable input the dialog stays open, and its focus is on the control that Fail was given.
void CDialog::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// False for any other ID lets an override call the base first and handle only what is left.
bool CDialog::OnCommand(int controlId) {
    switch (controlId) {
        case IDOK:
            OnOK();
            return true;
        case IDCANCEL:
            OnCancel();
            return true;
        default:
            return false;
    }
}

// Values are taken over one at a time, not all or none: with fields A, B and C and unusable input
// in B, A is already stored while B and C keep their old values.
bool CDialog::UpdateData(bool saveAndValidate) {
    if (impl->window == nullptr) {
        return false;
    }
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return !exchange.Failed();
}

// Closes the window but does not destroy it; DoModal does that after exec returns, so the handler
// that called this can still read the controls.
void CDialog::EndDialog(int result) {
    impl->result = result;
    impl->ended = true;
    if (impl->running && impl->window != nullptr) {
        impl->window->done(result);
    }
}

QWidget* CDialog::GetDlgItem(int id) const {
    const DialogControl* control = impl->Find(id);
    return control != nullptr ? control->widget : nullptr;
}

// An unknown ID gives a null widget, which each cast passes on as null, so the result is an empty
// string.
std::string CDialog::GetDlgItemText(int id) const {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text().toStdString();
    }
    return {};
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(ToQt(text));
        if (edit->isReadOnly()) {
            // A field to be read shows its start, not the end where setText leaves the cursor.
            edit->setCursorPosition(0);
        }
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQt(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(ToQt(text));
    }
}

void CDialog::GotoDlgCtrl(int id) {
    QWidget* widget = GetDlgItem(id);
    if (widget == nullptr) {
        return;
    }
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        SelectAllFromStart(*edit);
    }
}

void CDialog::ShowDlgItem(int id, bool show) {
    if (QWidget* widget = GetDlgItem(id)) {
        widget->setVisible(show);
        // The accessible names of the edits are worked out again for the changed visibility, as
        // Create did at first.
        NameEditsByLabels(impl->controls);
    }
}

// Counts through the ID numbers, whereas DDX_Radio follows the template order. IDs in the range
// that belong to no radio button are passed over, and a checkId outside the range unchecks them
// all.
void CDialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) {
        if (auto* button = qobject_cast<QRadioButton*>(GetDlgItem(id))) {
            SetChecked(button, id == checkId);
        }
    }
}

bool CDialog::IsDlgButtonChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button != nullptr && button->isChecked();
}

int CDialog::MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                        MessageButtons buttons) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    request.buttons = buttons;
    // Null while the dialog is not running; the request then names no owner.
    request.owner = Window();
    return Services().MessageBox(request);
}

QDialog* CDialog::Window() const {
    return impl->window.get();
}

}  // namespace platform
