#include "platform/qt/list_model.h"

#include <algorithm>

#include "platform/core/qt_text.h"
#include "platform/qt/list_ctrl_styles.h"

namespace platform {

namespace {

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

// Qt lays out a cell's whole text on every paint, however little of it the column shows: a
// 16 MiB title took seconds per repaint, and some hundred million characters crashed the text
// engine. No column is this many characters wide, so the cell still ends in Qt's "…" as before.
constexpr std::size_t kShownCharacters = 4096;

// The text's first kShownCharacters characters (whole UTF-8 sequences), or all of it.
std::string_view ShownPart(std::string_view text) {
    // Every character takes a byte at least: a short text, any cell's usual, is not walked.
    if (text.size() <= kShownCharacters) {
        return text;
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 &&
            ++characters > kShownCharacters) {
            return text.substr(0, i);
        }
    }
    return text;
}

}  // namespace

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

int ListModel::InsertRow(int index, std::string_view text) {
    const int at = std::clamp(index, 0, RowCount());
    if (redrawOn) {
        beginInsertRows(QModelIndex(), at, at);
    }
    rows.InsertRow(static_cast<std::size_t>(at), text);
    if (redrawOn) {
        endInsertRows();
    }
    return at;
}

bool ListModel::SetCell(int row, int column, std::string_view text) {
    if (row < 0 || row >= RowCount() || column < 0 ||
        !rows.SetCell(static_cast<std::size_t>(row), static_cast<std::size_t>(column), text)) {
        return false;
    }
    if (redrawOn && column < ColumnCount()) {
        const QModelIndex changed = createIndex(row, column);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
    return true;
}

void ListModel::AppendSourceRows(const ListRowSource* source, std::size_t count) {
    const int first = RowCount();
    const bool signal = redrawOn && count > 0;
    if (signal) {
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(count) - 1);
    }
    rows.AppendSourceRows(source, count);
    if (signal) {
        endInsertRows();
    }
}

std::string ListModel::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0) {
        return std::string();
    }
    return std::string(
        rows.CellAt(static_cast<std::size_t>(row), static_cast<std::size_t>(column)));
}

void ListModel::DeleteAllRows() {
    if (redrawOn) {
        beginResetModel();
    }
    // Inside a redraw bracket the rows are about to be written anew (a refill): their memory
    // is kept for them, and whatever is left over goes when redraw comes back on.
    rows.Clear(!redrawOn);
    if (redrawOn) {
        endResetModel();
    }
}

int ListModel::InsertColumn(int index, std::string heading, int format) {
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

bool ListModel::DeleteColumn(int index) {
    if (index < 0 || index >= ColumnCount()) {
        return false;
    }
    if (redrawOn) {
        beginRemoveColumns(QModelIndex(), index, index);
    }
    columns.erase(columns.begin() + index);
    rows.DeleteCell(static_cast<std::size_t>(index));
    if (redrawOn) {
        endRemoveColumns();
    }
    return true;
}

void ListModel::SetRedraw(bool redraw) {
    if (redraw == redrawOn) {
        return;
    }
    redrawOn = redraw;
    if (!redraw) {
        beginResetModel();
    } else {
        rows.Settle();
        endResetModel();
    }
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= RowCount() || index.column() >= ColumnCount()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return ToQt(ShownPart(rows.CellAt(static_cast<std::size_t>(index.row()),
                                          static_cast<std::size_t>(index.column()))));
    }
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>(
            AlignmentOf(columns[static_cast<std::size_t>(index.column())].format));
    }
    return QVariant();
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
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

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace platform
