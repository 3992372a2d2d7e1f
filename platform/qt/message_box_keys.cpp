#include "platform/qt/message_box_keys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QObject>

namespace platform {

namespace {

class AccessKeyFilter : public QObject {
  public:
    explicit AccessKeyFilter(QMessageBox& box) : QObject(&box), box(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &box ||
            (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        QAbstractButton* button = ButtonFor(*key);
        if (button == nullptr) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken as a key press, so that it comes here instead of to the button's shortcut.
            event->accept();
            return true;
        }
        button->click();
        return true;
    }

  private:
    // The button whose access key this is, as the box itself matches them: the key alone or
    // with Alt.
    QAbstractButton* ButtonFor(const QKeyEvent& key) const {
        if ((key.modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) != Qt::NoModifier) {
            return nullptr;
        }
        for (QAbstractButton* button : box.buttons()) {
            const QKeySequence shortcut = QKeySequence::mnemonic(button->text());
            if (!shortcut.isEmpty() && shortcut[0].key() == key.key() && button->isEnabled() &&
                button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    }

    QMessageBox& box;
};

}  // namespace

void AnswerAccessKeysAtOnce(QMessageBox& box) {
    box.installEventFilter(new AccessKeyFilter(box));
}

}  // namespace platform
