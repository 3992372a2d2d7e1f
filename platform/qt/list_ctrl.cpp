#include "platform/qt/list_ctrl.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace platform {

CListCtrl::CListCtrl(QWidget* parent) : QTreeView(parent) {
    setModel(&listModel);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // Every row has the same height, so scrolling a long list measures one row, not all.
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsMovable(false);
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
    setHeaderHidden((style & LVS_TYPEMASK) != LVS_REPORT);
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
    setAllColumnsShowFocus(fullRow);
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
    // The row the view marks as current on getting the focus is not selected yet: the first
    // arrow key selects it instead of moving past it.
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (arrow && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        currentIndex().isValid() && !selectionModel()->hasSelection()) {
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        Notify(NM_DBLCLK);
    }
}

void CListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        Notify(NM_RCLICK);
    }
}

// A right click is a notification to the view, never a context menu of some parent.
void CListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void CListCtrl::Notify(int code) {
    if (notify) {
        notify(code);
    }
}

}  // namespace platform
