#include "platform/qt/dialog_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/accessible_style.h"

namespace platform {

DialogWindow::DialogWindow(QWidget* parent, std::function<void()> onCancel,
                           std::function<bool(QChar)> onAccessKey)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      onCancel(std::move(onCancel)),
      onAccessKey(std::move(onAccessKey)) {
    setSizeGripEnabled(false);
    AccessibleStyle::Install();
    // The focus shows from the start, not only after the first key: a dialog is used from
    // the keyboard, and the user has to see where the first key goes.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

// QDialog routes Esc and the close box here; the dialog decides whether it really closes.
void DialogWindow::reject() {
    onCancel();
}

void SelectAllFromStart(QLineEdit& edit) {
    if (!edit.isReadOnly()) {
        edit.selectAll();
        return;
    }
    const auto length = static_cast<int>(edit.text().size());
    edit.setSelection(length, -length);
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit != nullptr && edit->isReadOnly()) {
            // The edit handles its focus first (Tab selects its text, leaving the cursor and
            // the view at the end); then the view goes back to the start.
            edit->event(event);
            if (edit->selectedText() == edit->text()) {
                SelectAllFromStart(*edit);
            }
            return true;
        }
    }
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!isKey || qobject_cast<QAbstractButton*>(watched) == nullptr ||
        qobject_cast<QPushButton*>(watched) != nullptr) {
        return QDialog::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
        return QDialog::eventFilter(watched, event);
    }
    // Both halves of the key stay away from the button; the press goes to the dialog, which
    // clicks its default button as it does for Enter in an edit.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(key);
    }
    return true;
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QString text = event->text();
    const bool inEdit = qobject_cast<QLineEdit*>(focusWidget()) != nullptr;
    if ((modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) && !inEdit &&
        text.size() == 1 && text.at(0).isLetterOrNumber() && onAccessKey(text.at(0))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace platform
