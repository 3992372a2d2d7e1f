#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/order_data.h"

// The list's rows as plain texts: its columns, the five cell texts of an order, and how a row's
// first cell leads back to its order. No widgets involved.
namespace list_rows {

// The list's columns, left to right.
enum Column : int {
    kIdColumn,
    kTitleColumn,
    kCostCentreColumn,
    kEffortColumn,
    kStatusColumn,
};
constexpr int kColumnCount = kStatusColumn + 1;

struct ColumnSpec {
    const char* heading;
    int width;  // pixels
};

// "ID" 50, "Titel" 300, "Kostenstelle" 150, "Aufwand" 150, "Status" 100.
const std::array<ColumnSpec, kColumnCount>& Columns();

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
