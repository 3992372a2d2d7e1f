// The rows of the list control in the viewport: where they are, how they are painted, how the
// cursor keys and the scroll bar move through them. Every row has the same height, so all of it
// is arithmetic on the row number; nothing here walks the rows, however many there are.
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/qt/list_ctrl.h"

namespace platform {

namespace {

// Far enough outside any viewport, and still far from overflowing when sizes are added.
constexpr std::int64_t kFarAway = std::int64_t{1} << 30;

int Clamped(std::int64_t value) {
    return static_cast<int>(std::clamp(value, -kFarAway, kFarAway));
}

}  // namespace

// The view has no model while it is being set up and taken down.
int CListCtrl::ShownRows() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

// How far the rows are scrolled, in pixels, without the bounds of an int however long the list.
std::int64_t CListCtrl::RowsOffset() const {
    const int value = verticalScrollBar()->value();
    // Per item, the bar counts rows, and the top row always starts at the top edge (also at the
    // end of the list, where the space left goes below the last row).
    return verticalScrollMode() == ScrollPerItem ? std::int64_t{value} * rowPixels : value;
}

int CListCtrl::verticalOffset() const {
    return Clamped(RowsOffset());
}

int CListCtrl::rowAt(int y) const {
    const std::int64_t content = std::int64_t{y} + RowsOffset();
    if (content < 0) {
        return -1;
    }
    const std::int64_t row = content / rowPixels;
    return row < ShownRows() ? static_cast<int>(row) : -1;
}

int CListCtrl::rowViewportPosition(int row) const {
    return Clamped(std::int64_t{row} * rowPixels - RowsOffset());
}

int CListCtrl::rowHeight(int row) const {
    return row >= 0 && row < ShownRows() ? rowPixels : 0;
}

int CListCtrl::sizeHintForRow(int row) const {
    (void)row;
    return rowPixels;
}

bool CListCtrl::IsEnabled(const QModelIndex& index) const {
    return (index.flags() & Qt::ItemIsEnabled) != 0;
}

QModelIndex CListCtrl::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    if (row < 0 || column < 0) {
        return QModelIndex();
    }
    return model()->index(row, column, rootIndex());
}

QRect CListCtrl::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isColumnHidden(index.column())) {
        return QRect();
    }
    return QRect(columnViewportPosition(index.column()), rowViewportPosition(index.row()),
                 columnWidth(index.column()), rowPixels);
}

QRect CListCtrl::RowRect(int row) const {
    return QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}

// The cells between two corners of the rectangle. The columns keep their order (they cannot
// be moved), so that is one range.
void CListCtrl::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int left = std::min(rect.left(), rect.right());
    const int right = std::max(rect.left(), rect.right());
    const int top = std::min(rect.top(), rect.bottom());
    const int bottom = std::max(rect.top(), rect.bottom());
    const bool rightToLeft = isRightToLeft();
    const QModelIndex first = indexAt(QPoint(rightToLeft ? right : left, top));
    const QModelIndex last = indexAt(QPoint(rightToLeft ? left : right, bottom));
    if (selectionModel() == nullptr || !first.isValid() || !last.isValid() || !IsEnabled(first) ||
        !IsEnabled(last)) {
        return;
    }
    selectionModel()->select(QItemSelection(first, last), command);
}

QRegion CListCtrl::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex()) {
            continue;
        }
        const int top = rowViewportPosition(range.top());
        const int bottom = rowViewportPosition(range.bottom()) + rowPixels;
        int left = columnViewportPosition(range.left());
        int right = columnViewportPosition(range.right()) + columnWidth(range.right());
        if (isRightToLeft()) {
            left = columnViewportPosition(range.right());
            right = columnViewportPosition(range.left()) + columnWidth(range.left());
        }
        const QRect rows(QPoint(left, top), QPoint(right - 1, bottom - 1));
        if (shown.intersects(rows)) {
            region += rows.intersected(shown);
        }
    }
    return region;
}

// A change of one cell repaints the cell; a change of several rows repaints them across the
// viewport (the table view would place them by the row header). Screen readers hear of it.
void CListCtrl::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                            const QList<int>& roles) {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    AnnounceChangedCells(topLeft, bottomRight);
    if (topLeft != bottomRight && topLeft.isValid() && bottomRight.isValid() && isVisible()) {
        const int top = rowViewportPosition(std::min(topLeft.row(), bottomRight.row()));
        const int bottom = rowViewportPosition(std::max(topLeft.row(), bottomRight.row()));
        viewport()->update(QRect(0, top, viewport()->width(), bottom - top + rowPixels)
                               .intersected(viewport()->rect()));
    }
}

void CListCtrl::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        isColumnHidden(index.column())) {
        return;
    }
    const QHeaderView* columns = horizontalHeader();

    // Sideways: the whole cell in view where it fits.
    const int width = viewport()->width();
    const int cellLeft = columns->sectionPosition(index.column());
    const int cellWidth = columns->sectionSize(index.column());
    const int shownLeft = cellLeft - columns->offset();
    const bool leftOfView = shownLeft < 0;
    const bool rightOfView = shownLeft + cellWidth > width;
    QScrollBar* across = horizontalScrollBar();
    if (horizontalScrollMode() == ScrollPerItem) {
        if (hint == PositionAtCenter || leftOfView || rightOfView) {
            // The bar counts the shown columns: step left from the cell while they still fit.
            int visual = columns->visualIndex(index.column());
            if (hint == PositionAtCenter || rightOfView) {
                const int room = hint == PositionAtCenter ? width / 2 : width;
                int used = cellWidth;
                while (visual > 0) {
                    used += columns->sectionSize(columns->logicalIndex(visual - 1));
                    if (used > room) {
                        break;
                    }
                    --visual;
                }
            }
            int hiddenBefore = 0;
            for (int i = 0; i < visual; ++i) {
                hiddenBefore += columns->isSectionHidden(columns->logicalIndex(i)) ? 1 : 0;
            }
            across->setValue(visual - hiddenBefore);
        }
    } else if (hint == PositionAtCenter) {
        across->setValue(cellLeft - (width - cellWidth) / 2);
    } else if (leftOfView || cellWidth > width) {
        across->setValue(cellLeft);
    } else if (rightOfView) {
        across->setValue(cellLeft - width + cellWidth);
    }

    // Up and down: rows are all as high as one another.
    const int height = viewport()->height();
    const int row = index.row();
    const std::int64_t shownTop = std::int64_t{row} * rowPixels - RowsOffset();
    if (hint == EnsureVisible) {
        if (shownTop < 0 || rowPixels > height) {
            hint = PositionAtTop;
        } else if (shownTop + rowPixels > height) {
            hint = PositionAtBottom;
        }
    }
    QScrollBar* down = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        if (hint == PositionAtTop) {
            down->setValue(row);
        } else if (hint == PositionAtBottom || hint == PositionAtCenter) {
            // The row and as many rows above it as fit wholly above its lower edge.
            const int room = hint == PositionAtCenter ? height / 2 : height;
            const int above = std::max(room / rowPixels - 1, 0);
            down->setValue(row - std::min(above, row));
        }
    } else {
        const std::int64_t cellTop = std::int64_t{row} * rowPixels;
        if (hint == PositionAtTop) {
            down->setValue(Clamped(cellTop));
        } else if (hint == PositionAtBottom) {
            down->setValue(Clamped(cellTop - height + rowPixels));
        } else if (hint == PositionAtCenter) {
            down->setValue(Clamped(cellTop - (height - rowPixels) / 2));
        }
    }
    update(index);
}

// The keys move from row to row as in a list: Home and End go to the first and last row,
// Left and Right scroll the columns sideways.
QModelIndex CListCtrl::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    (void)modifiers;
    const int rows = listModel.RowCount();
    const int columns = listModel.ColumnCount();
    if (rows == 0 || columns == 0) {
        return QModelIndex();
    }
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    switch (cursorAction) {
        case MoveHome:
            return listModel.index(0, column);
        case MoveEnd:
            return listModel.index(rows - 1, column);
        default:
            break;
    }
    // Without a current row (as when the focus first arrives), every move starts at the top.
    if (!current.isValid()) {
        return listModel.index(0, 0);
    }
    const int row = current.row();
    const bool rightToLeft = isRightToLeft();
    switch (cursorAction) {
        case MoveUp:
            return listModel.index(std::max(row - 1, 0), column);
        case MoveDown:
            return listModel.index(std::min(row + 1, rows - 1), column);
        // As the platform's list pages: first to the first (last) row wholly in view, and
        // from there a page of such rows on; the row half hidden at the bottom is no stop.
        case MovePageUp:
        case MovePageDown: {
            const int height = viewport()->height();
            int first = rowAt(0);
            if (first != -1 && rowViewportPosition(first) < 0) {
                ++first;
            }
            int last = rowAt(height - 1);
            if (last == -1) {
                last = rows - 1;
            } else if (last > first && rowViewportPosition(last) + rowPixels > height) {
                --last;
            }
            first = std::clamp(first, 0, rows - 1);
            last = std::clamp(last, first, rows - 1);
            const int page = std::max(height / std::max(rowPixels, 1), 1);
            if (cursorAction == MovePageUp) {
                return listModel.index(row > first ? first : std::max(row - page, 0), column);
            }
            return listModel.index(row < last ? last : std::min(row + page, rows - 1), column);
        }
        case MoveLeft:
        case MoveRight: {
            if (selectionBehavior() == SelectRows) {
                QScrollBar* bar = horizontalScrollBar();
                bar->setValue(bar->value() +
                              (cursorAction == MoveLeft ? -1 : 1) * bar->singleStep());
                return current;
            }
            const bool backwards = (cursorAction == MoveLeft) != rightToLeft;
            const int visual = horizontalHeader()->visualIndex(column);
            const int next = std::clamp(visual + (backwards ? -1 : 1), 0, columns - 1);
            return listModel.index(row, horizontalHeader()->logicalIndex(next));
        }
        case MoveNext:
        case MovePrevious: {
            // Cell by cell, on into the next or back into the previous row.
            const int cell = row * columns + horizontalHeader()->visualIndex(column) +
                             (cursorAction == MoveNext ? 1 : -1);
            const int to = std::clamp(cell, 0, rows * columns - 1);
            return listModel.index(to / columns, horizontalHeader()->logicalIndex(to % columns));
        }
        default:
            return current;
    }
}

void CListCtrl::UpdateColumnScrollBar(const QSize& viewportSize) {
    QHeaderView* columns = horizontalHeader();
    const int count = columns->count();
    // The columns that fit at the right end: the bar's last position shows them.
    int fitting = 0;
    for (int width = 0, visual = count - 1; visual >= 0; --visual) {
        const int logical = columns->logicalIndex(visual);
        if (columns->isSectionHidden(logical)) {
            continue;
        }
        width += columns->sectionSize(logical);
        if (width > viewportSize.width()) {
            break;
        }
        ++fitting;
    }
    fitting = std::max(fitting, 1);
    QScrollBar* bar = horizontalScrollBar();
    if (horizontalScrollMode() == ScrollPerItem) {
        const int shown = count - columns->hiddenSectionCount();
        bar->setRange(0, shown - fitting);
        bar->setPageStep(fitting);
        if (fitting >= shown) {
            columns->setOffset(0);
        }
        bar->setSingleStep(1);
    } else {
        bar->setPageStep(viewportSize.width());
        bar->setRange(0, columns->length() - viewportSize.width());
        bar->setSingleStep(std::max(viewportSize.width() / (fitting + 1), 2));
    }
}

void CListCtrl::UpdateRowScrollBar(const QSize& viewportSize) {
    const int rows = ShownRows();
    const int fitting = std::max(std::min(rows, viewportSize.height() / rowPixels), 1);
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        bar->setRange(0, std::max(rows - fitting, 0));
        bar->setPageStep(fitting);
        bar->setSingleStep(1);
    } else {
        bar->setPageStep(viewportSize.height());
        bar->setRange(0, Clamped(std::max<std::int64_t>(
                             std::int64_t{rows} * rowPixels - viewportSize.height(), 0)));
        bar->setSingleStep(std::max(viewportSize.height() / (fitting + 1), 2));
    }
}

// The column header above the viewport, and both scroll bars from the column widths and the
// number of rows.
void CListCtrl::updateGeometries() {
    if (inGeometries) {
        return;
    }
    inGeometries = true;
    QHeaderView* columns = horizontalHeader();
    int headerHeight = 0;
    if (!columns->isHidden()) {
        headerHeight = std::min(std::max(columns->minimumHeight(), columns->sizeHint().height()),
                                columns->maximumHeight());
    }
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    columns->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    if (columns->isHidden()) {
        QMetaObject::invokeMethod(columns, "updateGeometries");
    }

    // Where everything fits without scroll bars, the viewport gets the room the bars took.
    QSize size = viewport()->size();
    const QSize most = maximumViewportSize();
    const std::int64_t rowsHeight = std::int64_t{ShownRows()} * rowPixels;
    if (most.width() >= columns->length() && most.height() >= rowsHeight) {
        size = most;
    }
    UpdateColumnScrollBar(size);
    UpdateRowScrollBar(size);
    inGeometries = false;
    QAbstractItemView::updateGeometries();
}

QSize CListCtrl::viewportSizeHint() const {
    const QHeaderView* columns = horizontalHeader();
    const std::int64_t rowsHeight = std::int64_t{ShownRows()} * rowPixels;
    return QSize(columns->length(),
                 (columns->isHidden() ? 0 : columns->height()) + Clamped(rowsHeight));
}

// The columns scroll with the header as in the table view; the rows move by whole rows or
// pixels, as the bar counts them.
void CListCtrl::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, 0);
    if (dy == 0) {
        return;
    }
    const std::int64_t pixels =
        verticalScrollMode() == ScrollPerItem ? std::int64_t{dy} * rowPixels : dy;
    if (std::llabs(pixels) >= viewport()->height()) {
        viewport()->update();
    } else {
        viewport()->scroll(0, static_cast<int>(pixels));
    }
}

// The widest cell of the column among the rows in view and, up to the header's precision, the
// rows around them.
int CListCtrl::sizeHintForColumn(int column) const {
    if (model() == nullptr) {
        return -1;
    }
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int rows = ShownRows();
    const int most = horizontalHeader()->resizeContentsPrecision();
    int hint = 0;
    int measured = 0;
    const auto measure = [&](int row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
        ++measured;
    };
    const int top = std::max(rowAt(0), 0);
    int bottom = rowAt(viewport()->height());
    if (!isVisible() || bottom == -1) {
        bottom = rows - 1;
    }
    // A precision of 0 means the rows in view only.
    const bool inViewOnly = most == 0;
    int below = top - 1;
    for (int row = top; row <= bottom && (inViewOnly || measured != most); ++row) {
        measure(row);
        below = row;
    }
    if (inViewOnly) {
        return hint;
    }
    int above = top;
    while (measured != most && (above > 0 || below < rows - 1)) {
        if ((measured % 2 != 0 && above > 0) || below == rows - 1) {
            measure(--above);
        } else {
            measure(++below);
        }
    }
    return hint;
}

void CListCtrl::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    PaintRows(painter, event->region());
    PaintFocusFrame(painter);
}

// The cells of the rows in the region, each once, as the table view paints them.
void CListCtrl::PaintRows(QPainter& painter, const QRegion& region) const {
    const QHeaderView* columns = horizontalHeader();
    const int rows = ShownRows();
    if (columns->count() == 0 || rows == 0 || itemDelegate() == nullptr) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const bool rightToLeft = isRightToLeft();
    const int width = viewport()->width();
    const int columnsEnd = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int rowsEnd = Clamped(std::int64_t{rows} * rowPixels - RowsOffset() - 1);

    const int firstRow = std::max(rowAt(0), 0);
    const int lastRow = rowAt(viewport()->height()) == -1 ? rows - 1 : rowAt(viewport()->height());
    int firstColumn = columns->visualIndexAt(0);
    int lastColumn = columns->visualIndexAt(width);
    if (rightToLeft) {
        std::swap(firstColumn, lastColumn);
    }
    firstColumn = firstColumn == -1 ? 0 : firstColumn;
    lastColumn = lastColumn == -1 ? columns->count() - 1 : lastColumn;
    const int across = lastColumn - firstColumn + 1;
    std::vector<bool> painted(static_cast<std::size_t>(std::max(lastRow - firstRow + 1, 0)) *
                              static_cast<std::size_t>(std::max(across, 0)));

    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), rowsEnd));
        if (rightToLeft) {
            dirty.setLeft(std::max(dirty.left(), width - columnsEnd));
        } else {
            dirty.setRight(std::min(dirty.right(), columnsEnd));
        }
        if (!dirty.isValid()) {
            continue;
        }
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (rightToLeft) {
            std::swap(left, right);
        }
        left = left == -1 ? 0 : left;
        right = right == -1 ? columns->count() - 1 : right;
        const int top = rowAt(dirty.top());
        const int bottom = rowAt(dirty.bottom()) == -1 ? rows - 1 : rowAt(dirty.bottom());
        if (top == -1 || top > bottom) {
            continue;
        }
        for (int row = top; row <= bottom; ++row) {
            const int y = rowViewportPosition(row);
            if (alternatingRowColors()) {
                if (row % 2 != 0) {
                    option.features |= QStyleOptionViewItem::Alternate;
                } else {
                    option.features &= ~QStyleOptionViewItem::Alternate;
                }
            }
            for (int visual = left; visual <= right; ++visual) {
                const std::int64_t bit =
                    std::int64_t{row - firstRow} * across + visual - firstColumn;
                if (bit < 0 || bit >= static_cast<std::int64_t>(painted.size()) ||
                    painted[static_cast<std::size_t>(bit)]) {
                    continue;
                }
                painted[static_cast<std::size_t>(bit)] = true;
                const int column = columns->logicalIndex(visual);
                if (columns->isSectionHidden(column)) {
                    continue;
                }
                const QModelIndex index = model()->index(row, column, rootIndex());
                if (!index.isValid()) {
                    continue;
                }
                option.rect =
                    QRect(columnViewportPosition(column), y, columnWidth(column), rowPixels);
                PaintCell(painter, option, index);
            }
        }
    }
}

void CListCtrl::PaintCell(QPainter& painter, const QStyleOptionViewItem& rowOption,
                          const QModelIndex& index) const {
    QStyleOptionViewItem option = rowOption;
    if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
        option.state |= QStyle::State_Selected;
    }
    if (index == hovered) {
        option.state |= QStyle::State_MouseOver;
    }
    if ((rowOption.state & QStyle::State_Enabled) != 0) {
        QPalette::ColorGroup group = QPalette::Normal;
        if (!IsEnabled(index)) {
            option.state &= ~QStyle::State_Enabled;
            group = QPalette::Disabled;
        }
        option.palette.setCurrentColorGroup(group);
    }
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus())) {
        option.state |= QStyle::State_HasFocus;
    }
    QWidget::style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

// With full-row selection the current row gets one focus frame across all its cells.
void CListCtrl::PaintFocusFrame(QPainter& painter) const {
    const QModelIndex current = currentIndex();
    if (selectionBehavior() != SelectRows || !hasFocus() || !current.isValid()) {
        return;
    }
    const int top = rowViewportPosition(current.row());
    const int height = rowHeight(current.row());
    if (top + height < 0 || top > viewport()->height()) {
        return;
    }
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.state |= QStyle::State_KeyboardFocusChange;
    frame.rect =
        QRect(columnViewportPosition(0), top, header()->length() - header()->offset(), height);
    frame.backgroundColor = palette().color(
        selectionModel()->isRowSelected(current.row(), QModelIndex()) ? QPalette::Highlight
                                                                      : QPalette::Base);
    QWidget::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

// The view repaints only the one cell of each row that was or is current; the focus frame runs
// across the whole row, so both rows are repainted from edge to edge, or the old row keeps a
// stale frame until the next full repaint.
void CListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (selectionBehavior() != SelectRows) {
        return;
    }
    for (const QModelIndex& index : {previous, current}) {
        if (index.isValid()) {
            viewport()->update(RowRect(index.row()));
        }
    }
}

void CListCtrl::SetHovered(const QPoint& point) {
    hovered = indexAt(point);
}

bool CListCtrl::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            SetHovered(static_cast<QHoverEvent*>(event)->position().toPoint());
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            hovered = QPersistentModelIndex();
            break;
        default:
            break;
    }
    return handled;
}

void CListCtrl::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    if (state() != ExpandingState && state() != CollapsingState && state() != DraggingState) {
        SetHovered(event->position().toPoint());
    }
}

void CListCtrl::verticalScrollbarValueChanged(int value) {
    QTableView::verticalScrollbarValueChanged(value);
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(point)) {
        SetHovered(point);
    }
}

}  // namespace platform
