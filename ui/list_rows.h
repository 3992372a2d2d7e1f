#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/order_data.h"

// The list's rows as plain texts: its columns, the five cell texts of an order, and how a row's
// first cell leads back to its order. No widgets involved.
namespace list_rows {

// The list's columns, left to right; kColumnCount counts them.
enum Column : int {
    kIdColumn,
    kTitleColumn,
    kCostCentreColumn,
    kEffortColumn,
    kStatusColumn,
    kColumnCount
};

struct ColumnLayout {
    Column column;
    const char* heading;
    int width;  // pixels
};

// Every column with its heading and initial width: the one table that the view's columns and
// the tests follow. A new column is an enumerator above, a row here and its cell in RowView.
inline constexpr auto kColumns = std::to_array<ColumnLayout>({
    {kIdColumn, "ID", 50},
    {kTitleColumn, "Titel", 300},
    {kCostCentreColumn, "Kostenstelle", 150},
    {kEffortColumn, "Aufwand", 150},
    {kStatusColumn, "Status", 100},
});

namespace detail {
constexpr bool EveryColumnInItsPlace() {
    if (kColumns.size() != static_cast<std::size_t>(kColumnCount)) {
        return false;
    }
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (kColumns[i].column != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::EveryColumnInItsPlace(),
              "kColumns needs one row per column, in the order of the enumerators");

inline const std::array<ColumnLayout, kColumnCount>& Columns() {
    return kColumns;
}

// The decimal text of a number in a buffer of its own, so that a cell can be written without
// a heap string.
class DecimalCell {
  public:
    explicit DecimalCell(std::int32_t value);
    std::string_view Text() const { return std::string_view(digits.data(), length); }

  private:
    std::array<char, 11> digits{};  // "-2147483648"
    std::size_t length = 0;
};

// The five cell texts of an order (ID, title, cost centre, effort, status) as views into the
// order and into its own number buffers; valid while the order lives.
class RowView {
  public:
    explicit RowView(const OrderData& order);
    std::string_view operator[](std::size_t column) const;

  private:
    const OrderData& order;
    DecimalCell id;
    DecimalCell effort;
};

// The order ID of a row from its first cell, or nothing when no row is marked (-1).
std::optional<std::int32_t> OrderIdOfRow(int selectionMark, const std::string& firstCellText);

}  // namespace list_rows
