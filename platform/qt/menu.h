#pragma once

#include <QHash>
#include <QMenu>
#include <QString>

class QAction;
class QStyleOptionMenuItem;

namespace platform {

// A popup menu of the menu bar. A resource item "&Neu\tStrg+N" is split at the tab: its action
// carries "&Neu", which is also the name screen readers announce (the shortcut reaches them on
// its own), and the menu shows "Strg+N" at the right edge exactly as the resource writes it.
class CMenu : public QMenu {
    Q_OBJECT

  public:
    using QMenu::QMenu;

    // Appends the item with its text as the resource gives it.
    void AddItem(QAction* action, const QString& resourceText);
    // The item's text as shown: the action's text, then a tab and the key text if it has one.
    QString ItemText(const QAction* action) const;

    // The part of a resource item text before the tab, and the part after it.
    static QString TextOf(const QString& resourceText);
    static QString KeyTextOf(const QString& resourceText);

  protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

  private:
    QHash<const QAction*, QString> keyTexts;
};

}  // namespace platform
