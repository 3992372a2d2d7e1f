#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Rows that a list reads from their owner when it shows them, instead of holding copies of
// their texts. The owner numbers its rows from 0.
class CListRowSource {
  public:
    virtual ~CListRowSource() = default;
    // Cells per row.
    virtual int CellCount() const = 0;
    // Writes the text of a cell of the owner's row to text.
    virtual void Cell(std::size_t row, int column, std::string& text) const = 0;
};

// The rows and columns behind a list control in report mode: plain UTF-8 cell texts, packed
// back to back in large chunks and turned into QStrings only when the view asks for a cell.
// While redraw is off the model signals nothing per change; turning it on again tells the view
// once that everything changed.
class CListModel : public QAbstractItemModel {
    Q_OBJECT

  public:
    explicit CListModel(QObject* parent = nullptr);
    ~CListModel() override;

    struct Column {
        std::string heading;
        int format;  // LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER
    };

    int RowCount() const { return static_cast<int>(rowsBottomUp.size() + sourceCount); }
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
    void AppendSourceRows(const CListRowSource* source, std::size_t count);

    int InsertColumn(int index, std::string heading, int format);
    bool DeleteColumn(int index);
    const Column* ColumnAt(int index) const;

    // Brackets many changes with one reset of the views, instead of one signal per change.
    void SetRedraw(bool redraw);
    bool IsRedrawOn() const { return redrawOn; }

    // Bytes of the stored rows, for tests and benchmarks of the per-row cost.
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
    // Rows live back to back in large chunks, so a million rows cost a few hundred heap blocks
    // and deleting them all frees only those.
    class RowStore {
      public:
        // Room for a row of size bytes; it stays where it is until Clear.
        char* Allocate(std::size_t size);
        // The bytes of a row that has been replaced by another; reclaimed by a compaction.
        void Release(std::size_t size) { deadBytes += size; }
        std::size_t LiveBytes() const { return usedBytes - deadBytes; }
        std::size_t DeadBytes() const { return deadBytes; }
        // Forgets every row; keepChunks keeps their memory for the rows that follow.
        void Clear(bool keepChunks);
        // Frees the kept memory that no row has taken again.
        void ReleaseSpare();

      private:
        struct Chunk {
            std::unique_ptr<char[]> bytes;
            std::size_t size = 0;
            std::size_t used = 0;
        };
        std::vector<Chunk> chunks;
        std::vector<Chunk> spare;
        std::size_t usedBytes = 0;
        std::size_t deadBytes = 0;
    };

    // The cells of the row being written, back to back in one buffer.
    class PendingRow {
      public:
        std::size_t Count() const { return ends.size(); }
        std::string_view operator[](std::size_t column) const;
        void Set(std::size_t column, std::string_view value);
        std::size_t TextBytes() const { return text.size(); }
        // Stores the row in one go: its texts already lie back to back.
        const char* StoreInto(RowStore& target) const;
        void Clear();

      private:
        std::size_t CellLength(std::size_t column) const {
            return ends[column] - (column == 0 ? 0 : ends[column - 1]);
        }

        std::string text;
        std::vector<std::size_t> ends;  // where each cell's text ends in text
    };

    // A row's texts, read off its stored form.
    class RowCells {
      public:
        explicit RowCells(const char* row);
        std::size_t Count() const { return count; }
        std::string_view operator[](std::size_t column) const;

      private:
        std::size_t count = 0;
        bool wide = false;
        const char* lengths = nullptr;
        const char* texts = nullptr;
    };

    // Stores a row of the given cells, at most kMaxCells of them; cell(i) gives the i-th text.
    template <typename Cells>
    static const char* StoreRow(RowStore& target, std::size_t count, const Cells& cell);
    static std::size_t RowSize(const char* row);

    void SetStoredCell(std::size_t row, std::size_t column, std::string_view text);
    void FlushPending();
    // Copies the rows into fresh chunks once replaced rows take more room than live ones.
    void CompactIfWasteful();
    std::string_view CellAt(int row, std::size_t column) const;

    const char*& RowAt(std::size_t row) { return rowsBottomUp[rowsBottomUp.size() - 1 - row]; }
    const char* RowAt(std::size_t row) const { return rowsBottomUp[rowsBottomUp.size() - 1 - row]; }
    bool IsSourceRow(std::size_t row) const { return row >= rowsBottomUp.size(); }
    // The stored form of a row, a source row first copied out of its source.
    const char*& StoredRow(std::size_t row);
    const char* CopyOfSourceRow(std::size_t sourceRow);
    // Turns the first count source rows into stored ones, for a change that moves rows.
    void StoreSourceRows(std::size_t count);

    RowStore store;
    // The stored rows from the bottom of the list up: a row inserted at the top, as a fill and
    // a new order insert them, goes on the end of the array.
    std::vector<const char*> rowsBottomUp;
    // Below the stored rows, from the top down: the rows read from the source, and the copies
    // of those that were written to (by their place among the source rows).
    // The list's source rows are the source's rows sourceFirst.. on, sourceCount of them.
    const CListRowSource* source = nullptr;
    std::size_t sourceFirst = 0;
    std::size_t sourceCount = 0;
    std::unordered_map<std::size_t, const char*> sourceCopies;
    mutable std::string sourceText;
    // The row inserted last, while its cells are still being written (-1: none); its slot in
    // rowsBottomUp stays empty until it is flushed into the store.
    int pendingRow = -1;
    PendingRow pending;
    std::vector<Column> columns;
    bool redrawOn = true;
};

}  // namespace platform
