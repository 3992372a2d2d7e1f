#pragma once

#include <QAccessible>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qt/list_ctrl_styles.h"
#include "platform/qt/list_model.h"

class QPainter;

namespace platform {

// A list control in report mode: a flat, header-topped list of text rows over ListModel.
// It offers the operations of the platform's list control by row and column index, keeps the
// selection mark (the row the user selected last) and reports double and right clicks.
// Every row has the same height, so the view places its rows by arithmetic and keeps nothing
// per row: the table view's row header, which would hold a section for every row, is given no
// rows at all, and everything the table view asks it (positions, painting, the cursor keys,
// scrolling) is answered here instead.
class CListCtrl : public QTableView {
    Q_OBJECT

  public:
    explicit CListCtrl(QWidget* parent = nullptr);
    ~CListCtrl() override;

    // Applies the list styles (LVS_REPORT, LVS_SINGLESEL, LVS_SHOWSELALWAYS).
    bool Create(unsigned style, QWidget* parent);
    unsigned GetStyle() const { return style; }

    // Replaces the extended style (LVS_EX_FULLROWSELECT) and returns the previous one.
    unsigned SetExtendedStyle(unsigned exStyle);
    unsigned GetExtendedStyle() const { return exStyle; }

    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT,
                     int width = -1);
    bool DeleteColumn(int column);
    int GetColumnCount() const { return listModel.ColumnCount(); }
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width);
    // The width a column needs to show this cell text whole, with the cell's margins: one
    // measurement, no walk of the rows.
    int CellTextWidth(std::string_view text) const;

    // Inserts a row whose first cell is text; returns its index or -1.
    int InsertItem(int item, std::string_view text);
    bool SetItemText(int item, int subItem, std::string_view text);
    std::string GetItemText(int item, int subItem) const;
    bool DeleteAllItems();
    int GetItemCount() const { return listModel.RowCount(); }

    // The row the user selected last by mouse or keyboard, or -1. It moves down with its row
    // when rows are inserted above, stays while no row is highlighted, and goes with all rows.
    int GetSelectionMark() const { return selectionMark; }
    int SetSelectionMark(int item);

    // Redraw off: changes are collected and shown at once when redraw is turned on again.
    void SetRedraw(bool redraw);

    // Receives NM_DBLCLK and NM_RCLICK from the mouse, with the cell under it; NM_RETURN for
    // Enter, and NM_RCLICK also for the keyboard's right-click, the Menu key or Shift+F10, with
    // the current cell.
    void SetNotifyHandler(std::function<void(NMLISTVIEW& notification)> handler) {
        notify = std::move(handler);
    }

    // The column headings.
    QHeaderView* header() const { return horizontalHeader(); }

    ListModel& Model() { return listModel; }
    const ListModel& Model() const { return listModel; }

    // The rows by their height. These hide the table view's versions, which ask the row
    // header and would find no rows there.
    int rowAt(int y) const;
    int rowViewportPosition(int row) const;
    int rowHeight(int row) const;

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int verticalOffset() const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    QSize viewportSizeHint() const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void verticalScrollbarValueChanged(int value) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void OnSelectionChanged(const QItemSelection& selected);
    void ApplySelectionLook();
    void ApplyRowHeight();
    // The whole width of a row in the viewport, where its focus frame goes.
    QRect RowRect(int row) const;
    // Sends code about the cell at index (none when it is invalid).
    void Notify(int code, const QModelIndex& index);

    // What assistive tools are told beyond what the table view tells them (list_ctrl_access.cpp).
    void AnnounceChangedCells(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void SendCellEvent(const QModelIndex& index, QAccessible::Event type);

    // The rows in the viewport (list_ctrl_rows.cpp).
    void PaintRows(QPainter& painter, const QRegion& region) const;
    void PaintCell(QPainter& painter, const QStyleOptionViewItem& rowOption,
                   const QModelIndex& index) const;
    void PaintFocusFrame(QPainter& painter) const;
    void UpdateColumnScrollBar(const QSize& viewportSize);
    void UpdateRowScrollBar(const QSize& viewportSize);
    // The viewport's hover index follows the mouse as the item view's own does, which it keeps
    // to itself.
    void SetHovered(const QPoint& point);
    bool IsEnabled(const QModelIndex& index) const;
    int ShownRows() const;
    std::int64_t RowsOffset() const;

    ListModel listModel;
    unsigned style = LVS_REPORT;
    unsigned exStyle = 0;
    int selectionMark = -1;
    std::function<void(NMLISTVIEW&)> notify;
    std::vector<int> savedWidths;
    int rowPixels = 1;
    bool inGeometries = false;
    // The cell under the mouse, painted as hovered.
    QPersistentModelIndex hovered;
};

}  // namespace platform
