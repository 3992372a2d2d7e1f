#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Rows that a list reads from their owner when it shows them, instead of holding copies of
// their texts. The owner numbers its rows from 0.
class ListRowSource {
  public:
    virtual ~ListRowSource() = default;
    // Cells per row.
    virtual int CellCount() const = 0;
    // Writes the text of a cell of the owner's row to text.
    virtual void Cell(std::size_t row, int column, std::string& text) const = 0;
};

// The rows of a list as plain UTF-8 cell texts, packed back to back in large chunks, and below
// them the rows read from a source. Knows nothing of columns or views: the list's model tells
// its views what changed.
class ListRowStore {
  public:
    // Cells a row can hold; a cell beyond them is never set.
    static constexpr std::size_t kMaxCells = 255;

    std::size_t RowCount() const { return rowsBottomUp.size() + sourceCount; }

    // Inserts a row whose first cell is text at index, which must be at most RowCount().
    void InsertRow(std::size_t index, std::string_view text);
    // Writes a cell of a row below RowCount(); false for a column at or beyond kMaxCells.
    bool SetCell(std::size_t row, std::size_t column, std::string_view text);
    // The text of a cell of a row below RowCount(); empty for a cell that was never set. Valid
    // until the next change or the next read of a source row.
    std::string_view CellAt(std::size_t row, std::size_t column) const;
    // Forgets every row; keepMemory keeps their chunks for the rows that follow, until Settle.
    void Clear(bool keepMemory);
    // Adds the source's rows 0..count-1 below the others, read from source whenever they are
    // shown; source must outlive them. A row that is written to (SetCell) keeps its own copy
    // from then on.
    void AppendSourceRows(const ListRowSource* source, std::size_t count);
    // Every row loses the cell at column; the cells after it move one to the left.
    void DeleteCell(std::size_t column);
    // After a run of changes: the row being written is stored and memory kept for rows that
    // did not come is given back.
    void Settle();

    // Bytes of the stored rows, for tests and benchmarks of the per-row cost.
    std::size_t RowBytes() const;

  private:
    // A row: cell count, a width flag, the cell lengths (1 or 4 bytes each), then the texts.
    // Rows live back to back in large chunks, so a million rows cost a few hundred heap blocks
    // and deleting them all frees only those.
    class Chunks {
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
        const char* StoreInto(Chunks& target) const;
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
    static const char* StoreRow(Chunks& target, std::size_t count, const Cells& cell);
    static std::size_t RowSize(const char* row);

    void SetStoredCell(std::size_t row, std::size_t column, std::string_view text);
    void FlushPending();
    // Copies the rows into fresh chunks once replaced rows take more room than live ones.
    void CompactIfWasteful();

    const char*& RowAt(std::size_t row) { return rowsBottomUp[rowsBottomUp.size() - 1 - row]; }
    const char* RowAt(std::size_t row) const { return rowsBottomUp[rowsBottomUp.size() - 1 - row]; }
    bool IsSourceRow(std::size_t row) const { return row >= rowsBottomUp.size(); }
    // The stored form of a row, a source row first copied out of its source.
    const char*& StoredRow(std::size_t row);
    const char* CopyOfSourceRow(std::size_t sourceRow);
    // Turns the first count source rows into stored ones, for a change that moves rows.
    void StoreSourceRows(std::size_t count);

    Chunks store;
    // The stored rows from the bottom of the list up: a row inserted at the top, as a fill and
    // a new order insert them, goes on the end of the array.
    std::vector<const char*> rowsBottomUp;
    // Below the stored rows, from the top down: the rows read from the source, and the copies
    // of those that were written to (by their place among the source rows).
    // The list's source rows are the source's rows sourceFirst.. on, sourceCount of them.
    const ListRowSource* source = nullptr;
    std::size_t sourceFirst = 0;
    std::size_t sourceCount = 0;
    std::unordered_map<std::size_t, const char*> sourceCopies;
    mutable std::string sourceText;
    // The row inserted last, while its cells are still being written (kNoRow: none); its slot
    // in rowsBottomUp stays empty until it is flushed into the store.
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
    std::size_t pendingRow = kNoRow;
    PendingRow pending;
};

}  // namespace platform
