#include "platform/qt/list_model.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/qt/list_ctrl_styles.h"

namespace platform {

namespace {

constexpr std::size_t kMaxCells = 255;

QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::Alignment AlignmentOf(int format) {
    switch (format) {
        case LVCFMT_RIGHT:
            return Qt::AlignRight | Qt::AlignVCenter;
        case LVCFMT_CENTER:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

CListModel::CListModel(QObject* parent) : QAbstractItemModel(parent) {}

CListModel::~CListModel() = default;

CListModel::RowBlock CListModel::MakeRow(const std::vector<std::string_view>& cells) {
    const std::size_t count = std::min(cells.size(), kMaxCells);
    bool wide = false;
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        wide = wide || cells[i].size() > 255;
        textBytes += cells[i].size();
    }
    const std::size_t lengthBytes = wide ? 4 : 1;
    RowBlock block = std::make_unique_for_overwrite<char[]>(2 + count * lengthBytes + textBytes);
    block[0] = static_cast<char>(count);
    block[1] = static_cast<char>(wide ? 1 : 0);
    char* lengths = block.get() + 2;
    char* text = lengths + count * lengthBytes;
    for (std::size_t i = 0; i < count; ++i) {
        if (wide) {
            const auto length = static_cast<std::uint32_t>(cells[i].size());
            std::memcpy(lengths + 4 * i, &length, 4);
        } else {
            lengths[i] = static_cast<char>(static_cast<unsigned char>(cells[i].size()));
        }
        // An empty cell may have no data pointer at all; memcpy must not see it.
        if (!cells[i].empty()) {
            std::memcpy(text, cells[i].data(), cells[i].size());
            text += cells[i].size();
        }
    }
    return block;
}

std::vector<std::string_view> CListModel::CellsOf(const RowBlock& row) {
    const std::size_t count = static_cast<unsigned char>(row[0]);
    const bool wide = row[1] != 0;
    const char* lengths = row.get() + 2;
    const char* text = lengths + count * (wide ? 4 : 1);
    std::vector<std::string_view> cells;
    cells.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t length = 0;
        if (wide) {
            std::memcpy(&length, lengths + 4 * i, 4);
        } else {
            length = static_cast<unsigned char>(lengths[i]);
        }
        cells.emplace_back(text, length);
        text += length;
    }
    return cells;
}

std::string_view CListModel::CellOf(const RowBlock& row, std::size_t column) {
    const std::size_t count = static_cast<unsigned char>(row[0]);
    if (column >= count) {
        return std::string_view();
    }
    const bool wide = row[1] != 0;
    const char* lengths = row.get() + 2;
    const char* text = lengths + count * (wide ? 4 : 1);
    const auto lengthAt = [&](std::size_t i) {
        std::uint32_t length = 0;
        if (wide) {
            std::memcpy(&length, lengths + 4 * i, 4);
        } else {
            length = static_cast<unsigned char>(lengths[i]);
        }
        return length;
    };
    for (std::size_t i = 0; i < column; ++i) {
        text += lengthAt(i);
    }
    return std::string_view(text, lengthAt(column));
}

std::size_t CListModel::BlockSize(const RowBlock& row) {
    const std::size_t count = static_cast<unsigned char>(row[0]);
    std::size_t size = 2 + count * (row[1] != 0 ? 4 : 1);
    for (const auto cell : CellsOf(row)) {
        size += cell.size();
    }
    return size;
}

int CListModel::InsertRow(int index, std::string_view text) {
    const int at = std::clamp(index, 0, RowCount());
    FlushPending();
    if (redrawOn) {
        beginInsertRows(QModelIndex(), at, at);
    }
    // The new row's cells usually follow one by one: they gather in the scratch row and become
    // one block when the next row comes, instead of a new block per cell.
    rows.insert(rows.begin() + at, RowBlock());
    pendingRow = at;
    if (pendingCells.empty()) {
        pendingCells.resize(1);
    }
    pendingCells[0].assign(text);
    if (redrawOn) {
        endInsertRows();
    }
    return at;
}

bool CListModel::SetCell(int row, int column, std::string_view text) {
    if (row < 0 || row >= RowCount() || column < 0 ||
        static_cast<std::size_t>(column) >= kMaxCells) {
        return false;
    }
    const auto cell = static_cast<std::size_t>(column);
    if (row == pendingRow) {
        if (pendingCells.size() <= cell) {
            pendingCells.resize(cell + 1);
        }
        pendingCells[cell].assign(text);
    } else {
        SetStoredCell(rows[static_cast<std::size_t>(row)], cell, text);
    }
    if (redrawOn && column < ColumnCount()) {
        const QModelIndex changed = createIndex(row, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
    return true;
}

void CListModel::SetStoredCell(RowBlock& block, std::size_t column, std::string_view text) {
    auto cells = CellsOf(block);
    if (cells.size() <= column) {
        cells.resize(column + 1);
    }
    cells[column] = text;
    // The new block is built from views into the old one, so the old one goes afterwards.
    RowBlock replaced = MakeRow(cells);
    block.swap(replaced);
}

void CListModel::FlushPending() {
    if (pendingRow < 0) {
        return;
    }
    std::vector<std::string_view> cells(pendingCells.begin(), pendingCells.end());
    rows[static_cast<std::size_t>(pendingRow)] = MakeRow(cells);
    pendingRow = -1;
    for (std::string& cell : pendingCells) {
        cell.clear();
    }
}

std::string_view CListModel::CellAt(int row, std::size_t column) const {
    if (row == pendingRow) {
        return column < pendingCells.size() ? std::string_view(pendingCells[column])
                                            : std::string_view();
    }
    return CellOf(rows[static_cast<std::size_t>(row)], column);
}

std::string CListModel::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0) {
        return std::string();
    }
    return std::string(CellAt(row, static_cast<std::size_t>(column)));
}

void CListModel::DeleteAllRows() {
    if (redrawOn) {
        beginResetModel();
    }
    std::deque<RowBlock>().swap(rows);
    pendingRow = -1;
    for (std::string& cell : pendingCells) {
        cell.clear();
    }
    if (redrawOn) {
        endResetModel();
    }
}

int CListModel::InsertColumn(int index, std::string heading, int format) {
    const int at = std::clamp(index, 0, ColumnCount());
    if (redrawOn) {
        beginInsertColumns(QModelIndex(), at, at);
    }
    columns.insert(columns.begin() + at, Column{std::move(heading), format});
    // The texts of the rows keep their cell numbers, as subitems do; only a later SetCell
    // writes the new column.
    if (redrawOn) {
        endInsertColumns();
    }
    return at;
}

bool CListModel::DeleteColumn(int index) {
    if (index < 0 || index >= ColumnCount()) {
        return false;
    }
    if (redrawOn) {
        beginRemoveColumns(QModelIndex(), index, index);
    }
    columns.erase(columns.begin() + index);
    FlushPending();
    for (RowBlock& block : rows) {
        auto cells = CellsOf(block);
        if (static_cast<std::size_t>(index) < cells.size()) {
            cells.erase(cells.begin() + index);
            RowBlock replaced = MakeRow(cells);
            block.swap(replaced);
        }
    }
    if (redrawOn) {
        endRemoveColumns();
    }
    return true;
}

const CListModel::Column* CListModel::ColumnAt(int index) const {
    if (index < 0 || index >= ColumnCount()) {
        return nullptr;
    }
    return &columns[static_cast<std::size_t>(index)];
}

void CListModel::SetRedraw(bool redraw) {
    if (redraw == redrawOn) {
        return;
    }
    redrawOn = redraw;
    if (!redraw) {
        beginResetModel();
    } else {
        FlushPending();
        endResetModel();
    }
}

std::size_t CListModel::RowBytes() const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<int>(i) == pendingRow) {
            total += 2 + pendingCells.size() * 4;
            for (const std::string& cell : pendingCells) {
                total += cell.size();
            }
        } else {
            total += BlockSize(rows[i]);
        }
    }
    return total;
}

QModelIndex CListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

QModelIndex CListModel::parent(const QModelIndex& child) const {
    (void)child;
    return QModelIndex();
}

int CListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount();
}

int CListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

bool CListModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && RowCount() > 0 && ColumnCount() > 0;
}

QVariant CListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= RowCount() || index.column() >= ColumnCount()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return ToQt(CellAt(index.row(), static_cast<std::size_t>(index.column())));
    }
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>(
            AlignmentOf(columns[static_cast<std::size_t>(index.column())].format));
    }
    return QVariant();
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount()) {
        return QVariant();
    }
    const Column& column = columns[static_cast<std::size_t>(section)];
    // Screen readers name a header section by its heading.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        return ToQt(column.heading);
    }
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>(AlignmentOf(column.format));
    }
    return QVariant();
}

Qt::ItemFlags CListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace platform
