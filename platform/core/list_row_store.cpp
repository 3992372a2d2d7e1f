/*
 * Packs a list's cell texts into large chunks with one pointer per stored row, and reads untouched
 * source rows straight from a ListRowSource. Stored rows come first in the list, held in reverse,
 * and source rows follow; an edited source row is copied and looked up by its offset. A newly
 * inserted row gathers in a scratch row until the next insert or bulk step flushes it. Packed rows
 * are never edited in place: a change writes a new row and counts the old one as dead, until
 * compaction moves the live rows to fresh chunks.
 */
#include "platform/core/list_row_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

namespace platform {

namespace {

// Large enough that a million rows take a few hundred chunks, small enough that a short list
// touches little of its one chunk.
constexpr std::size_t kChunkBytes = 256 * 1024;

}  // namespace

// Bump allocation from the last chunk; whatever is left at the end of the one before stays unused.
// Row pointers survive later calls because the chunk list moves only the owners, not the bytes.
char* ListRowStore::Chunks::Allocate(std::size_t size) {
    if (chunks.empty() || chunks.back().size - chunks.back().used < size) {
        if (!spare.empty() && spare.back().size >= size) {
            chunks.push_back(std::move(spare.back()));
            spare.pop_back();
            chunks.back().used = 0;
        } else {
            // A row larger than a chunk gets a chunk of its own.
            const std::size_t chunkSize = std::max(size, kChunkBytes);
            chunks.push_back(
                Chunk{std::make_unique_for_overwrite<char[]>(chunkSize), chunkSize, 0});
        }
    }
    Chunk& chunk = chunks.back();
    char* row = chunk.bytes.get() + chunk.used;
    chunk.used += size;
    usedBytes += size;
    return row;
}

// Every row pointer into these chunks is dead afterwards, so the caller must drop its own. With
// chunks A, B, C the spares become C, B, A, and Allocate takes A from the back first.
void ListRowStore::Chunks::Clear(bool keepChunks) {
    if (keepChunks) {
        // Refilled in the order they were filled, so the memory touched first is reused first.
        std::move(chunks.rbegin(), chunks.rend(), std::back_inserter(spare));
        chunks.clear();
    } else {
        // Swapping with an empty vector also frees the vector's own storage, which clear() would
        // keep.
        std::vector<Chunk>().swap(chunks);
        ReleaseSpare();
    }
    usedBytes = 0;
    deadBytes = 0;
}

void ListRowStore::Chunks::ReleaseSpare() {
    std::vector<Chunk>().swap(spare);
}

// ends[i] is where cell i stops in the joined text: "ab", "", "c" give the text "abc" and ends 2,
// 2, 3, so cell 1 is empty and cell 2 runs from 2 to 3.
std::string_view ListRowStore::PendingRow::operator[](std::size_t column) const {
    if (column >= ends.size()) {
        return std::string_view();
    }
    const std::size_t begin = column == 0 ? 0 : ends[column - 1];
    return std::string_view(text).substr(begin, ends[column] - begin);
}

void ListRowStore::PendingRow::Set(std::size_t column, std::string_view value) {
    // Skipped columns get the current text length as their end and so read as empty: with ends
    // {2}, setting column 3 to "xy" gives {2, 2, 2, 4}.
    if (column >= ends.size()) {
        // The usual case: cells written left to right, each appended.
        ends.resize(column, text.size());
        text.append(value);
        ends.push_back(text.size());
        return;
    }
    const std::size_t begin = column == 0 ? 0 : ends[column - 1];
    const std::size_t oldLength = ends[column] - begin;
    text.replace(begin, oldLength, value);
    // Every end from this cell on shifts by the change in length: replacing a 2-byte cell 0 by 4
    // bytes turns ends {2, 5} into {4, 7}. Subtracting first cannot wrap, since each of these ends
    // is at least oldLength.
    for (std::size_t i = column; i < ends.size(); ++i) {
        ends[i] = ends[i] - oldLength + value.size();
    }
}

// Writes the same layout as StoreRow, but copies the text in one go because the cells already lie
// end to end. The two must stay in step, as RowCells reads both.
const char* ListRowStore::PendingRow::StoreInto(Chunks& target) const {
    std::size_t count = std::min(ends.size(), kMaxCells);
    while (count > 0 && CellLength(count - 1) == 0) {
        --count;
    }
    // The end of the last kept cell is the length of all kept text; anything beyond it belongs to
    // cells cut off by kMaxCells.
    const std::size_t textBytes = count == 0 ? 0 : ends[count - 1];
    bool wide = false;
    for (std::size_t i = 0; i < count; ++i) {
        wide = wide || CellLength(i) > 255;
    }
    if (wide) {
        // Rare: leave the long lengths to the general writer.
        return StoreRow(target, count, [this](std::size_t i) { return (*this)[i]; });
    }
    char* row = target.Allocate(2 + count + textBytes);
    row[0] = static_cast<char>(count);
    row[1] = 0;
    for (std::size_t i = 0; i < count; ++i) {
        row[2 + i] = static_cast<char>(static_cast<unsigned char>(CellLength(i)));
    }
    if (textBytes > 0) {
        std::memcpy(row + 2 + count, text.data(), textBytes);
    }
    return row;
}

void ListRowStore::PendingRow::Clear() {
    text.clear();
    ends.clear();
}

// Row layout: a count byte, a wide flag, the lengths (one byte each, or four when wide), then the
// texts without separators. "ab", "", "c" take 2 + 3 + 3 = 8 bytes.
ListRowStore::RowCells::RowCells(const char* row) {
    if (row == nullptr) {
        return;
    }
    // Through unsigned char, since a count above 127 would turn negative where char is signed.
    count = static_cast<unsigned char>(row[0]);
    wide = row[1] != 0;
    lengths = row + 2;
    texts = lengths + count * (wide ? 4 : 1);
}

std::string_view ListRowStore::RowCells::operator[](std::size_t column) const {
    if (column >= count) {
        return std::string_view();
    }
    const auto lengthAt = [this](std::size_t i) -> std::size_t {
        if (!wide) {
            return static_cast<unsigned char>(lengths[i]);
        }
        std::uint32_t length = 0;
        // Rows are packed at any byte offset, so a four-byte length may be unaligned and is copied
        // out rather than read through a pointer.
        std::memcpy(&length, lengths + 4 * i, 4);
        return length;
    };
    // No offsets are stored: the start of a cell is the sum of the lengths before it, so a read
    // costs more the further right the column is.
    const char* text = texts;
    for (std::size_t i = 0; i < column; ++i) {
        text += lengthAt(i);
    }
    return std::string_view(text, lengthAt(column));
}

// Calls cell(i) several times for the same index, to trim, measure and copy, so it must return the
// same text each time. The views may point into rows already in target, because allocating does
// not move them.
template <typename Cells>
const char* ListRowStore::StoreRow(Chunks& target, std::size_t count, const Cells& cell) {
    count = std::min(count, kMaxCells);
    // Trailing empty cells are the same as cells never set; they take no room.
    while (count > 0 && cell(count - 1).empty()) {
        --count;
    }
    bool wide = false;
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = cell(i).size();
        // One cell over 255 bytes makes all lengths of the row four bytes wide.
        wide = wide || length > 255;
        textBytes += length;
    }
    const std::size_t lengthBytes = wide ? 4 : 1;
    char* row = target.Allocate(2 + count * lengthBytes + textBytes);
    row[0] = static_cast<char>(count);
    row[1] = static_cast<char>(wide ? 1 : 0);
    char* lengths = row + 2;
    char* text = lengths + count * lengthBytes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view value = cell(i);
        if (wide) {
            const auto length = static_cast<std::uint32_t>(value.size());
            std::memcpy(lengths + 4 * i, &length, 4);
        } else {
            lengths[i] = static_cast<char>(static_cast<unsigned char>(value.size()));
        }
        // An empty cell may have no data pointer at all; memcpy must not see it.
        if (!value.empty()) {
            std::memcpy(text, value.data(), value.size());
            text += value.size();
        }
    }
    return row;
}

// Must match what StoreRow allocated, as the dead-byte count relies on it. The row must not be
// null.
std::size_t ListRowStore::RowSize(const char* row) {
    const RowCells cells(row);
    std::size_t size = 2 + cells.Count() * (row[1] != 0 ? 4 : 1);
    for (std::size_t i = 0; i < cells.Count(); ++i) {
        size += cells[i].size();
    }
    return size;
}

void ListRowStore::InsertRow(std::size_t index, std::string_view text) {
    // The pending row is known by its index, which the insertion below could shift, so it is
    // stored first.
    FlushPending();
    // Only stored rows can have a new row among them. With 3 stored rows and index 5, the first 2
    // source rows are stored first; at index 3 the new row simply goes between the stored and the
    // source rows.
    if (index > rowsBottomUp.size()) {
        StoreSourceRows(index - rowsBottomUp.size());
    }
    // The new row's cells usually follow one by one: they gather in the scratch row and are
    // stored together when the next row comes, instead of the row being rewritten per cell.
    rowsBottomUp.insert(rowsBottomUp.end() - static_cast<std::ptrdiff_t>(index), nullptr);
    // The row's slot stays null until FlushPending fills it, so until then the row must be read
    // through pending.
    pendingRow = index;
    pending.Set(0, text);
}

bool ListRowStore::SetCell(std::size_t row, std::size_t column, std::string_view text) {
    if (column >= kMaxCells) {
        return false;
    }
    if (row == pendingRow) {
        pending.Set(column, text);
    } else {
        SetStoredCell(row, column, text);
    }
    return true;
}

const char*& ListRowStore::StoredRow(std::size_t row) {
    if (!IsSourceRow(row)) {
        return RowAt(row);
    }
    const std::size_t at = row - rowsBottomUp.size();
    // Keyed by the offset from sourceFirst, not by the list row, so inserting stored rows above
    // leaves the keys valid.
    auto [copy, added] = sourceCopies.try_emplace(at, nullptr);
    if (added) {
        copy->second = CopyOfSourceRow(sourceFirst + at);
    }
    return copy->second;
}

// sourceRow counts in the source itself, with sourceFirst already added. The cells are fetched
// into strings first because StoreRow asks for each more than once.
const char* ListRowStore::CopyOfSourceRow(std::size_t sourceRow) {
    std::vector<std::string> cells(static_cast<std::size_t>(std::max(source->CellCount(), 0)));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        source->Cell(sourceRow, static_cast<int>(i), cells[i]);
    }
    return StoreRow(store, cells.size(),
                    [&cells](std::size_t i) { return std::string_view(cells[i]); });
}

void ListRowStore::StoreSourceRows(std::size_t count) {
    count = std::min(count, sourceCount);
    if (count == 0) {
        return;
    }
    // They join the stored rows at the bottom, the first source row lowest but one.
    std::vector<const char*> stored(count);
    // Filled back to front to match rowsBottomUp: for count 3 the order is source rows 2, 1, 0,
    // then the rows stored before. Rows already edited hand over their copy instead of being read
    // again.
    for (std::size_t i = 0; i < count; ++i) {
        const auto copy = sourceCopies.find(i);
        stored[count - 1 - i] =
            copy != sourceCopies.end() ? copy->second : CopyOfSourceRow(sourceFirst + i);
    }
    rowsBottomUp.insert(rowsBottomUp.begin(), stored.begin(), stored.end());
    sourceFirst += count;
    sourceCount -= count;
    // Offsets count from sourceFirst, which has just advanced: with count 2 a copy at 5 moves to
    // 3, while those at 0 and 1 now belong to rowsBottomUp.
    std::unordered_map<std::size_t, const char*> moved;
    for (const auto& [at, row] : sourceCopies) {
        if (at >= count) {
            moved.emplace(at - count, row);
        }
    }
    sourceCopies = std::move(moved);
    if (sourceCount == 0) {
        source = nullptr;
        sourceFirst = 0;
    }
}

// Only the pointer is kept, so the source must outlive its rows here, until they are all stored or
// Clear is called.
void ListRowStore::AppendSourceRows(const ListRowSource* rowSource, std::size_t count) {
    FlushPending();
    // Rows of another source, or of an earlier call, keep what they show.
    StoreSourceRows(sourceCount);
    if (count == 0) {
        return;
    }
    source = rowSource;
    sourceFirst = 0;
    sourceCount = count;
}

void ListRowStore::SetStoredCell(std::size_t row, std::size_t column, std::string_view text) {
    // A reference to the slot, so assigning below updates the list or the source copy alike.
    // Setting column 4 of a two-cell row leaves columns 2 and 3 empty.
    const char*& slot = StoredRow(row);
    const char* old = slot;
    const RowCells cells(old);
    // The new row is built from views into the old one, which stays in place until a compaction.
    slot = StoreRow(store, std::max(cells.Count(), column + 1),
                    [&](std::size_t i) { return i == column ? text : cells[i]; });
    if (old != nullptr) {
        store.Release(RowSize(old));
    }
    // Last, because old and cells point into chunks that a compaction frees.
    CompactIfWasteful();
}

void ListRowStore::FlushPending() {
    if (pendingRow == kNoRow) {
        return;
    }
    RowAt(pendingRow) = pending.StoreInto(store);
    pendingRow = kNoRow;
    pending.Clear();
}

void ListRowStore::CompactIfWasteful() {
    // Both limits must be reached, so small lists are left alone and a compaction copies no more
    // live bytes than it drops dead ones: 300 KB dead compacts beside 200 KB live, but not beside
    // 1 MB.
    if (store.DeadBytes() < kChunkBytes || store.DeadBytes() < store.LiveBytes()) {
        return;
    }
    Chunks fresh;
    const auto move = [&fresh](const char*& row) {
        // Null is the slot of a row still pending, which can be there while another row is edited.
        if (row != nullptr) {
            const RowCells cells(row);
            row = StoreRow(fresh, cells.Count(), [&cells](std::size_t i) { return cells[i]; });
        }
    };
    for (const char*& row : rowsBottomUp) {
        move(row);
    }
    for (auto& copy : sourceCopies) {
        move(copy.second);
    }
    store = std::move(fresh);
}

// The view is short-lived: for an uncopied source row it points into sourceText, which the next
// such call overwrites; otherwise it lasts until the row's storage changes.
std::string_view ListRowStore::CellAt(std::size_t row, std::size_t column) const {
    if (row == pendingRow) {
        return pending[column];
    }
    const std::size_t at = row;
    if (!IsSourceRow(at)) {
        return RowCells(RowAt(at))[column];
    }
    const std::size_t sourceRow = at - rowsBottomUp.size();
    if (const auto copy = sourceCopies.find(sourceRow); copy != sourceCopies.end()) {
        return RowCells(copy->second)[column];
    }
    sourceText.clear();
    if (column < static_cast<std::size_t>(std::max(source->CellCount(), 0))) {
        source->Cell(sourceFirst + sourceRow, static_cast<int>(column), sourceText);
    }
    return sourceText;
}

void ListRowStore::Clear(bool keepMemory) {
    // Rows about to be written anew (a refill) find their memory kept for them.
    if (keepMemory) {
        rowsBottomUp.clear();
    } else {
        std::vector<const char*>().swap(rowsBottomUp);
    }
    store.Clear(keepMemory);
    source = nullptr;
    sourceFirst = 0;
    sourceCount = 0;
    // The copies point into the chunks just given up, so they must go with them.
    sourceCopies.clear();
    pendingRow = kNoRow;
    pending.Clear();
}

void ListRowStore::DeleteCell(std::size_t column) {
    // Afterwards no slot is null and no row is left to the source, which cannot drop a column
    // itself.
    FlushPending();
    StoreSourceRows(sourceCount);
    // Every row loses a cell, so all of them move into fresh chunks at once.
    Chunks fresh;
    for (const char*& row : rowsBottomUp) {
        const RowCells cells(row);
        // Deleting column 1 of A, B, C, D keeps three cells, with index 1 reading C and 2 reading
        // D. Rows too short to have the column are copied unchanged.
        row = StoreRow(fresh, cells.Count() > column ? cells.Count() - 1 : cells.Count(),
                       [&](std::size_t i) { return cells[i < column ? i : i + 1]; });
    }
    store = std::move(fresh);
}

void ListRowStore::Settle() {
    FlushPending();
    store.ReleaseSpare();
    // Shrinks only when less than half is in use, since it may copy the whole list: a capacity of
    // 1000 shrinks at 400 rows but not at 600.
    if (rowsBottomUp.capacity() / 2 > rowsBottomUp.size()) {
        rowsBottomUp.shrink_to_fit();
    }
}

std::size_t ListRowStore::RowBytes() const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < rowsBottomUp.size(); ++i) {
        if (i == pendingRow) {
            // An upper estimate at four bytes per length; the packed row may be smaller. Its slot
            // is null, so RowSize could not measure it.
            total += 2 + pending.Count() * 4 + pending.TextBytes();
        } else {
            total += RowSize(RowAt(i));
        }
    }
    for (const auto& copy : sourceCopies) {
        total += RowSize(copy.second);
    }
    return total;
}

}  // namespace platform
