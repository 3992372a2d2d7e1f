#pragma once

#include <QAbstractTableModel>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/list_row_store.h"

namespace platform {

// The rows and columns behind a list control in report mode: the rows' plain UTF-8 cell texts
// in a row store, turned into QStrings only when the view asks for a cell. While redraw is off
// the model signals nothing per change; turning it on again tells the view once that
// everything changed.
class ListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    struct Column {
        std::string heading;
        int format;  // LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER
    };

    int RowCount() const { return static_cast<int>(rows.RowCount()); }
    int ColumnCount() const { return static_cast<int>(columns.size()); }

    // Inserts a row whose first cell is text; index is clamped to the end. Returns the index.
    int InsertRow(int index, std::string_view text);
    bool SetCell(int row, int column, std::string_view text);
    // The text of a cell; empty for a cell that was never set or lies outside the list.
    std::string Cell(int row, int column) const;
    void DeleteAllRows();
    // Adds the source's rows 0..count-1 below the others, read from source whenever they are
    // shown; source must outlive them. A row that is written to (SetCell) keeps its own copy
    // from then on.
    void AppendSourceRows(const ListRowSource* source, std::size_t count);

    int InsertColumn(int index, std::string heading, int format);
    bool DeleteColumn(int index);

    // Brackets many changes with one reset of the views, instead of one signal per change.
    void SetRedraw(bool redraw);

    // Bytes of the stored rows, for tests and benchmarks of the per-row cost.
    std::size_t RowBytes() const { return rows.RowBytes(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    ListRowStore rows;
    std::vector<Column> columns;
    bool redrawOn = true;
};

}  // namespace platform
