#include "platform/qt/list_ctrl.h"
#include "platform/qt/accessible_style.h"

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
    AccessibleStyle::Install();
    setModel(&listModel);
    // The row header keeps a section for every row and walks them all on a reset and after an
    // insert: it gets no rows, and the list answers for it.
    verticalHeader()->setModel(nullptr);
    setItemDelegate(new RowFocusDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the list, as it leaves any other control.
    setTabKeyNavigation(false);
    // No row header, and every row as high as one line of text. The table view's own layout
    // runs once, for what it does beyond the rows: it hides the corner button.
    verticalHeader()->hide();
    QTableView::updateGeometries();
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
    // The row header told the table view when the number of rows changed; now the model does.
    const auto relayout = [this] { scheduleDelayedItemsLayout(); };
    connect(&listModel, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(&listModel, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(&listModel, &QAbstractItemModel::modelReset, this, relayout);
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
    // The selected row's text at 4.5 : 1 or better, whatever the palette's selection colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        look.setColor(group, QPalette::Highlight, ReadableHighlight(look, group));
    }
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

int CListCtrl::CellTextWidth(std::string_view text) const {
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return QWidget::style()
        ->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this)
        .width();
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
    const int height = std::max(hint.height(), 1);
    if (height != rowPixels) {
        rowPixels = height;
        updateGeometries();
        viewport()->update();
    }
}

void CListCtrl::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        ApplyRowHeight();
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
        Notify(NM_RETURN, currentIndex());
        return;
    }
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        event->accept();
        Notify(NM_RCLICK, currentIndex());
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
        Notify(NM_DBLCLK, indexAt(event->position().toPoint()));
    }
}

void CListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        Notify(NM_RCLICK, indexAt(event->position().toPoint()));
    }
}

// A right click is a notification to the view, never a context menu of some parent. The
// keyboard's request (the Menu key) came as a key press already.
void CListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void CListCtrl::Notify(int code, const QModelIndex& index) {
    if (notify) {
        NMLISTVIEW notification{
            {code}, index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1};
        notify(notification);
    }
}

}  // namespace platform
