// What the list tells screen readers beyond what the table view tells them. Qt sends these
// events only while an assistive tool listens (QAccessible::isActive), so none of this costs
// anything otherwise.
#include <QAccessible>
#include <QFocusEvent>
#include <QMetaObject>

#include "platform/qt/list_ctrl.h"

namespace platform {

// The table view names only itself when it gets the focus back (after a dialog, or from
// another window), so a screen reader says "Aufträge" and not the order the user is on. As
// the platform's list does, the list then names its current cell. QWidget::setFocus sends its
// own event for the list after this handler returns, so the cell's goes out after it; unless
// the current cell has moved meanwhile (a click), whose move the table view has told already.
void CListCtrl::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (QAccessible::isActive() && currentIndex().isValid()) {
        QMetaObject::invokeMethod(
            this,
            [this, current = QPersistentModelIndex(currentIndex())] {
                if (hasFocus() && current.isValid() && current == currentIndex()) {
                    SendCellEvent(current, QAccessible::Focus);
                }
            },
            Qt::QueuedConnection);
    }
}

// The table view's own event for changed data (a table-model change) does not reach AT-SPI
// clients: Qt's bridge drops it. A changed cell says so as a change of its name, which is its
// text, so a screen reader hears a new state in the Status column.
void CListCtrl::AnnounceChangedCells(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (!QAccessible::isActive() || !topLeft.isValid() || !bottomRight.isValid()) {
        return;
    }
    // The model reports one cell at a time; a wider range (none so far) is told cell by cell.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            SendCellEvent(listModel.index(row, column), QAccessible::NameChanged);
        }
    }
}

void CListCtrl::SendCellEvent(const QModelIndex& index, QAccessible::Event type) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table != nullptr ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell =
        cells != nullptr ? cells->cellAt(index.row(), index.column()) : nullptr;
    if (cell == nullptr) {
        return;
    }
    QAccessibleEvent event(this, type);
    event.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform
