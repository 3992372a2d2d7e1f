#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The rows and columns behind a list control in report mode: plain UTF-8 cell texts, kept
// compactly (one heap block per row, in a deque so inserting at the top is cheap) and turned
// into QStrings only when the view asks for a cell. While redraw is off the model signals
// nothing per change; turning it on again tells the view once that everything changed.
class CListModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    explicit CListModel(QObject* parent = nullptr);
    ~CListModel() override;

    struct Column {
        std::string heading;
        int format;  // LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER
    };

    int RowCount() const { return static_cast<int>(rows.size()); }
    int ColumnCount() const { return static_cast<int>(columns.size()); }

    // Inserts a row whose first cell is text; index is clamped to the end. Returns the index.
    int InsertRow(int index, std::string_view text);
    bool SetCell(int row, int column, std::string_view text);
    // The text of a cell; empty for a cell that was never set or lies outside the list.
    std::string Cell(int row, int column) const;
    void DeleteAllRows();

    int InsertColumn(int index, std::string heading, int format);
    bool DeleteColumn(int index);
    const Column* ColumnAt(int index) const;

    // Brackets many changes with one reset of the views, instead of one signal per change.
    void SetRedraw(bool redraw);
    bool IsRedrawOn() const { return redrawOn; }

    // Heap bytes of the row blocks, for tests and benchmarks of the per-row cost.
    std::size_t RowBytes() const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

  private:
    // A row: cell count, a width flag, the cell lengths (1 or 4 bytes each), then the texts.
    using RowBlock = std::unique_ptr<char[]>;

    static RowBlock MakeRow(const std::vector<std::string_view>& cells);
    static std::vector<std::string_view> CellsOf(const RowBlock& row);
    static std::string_view CellOf(const RowBlock& row, std::size_t column);
    static std::size_t BlockSize(const RowBlock& row);

    void SetStoredCell(RowBlock& block, std::size_t column, std::string_view text);
    void FlushPending();
    std::string_view CellAt(int row, std::size_t column) const;

    std::deque<RowBlock> rows;
    // The row inserted last, while its cells are still being written (-1: none); its slot in
    // rows stays empty until it is flushed into a block.
    int pendingRow = -1;
    std::vector<std::string> pendingCells;
    std::vector<Column> columns;
    bool redrawOn = true;
};

}  // namespace platform
