#include "platform/qt/dialog_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

DialogWindow::DialogWindow(QWidget* parent, std::function<void()> onCancel,
                           std::function<bool(QChar)> onAccessKey)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      onCancel(std::move(onCancel)),
      onAccessKey(std::move(onAccessKey)) {
    setSizeGripEnabled(false);
}

// QDialog routes Esc and the close box here; the dialog decides whether it really closes.
void DialogWindow::reject() {
    onCancel();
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
