#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/order_data.h"

class COrderTable;

// The list's rows as plain texts: which orders get a row, in which order, with which five
// cell texts, and how a row's first cell leads back to its order. No widgets involved.
namespace list_rows {

constexpr int kColumnCount = 5;

struct ColumnSpec {
    const char* heading;
    int width;  // pixels
};

// "ID" 50, "Titel" 300, "Kostenstelle" 150, "Aufwand" 150, "Status" 100.
const std::array<ColumnSpec, kColumnCount>& Columns();

using RowTexts = std::array<std::string, kColumnCount>;

// The five cell texts of an order: ID, title, cost centre, effort, status.
RowTexts RowOf(const OrderData& order);

// The Status column's text of a state; empty for a value outside 0..3.
std::string ListStatusText(std::int32_t status);

// Every occupied slot from the highest ID down to 0, the order in which the list receives
// them (each at the top, so the list ends in ascending order).
void ForEachOrderDescending(const COrderTable& table,
                            const std::function<void(const OrderData&)>& visit);

// The order ID of a row from its first cell, or nothing when no row is marked (-1).
std::optional<std::int32_t> OrderIdOfRow(int selectionMark, const std::string& firstCellText);

}  // namespace list_rows
