/*
 * Presents checkable menu actions to assistive technology as check boxes.
 * InstallAccessibleCheckItems registers CheckItemFactory, which Qt then asks for interfaces; the
 * factory declines whatever is not a checkable QAction in a menu, and otherwise connects a change
 * event and returns a CheckItem. The CheckItem stores no state of its own but reads the menu and
 * the action at each query. Its doAction triggers the action, and a resulting change of the check
 * mark sends the event.
 */
#include "platform/qt/accessible_check_item.h"

#include <QAccessible>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWindow>

#include "platform/qt/access_keys.h"

namespace platform {

namespace {

// A checkable action in a menu, as the menu shows it: what Qt's own menu item offers, with the
// role of a check box.
class CheckItem : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    CheckItem(QMenu* menu, QAction* action) : menu(menu), action(action) {}

    bool isValid() const override { return !menu.isNull() && !action.isNull(); }
    QObject* object() const override { return action; }
    QWindow* window() const override { return isValid() ? menu->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override {
        return isValid() ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) {
            return QString();
        }
        switch (kind) {
            case QAccessible::Name:
                return WithoutAccessKeys(action->text());
            case QAccessible::Accelerator:
                return action->shortcut().toString(QKeySequence::NativeText);
            default:
                return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return QRect();
        }
        // actionGeometry is relative to the menu, while accessibility rectangles are in screen
        // coordinates; only the corner moves, the size stays.
        QRect area = menu->actionGeometry(action);
        area.moveTopLeft(menu->mapToGlobal(area.topLeft()));
        return area;
    }

    QAccessible::Role role() const override { return QAccessible::CheckBox; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            return state;
        }
        state.checkable = true;
        state.checked = action->isChecked();
        state.focusable = true;
        state.invisible = !menu->isVisible() || !action->isVisible();
        state.focused = menu->activeAction() == action;
        state.disabled = !action->isEnabled();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast yields the address of the action interface within the object. With two base
        // classes, a bare this passed as void* would point at the wrong one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (isValid() && action->isEnabled() && name == toggleAction()) {
            // trigger rather than setChecked, so that the action's triggered signal reaches its
            // handlers as it does after a click.
            action->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Both pointers turn null when their object is destroyed, which isValid reports; an interface
    // may outlive the menu or the action.
    QPointer<QMenu> menu;
    QPointer<QAction> action;
};

QAccessibleInterface* CheckItemFactory(const QString& className, QObject* object) {
    // Qt asks with each class name up the inheritance chain, so an object of a QAction subclass
    // gets here under "QAction" too.
    auto* action = className == QLatin1String("QAction") ? qobject_cast<QAction*>(object) : nullptr;
    if (action == nullptr || !action->isCheckable()) {
        return nullptr;
    }
    // The first menu among the owners is taken, so an action shown in several menus is reported
    // with the place and visibility it has in that one.
    for (QObject* owner : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            // Screen readers keep an item's states and learn of changes by event; Qt sends
            // none when an action is checked.
            QObject::connect(action, &QAction::toggled, action, [action] {
                if (QAccessible::isActive()) {
                    QAccessible::State changed;
                    // This marks which state changed, not its new value, so it is true on
                    // unchecking as well; the new value comes from state().
                    changed.checked = true;
                    QAccessibleStateChangeEvent event(action, changed);
                    QAccessible::updateAccessibility(&event);
                }
            });
            return new CheckItem(menu, action);
        }
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleCheckItems() {
    // The initialiser of a function's static runs once, even when threads call at the same time.
    static const bool installed = [] {
        QAccessible::installFactory(CheckItemFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace platform
