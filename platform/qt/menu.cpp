/*
 * Keeps each item's key text in a table beside its action, filled as items are added and joined to
 * the action's current text again whenever Qt asks for an item's style option.
 */
#include "platform/qt/menu.h"

#include <QAction>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace platform {

QString CMenu::TextOf(const QString& resourceText) {
    const qsizetype tab = resourceText.indexOf(QLatin1Char('\t'));
    return tab < 0 ? resourceText : resourceText.left(tab);
}

QString CMenu::KeyTextOf(const QString& resourceText) {
    const qsizetype tab = resourceText.indexOf(QLatin1Char('\t'));
    // Only the first tab splits: "A\tB\tC" gives "B\tC".
    return tab < 0 ? QString() : resourceText.mid(tab + 1);
}

void CMenu::AddItem(QAction* action, const QString& resourceText) {
    action->setText(TextOf(resourceText));
    const QString keyText = KeyTextOf(resourceText);
    if (keyText.isEmpty()) {
        // An action added again without a key text must lose its earlier entry, or the old keys
        // would still show.
        keyTexts.remove(action);
    } else {
        keyTexts.insert(action, keyText);
    }
    addAction(action);
}

QString CMenu::ItemText(const QAction* action) const {
    const QString keyText = keyTexts.value(action);
    return keyText.isEmpty() ? action->text() : action->text() + QLatin1Char('\t') + keyText;
}

// The key text is the resource's, not the action's shortcut as Qt would spell it; an item
// without one shows none, whatever shortcuts its command has.
void CMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    // Comes first, as it fills in the text that is replaced below.
    QMenu::initStyleOption(option, action);
    // ItemText dereferences the action, so null must stop here.
    if (action == nullptr || action->isSeparator()) {
        return;
    }
    option->text = ItemText(action);
    const QString keyText = keyTexts.value(action);
    // The reserved width only grows: 40 with a 55 pixel key text becomes 55, while 70 stays.
    if (!keyText.isEmpty()) {
        option->reservedShortcutWidth =
            std::max(option->reservedShortcutWidth, option->fontMetrics.horizontalAdvance(keyText));
    }
}

}  // namespace platform
