#include "platform/qt/dialog_labels.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include "platform/qt/access_keys.h"

namespace platform {

namespace {

bool IsLabel(const DialogControl& control) {
    return control.source->kind == ControlKind::LText;
}

bool HasPrefixes(const DialogControl& control) {
    return (control.source->style & SS_NOPREFIX) == 0;
}

}  // namespace

void LinkLabels(const std::vector<DialogControl>& controls) {
    // A label names the control after it only where that control has no text of its own
    // (an edit), or where the label's access key has to lead somewhere: a button keeps its
    // own name, and the About box's OK is not read as its copyright line.
    for (std::size_t i = 1; i < controls.size(); ++i) {
        const DialogControl& label = controls[i - 1];
        const DialogControl& next = controls[i];
        if (!IsLabel(label) || IsLabel(next)) {
            continue;
        }
        auto* widget = static_cast<QLabel*>(label.widget);
        if (next.source->kind == ControlKind::Edit ||
            (HasPrefixes(label) && !AccessKeyOf(widget->text()).isNull())) {
            widget->setBuddy(next.widget);
        }
    }

    // A label shows "&" as the mark of its access key, which works through its buddy; without a
    // buddy the mark is only dropped. A label without prefixes shows every "&" as it stands.
    for (const DialogControl& control : controls) {
        auto* label = qobject_cast<QLabel*>(control.widget);
        if (label == nullptr) {
            continue;
        }
        QString text = QString::fromUtf8(control.source->text);
        if (!HasPrefixes(control)) {
            label->setText(label->buddy() != nullptr ? text.replace(QLatin1Char('&'), "&&") : text);
        } else if (label->buddy() == nullptr) {
            label->setText(WithoutAccessKeys(text));
        }
    }
}

void NameEditsByLabels(const std::vector<DialogControl>& controls) {
    // Where two edits share a place and only one is ever shown (with its own label), a label in
    // the edit's own shown or hidden state wins.
    for (const DialogControl& edit : controls) {
        if (edit.source->kind != ControlKind::Edit) {
            continue;
        }
        const ControlTemplate& e = *edit.source;
        const DialogControl* best = nullptr;
        const auto better = [&edit](const DialogControl& label, const DialogControl& other) {
            const bool sameState = label.widget->isHidden() == edit.widget->isHidden();
            const bool otherSameState = other.widget->isHidden() == edit.widget->isHidden();
            if (sameState != otherSameState) {
                return sameState;
            }
            return label.source->x > other.source->x;
        };
        for (const DialogControl& label : controls) {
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
        edit.widget->setAccessibleName(WithoutAccessKeys(QString::fromUtf8(best->source->text)));
    }
}

bool FollowAccessKey(const std::vector<DialogControl>& controls, QChar key) {
    for (const DialogControl& control : controls) {
        const QChar own = AccessKeyOf(QString::fromUtf8(control.source->text));
        if (own.isNull() || own.toCaseFolded() != key.toCaseFolded() || !HasPrefixes(control) ||
            !control.widget->isVisible() || !control.widget->isEnabled()) {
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
}

void DescribeDisabledFields(const std::vector<DialogControl>& controls, QWidget& window) {
    QStringList parts;
    for (const DialogControl& control : controls) {
        auto* edit = qobject_cast<QLineEdit*>(control.widget);
        if (edit != nullptr && !edit->isEnabled() && !edit->isHidden() &&
            !edit->accessibleName().isEmpty()) {
            parts << edit->accessibleName() + QStringLiteral(": ") + edit->text();
        }
    }
    window.setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

}  // namespace platform
