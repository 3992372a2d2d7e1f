#include "platform/qt/list_ctrl.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <algorithm>

namespace platform {

namespace {

// Cells draw no focus frame of their own: with full-row selection the list frames the row.
class RowFocusDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool rowFocus = false;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (rowFocus) {
            option->state &= ~QStyle::State_HasFocus;
        }
    }
};

}  // namespace

CListCtrl::CListCtrl(QWidget* parent) : QTableView(parent) {
    setModel(&listModel);
    setItemDelegate(new RowFocusDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the list, as it leaves any other control.
    setTabKeyNavigation(false);
    // No row header, and every row as high as one line of text.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ApplyRowHeight();
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsMovable(false);
    // A click on a heading neither sorts nor selects a column.
    header()->setSectionsClickable(false);
    header()->setHighlightSections(false);
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                OnSelectionChanged(selected);
            });
    // A reset of the rows must not reset the columns: the header would forget their widths.
    connect(&listModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        savedWidths.clear();
        for (int i = 0; i < header()->count(); ++i) {
            savedWidths.push_back(header()->sectionSize(i));
        }
    });
    connect(&listModel, &QAbstractItemModel::modelReset, this, [this] {
        const int count = std::min(header()->count(), static_cast<int>(savedWidths.size()));
        for (int i = 0; i < count; ++i) {
            header()->resizeSection(i, savedWidths[static_cast<std::size_t>(i)]);
        }
    });
    ApplySelectionLook();
}

CListCtrl::~CListCtrl() {
    // The view lets go of the model before the member model goes.
    setModel(nullptr);
}

bool CListCtrl::Create(unsigned listStyle, QWidget* parent) {
    style = listStyle;
    if (parent != nullptr) {
        setParent(parent);
    }
    header()->setVisible((style & LVS_TYPEMASK) == LVS_REPORT);
    setSelectionMode((style & LVS_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
    ApplySelectionLook();
    return true;
}

// Without LVS_SHOWSELALWAYS the highlight shows only while the list has the focus.
void CListCtrl::ApplySelectionLook() {
    QPalette look = palette();
    if ((style & LVS_SHOWSELALWAYS) == 0) {
        look.setColor(QPalette::Inactive, QPalette::Highlight,
                      look.color(QPalette::Inactive, QPalette::Base));
        look.setColor(QPalette::Inactive, QPalette::HighlightedText,
                      look.color(QPalette::Inactive, QPalette::Text));
    } else {
        look.setColor(QPalette::Inactive, QPalette::Highlight,
                      look.color(QPalette::Active, QPalette::Highlight));
        look.setColor(QPalette::Inactive, QPalette::HighlightedText,
                      look.color(QPalette::Active, QPalette::HighlightedText));
    }
    setPalette(look);
}

unsigned CListCtrl::SetExtendedStyle(unsigned value) {
    const unsigned previous = exStyle;
    exStyle = value;
    const bool fullRow = (exStyle & LVS_EX_FULLROWSELECT) != 0;
    setSelectionBehavior(fullRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    static_cast<RowFocusDelegate*>(itemDelegate())->rowFocus = fullRow;
    viewport()->update();
    return previous;
}

int CListCtrl::InsertColumn(int column, const std::string& heading, int format, int width) {
    if (column < 0) {
        return -1;
    }
    const int at = listModel.InsertColumn(column, heading, format);
    if (width >= 0) {
        SetColumnWidth(at, width);
    }
    return at;
}

bool CListCtrl::DeleteColumn(int column) {
    return listModel.DeleteColumn(column);
}

int CListCtrl::GetColumnWidth(int column) const {
    if (column < 0 || column >= GetColumnCount()) {
        return 0;
    }
    return header()->sectionSize(column);
}

bool CListCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount()) {
        return false;
    }
    // The header's own minimum is the font's widest letter plus margins, which with some fonts
    // (Windows' among them) is wider than a narrow column asked for here.
    if (width >= 0 && width < header()->minimumSectionSize()) {
        header()->setMinimumSectionSize(width);
    }
    header()->resizeSection(column, width);
    return true;
}

int CListCtrl::InsertItem(int item, std::string_view text) {
    if (item < 0) {
        return -1;
    }
    const int at = listModel.InsertRow(item, text);
    if (selectionMark >= at) {
        ++selectionMark;
    }
    return at;
}

bool CListCtrl::SetItemText(int item, int subItem, std::string_view text) {
    return listModel.SetCell(item, subItem, text);
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
    return listModel.Cell(item, subItem);
}

bool CListCtrl::DeleteAllItems() {
    listModel.DeleteAllRows();
    selectionMark = -1;
    return true;
}

int CListCtrl::SetSelectionMark(int item) {
    const int previous = selectionMark;
    selectionMark = item;
    return previous;
}

void CListCtrl::SetRedraw(bool redraw) {
    listModel.SetRedraw(redraw);
}

// The row height a list of one-line texts has in this font and style.
void CListCtrl::ApplyRowHeight() {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Ag");
    const QSize hint =
        QWidget::style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(std::max(hint.height(), 1));
}

void CListCtrl::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        ApplyRowHeight();
    }
}

// The keys move from row to row as in a list: Home and End go to the first and last row,
// Left and Right scroll the columns sideways.
QModelIndex CListCtrl::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    switch (cursorAction) {
        case MoveHome:
            return listModel.index(0, column);
        case MoveEnd:
            return listModel.index(listModel.RowCount() - 1, column);
        case MoveLeft:
        case MoveRight:
            if (selectionBehavior() == SelectRows) {
                QScrollBar* bar = horizontalScrollBar();
                bar->setValue(bar->value() +
                              (cursorAction == MoveLeft ? -1 : 1) * bar->singleStep());
                return current;
            }
            break;
        default:
            break;
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

// Scrolled to the end, the top row still starts at the top edge, as everywhere else in the
// list; the space left goes below the last row instead of a cut row at the top.
void CListCtrl::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    const QScrollBar* bar = verticalScrollBar();
    if (dy != 0 && verticalScrollMode() == ScrollPerItem && bar->value() == bar->maximum() &&
        bar->maximum() > 0) {
        verticalHeader()->setOffsetToSectionPosition(bar->value());
        viewport()->update();
    }
}

// With full-row selection the current row gets one focus frame across all its cells.
void CListCtrl::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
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
    QPainter painter(viewport());
    QWidget::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

QRect CListCtrl::RowRect(int row) const {
    return QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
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

void CListCtrl::OnSelectionChanged(const QItemSelection& selected) {
    if (!selected.isEmpty()) {
        selectionMark = selected.first().top();
    }
}

void CListCtrl::keyPressEvent(QKeyEvent* event) {
    // The list has no clipboard: the edit keys belong to the window's accelerators.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo)) {
        event->ignore();
        return;
    }
    // Enter shows the marked row as a double-click does; the Menu key and Shift+F10 are the
    // keyboard's right-click. Both go to the view, which finds the row by the mark.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        event->accept();
        Notify(NM_RETURN);
        return;
    }
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        event->accept();
        Notify(NM_RCLICK);
        return;
    }
    // The row the view marks as current on getting the focus is not selected yet: the first
    // arrow key selects it instead of moving past it. Once the user has selected a row (the
    // mark is set), an arrow moves from it as usual, also after a click on empty space.
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (arrow && modifiers == Qt::NoModifier && selectionMark == -1 && currentIndex().isValid() &&
        !selectionModel()->hasSelection()) {
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QTableView::keyPressEvent(event);
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        Notify(NM_DBLCLK);
    }
}

void CListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        Notify(NM_RCLICK);
    }
}

// A right click is a notification to the view, never a context menu of some parent. The
// keyboard's request (the Menu key) came as a key press already.
void CListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void CListCtrl::Notify(int code) {
    if (notify) {
        notify(code);
    }
}

}  // namespace platform
