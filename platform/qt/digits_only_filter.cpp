#include "platform/qt/digits_only_filter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>

#include "platform/qt/edit_validator.h"

namespace platform {

namespace {

// Control characters (Backspace, Ctrl+V and the like) are keys, not typed text.
bool IsTypedNonDigit(const QString& text) {
    for (const QChar c : text) {
        if (!c.isNull() && c.category() != QChar::Other_Control && (c < u'0' || c > u'9')) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool DigitsOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts and access keys never get here as key presses (they are taken before);
        // what does would be typed, with Alt as without.
        if (TypesText(*key) && IsTypedNonDigit(key->text())) {
            return true;
        }
    } else if (event->type() == QEvent::InputMethod) {
        if (IsTypedNonDigit(static_cast<QInputMethodEvent*>(event)->commitString())) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
