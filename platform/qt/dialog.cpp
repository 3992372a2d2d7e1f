#include "platform/qt/dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/core/document.h"
#include "platform/core/number_text.h"
#include "platform/core/qt_text.h"
#include "platform/qt/access_keys.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/digits_only_filter.h"
#include "platform/qt/edit_validator.h"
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

struct CDialog::Impl {
    struct Control {
        const ControlTemplate* source;
        QWidget* widget;
    };

    std::unique_ptr<CDialogWindow> window;
    std::vector<Control> controls;  // template order
    int result = IDCANCEL;
    bool ended = false;
    bool running = false;

    const Control* Find(int id) const {
        for (const Control& control : controls) {
            if (control.source->id == id) {
                return &control;
            }
        }
        return nullptr;
    }

    // Each edit's label is the text on its row, to its left; it becomes the label's buddy and
    // names the edit for screen readers. Where two edits share a place and only one is ever
    // shown (with its own label), a label in the edit's own shown or hidden state wins, so this
    // runs again whenever controls are shown or hidden.
    void LabelEdits() {
        for (const Control& edit : controls) {
            if (edit.source->kind != ControlKind::Edit) {
                continue;
            }
            const ControlTemplate& e = *edit.source;
            const Control* best = nullptr;
            const auto better = [&edit](const Control& label, const Control& other) {
                const bool sameState = label.widget->isHidden() == edit.widget->isHidden();
                const bool otherSameState = other.widget->isHidden() == edit.widget->isHidden();
                if (sameState != otherSameState) {
                    return sameState;
                }
                return label.source->x > other.source->x;
            };
            for (const Control& label : controls) {
                const ControlTemplate& l = *label.source;
                if (l.kind == ControlKind::LText && l.x < e.x && l.y >= e.y - 2 &&
                    l.y <= e.y + e.cy - 2 && (best == nullptr || better(label, *best))) {
                    best = &label;
                }
            }
            if (best == nullptr) {
                continue;
            }
            static_cast<QLabel*>(best->widget)->setBuddy(edit.widget);
            edit.widget->setAccessibleName(
                WithoutAccessKeys(QString::fromUtf8(best->source->text)));
        }
    }
};

void CDataExchange::Fail(int controlId) {
    m_bFailed = true;
    m_pDlgWnd->GotoDlgCtrl(controlId);
}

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
    if (pDX->Failed() || pDX->m_pDlgWnd->Window() == nullptr) {
        return;
    }
    const CDialog& dialog = *pDX->m_pDlgWnd;
    std::vector<QAbstractButton*> group;
    // The group's buttons, in template order from its first button.
    bool inGroup = false;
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
    for (std::size_t i = 0; i < group.size(); ++i) {
        SetChecked(group[i], static_cast<std::int32_t>(i) == value);
    }
}

CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : m_template(dialogTemplate), m_parent(parent), m_impl(std::make_unique<Impl>()) {}

CDialog::~CDialog() = default;

void CDialog::Create() {
    QWidget* owner = m_parent != nullptr ? m_parent : AfxGetMainWnd();
    m_impl->window = std::make_unique<CDialogWindow>(
        owner, [this] { OnCommand(IDCANCEL); },
        [this](QChar key) {
            // A letter outside an edit: the control whose text marks it as access key.
            for (const Impl::Control& control : m_impl->controls) {
                const QChar own = AccessKeyOf(QString::fromUtf8(control.source->text));
                if (own.isNull() || own.toCaseFolded() != key.toCaseFolded() ||
                    (control.source->style & SS_NOPREFIX) != 0 || !control.widget->isVisible() ||
                    !control.widget->isEnabled()) {
                    continue;
                }
                if (auto* label = qobject_cast<QLabel*>(control.widget)) {
                    if (label->buddy() != nullptr && label->buddy()->isEnabled()) {
                        label->buddy()->setFocus(Qt::ShortcutFocusReason);
                        if (auto* edit = qobject_cast<QLineEdit*>(label->buddy())) {
                            edit->selectAll();
                        }
                        return true;
                    }
                    continue;
                }
                if (auto* button = qobject_cast<QAbstractButton*>(control.widget)) {
                    button->setFocus(Qt::ShortcutFocusReason);
                    button->click();
                    return true;
                }
            }
            return false;
        });
    CDialogWindow& window = *m_impl->window;
    window.setWindowTitle(QString::fromUtf8(m_template.caption));
    const QFont font = DialogFont(m_template);
    window.setFont(font);
    const DialogBaseUnits units = BaseUnitsOf(font);
    const QFontMetrics metrics(font);

    QButtonGroup* radioGroup = nullptr;
    QWidget* previousFocusable = nullptr;
    QLabel* pendingLabel = nullptr;  // a label waits for the control after it
    for (const ControlTemplate& source : m_template.controls) {
        const QString text = QString::fromUtf8(source.text != nullptr ? source.text : "");
        const QRect rect = MapDialogRect(source.x, source.y, source.cx, source.cy, units);
        QWidget* widget = nullptr;
        if ((source.style & WS_GROUP) != 0 || !IsRadio(source)) {
            radioGroup = nullptr;
        }
        switch (source.kind) {
            case ControlKind::PushButton:
            case ControlKind::DefPushButton: {
                auto* button = new QPushButton(text, &window);
                button->setAutoDefault(true);
                button->setDefault(source.kind == ControlKind::DefPushButton);
                QObject::connect(button, &QPushButton::clicked, &window,
                                 [this, id = source.id] { OnCommand(id); });
                widget = button;
                break;
            }
            case ControlKind::AutoRadioButton: {
                auto* button = new QRadioButton(text, &window);
                if (radioGroup == nullptr) {
                    radioGroup = new QButtonGroup(&window);
                    radioGroup->setExclusive(true);
                }
                radioGroup->addButton(button);
                QObject::connect(button, &QRadioButton::clicked, &window,
                                 [this, id = source.id] { OnCommand(id); });
                widget = button;
                break;
            }
            case ControlKind::Edit: {
                auto* edit = new QLineEdit(&window);
                edit->setFrame((source.style & WS_BORDER) != 0);
                edit->setMaxLength(std::numeric_limits<int>::max());
                edit->setValidator(new CEditValidator(edit));
                if ((source.style & ES_NUMBER) != 0) {
                    edit->installEventFilter(new CDigitsOnlyFilter(edit));
                }
                if ((source.style & ES_READONLY) != 0) {
                    edit->setReadOnly(true);
                    // As on the platform: the dialog's face behind the text tells a field that
                    // cannot be typed in from one that can, at the full contrast of the text.
                    QPalette look = edit->palette();
                    look.setColor(QPalette::Base, look.color(QPalette::Window));
                    edit->setPalette(look);
                }
                widget = edit;
                break;
            }
            case ControlKind::LText: {
                auto* label = new QLabel(&window);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setTextFormat(Qt::PlainText);
                label->setText(text);
                widget = label;
                break;
            }
        }
        widget->setObjectName(QStringLiteral("control%1").arg(source.id));
        QRect geometry = rect;
        if (source.kind == ControlKind::LText) {
            // Texts keep their place but never lose letters to a font wider than the template's.
            const QString shown =
                (source.style & SS_NOPREFIX) != 0 ? text : WithoutAccessKeys(text);
            geometry.setWidth(std::max(geometry.width(), metrics.horizontalAdvance(shown) + 1));
            geometry.setHeight(std::max(geometry.height(), metrics.height()));
        }
        widget->setGeometry(geometry);
        if (source.kind == ControlKind::LText) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else {
            widget->setFocusPolicy((source.style & WS_TABSTOP) != 0 ? Qt::StrongFocus
                                                                    : Qt::ClickFocus);
        }
        widget->setEnabled((source.style & WS_DISABLED) == 0);
        widget->setVisible((source.style & WS_HIDDEN) == 0);

        // A label names the control after it only where that control has no text of its own
        // (an edit), or where the label's access key has to lead somewhere: a button keeps its
        // own name, and the About box's OK is not read as its copyright line.
        if (pendingLabel != nullptr && source.kind != ControlKind::LText &&
            (source.kind == ControlKind::Edit ||
             ((m_impl->controls.back().source->style & SS_NOPREFIX) == 0 &&
              !AccessKeyOf(pendingLabel->text()).isNull()))) {
            pendingLabel->setBuddy(widget);
        }
        pendingLabel = source.kind == ControlKind::LText ? static_cast<QLabel*>(widget) : nullptr;
        if (source.kind != ControlKind::LText) {
            if (previousFocusable != nullptr) {
                QWidget::setTabOrder(previousFocusable, widget);
            }
            previousFocusable = widget;
        }
        m_impl->controls.push_back({&source, widget});
    }

    // A label shows "&" as the mark of its access key, which works through its buddy; without a
    // buddy the mark is only dropped. A label without prefixes shows every "&" as it stands.
    for (const Impl::Control& control : m_impl->controls) {
        auto* label = qobject_cast<QLabel*>(control.widget);
        if (label == nullptr) {
            continue;
        }
        QString text = QString::fromUtf8(control.source->text);
        if ((control.source->style & SS_NOPREFIX) != 0) {
            label->setText(label->buddy() != nullptr ? text.replace(QLatin1Char('&'), "&&") : text);
        } else if (label->buddy() == nullptr) {
            label->setText(WithoutAccessKeys(text));
        }
    }

    m_impl->LabelEdits();

    window.setFixedSize(DialogUnitsToPixelsX(m_template.cx, units),
                        DialogUnitsToPixelsY(m_template.cy, units));
}

void CDialog::Destroy() {
    m_impl->controls.clear();
    m_impl->window.reset();
}

int CDialog::DoModal() {
    m_impl->ended = false;
    m_impl->result = IDCANCEL;
    Create();
    if (OnInitDialog()) {
        for (const Impl::Control& control : m_impl->controls) {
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
    if (!m_impl->ended) {
        m_impl->running = true;
        m_impl->window->exec();
        m_impl->running = false;
    }
    const int result = m_impl->result;
    Destroy();
    return result;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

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

bool CDialog::UpdateData(bool saveAndValidate) {
    if (m_impl->window == nullptr) {
        return false;
    }
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return !exchange.Failed();
}

void CDialog::EndDialog(int result) {
    m_impl->result = result;
    m_impl->ended = true;
    if (m_impl->running && m_impl->window != nullptr) {
        m_impl->window->done(result);
    }
}

QWidget* CDialog::GetDlgItem(int id) const {
    const Impl::Control* control = m_impl->Find(id);
    return control != nullptr ? control->widget : nullptr;
}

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
        edit->selectAll();
    }
}

void CDialog::ShowDlgItem(int id, bool show) {
    if (QWidget* widget = GetDlgItem(id)) {
        widget->setVisible(show);
        m_impl->LabelEdits();
    }
}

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
    request.owner = static_cast<QWidget*>(Window());
    return Services().MessageBox(request);
}

QDialog* CDialog::Window() const {
    return m_impl->window.get();
}

}  // namespace platform
