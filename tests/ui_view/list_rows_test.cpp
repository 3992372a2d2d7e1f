/*
 * Checks what the order list shows and reads back: headings and widths, the cell texts of an
 * order, the words for its states, and the ID taken from the marked row's first cell. No window is
 * needed, as the functions under test work on plain data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/order_status.h"
#include "ui/list_rows.h"

namespace {

std::vector<std::string> CellsOf(const OrderData& order) {
    const list_rows::RowView row(order);
    std::vector<std::string> cells;
    for (int column = 0; column < list_rows::kColumnCount; ++column) {
        // Copies each cell into a string of its own, so the result does not depend on the row
        // view, which ends with this function.
        cells.emplace_back(row[static_cast<std::size_t>(column)]);
    }
    return cells;
}

TEST(ListRows, ColumnHeadingsAndWidths) {
    const std::vector<std::pair<std::string, int>> expected = {
        {"ID", 50}, {"Titel", 300}, {"Kostenstelle", 150}, {"Aufwand", 150}, {"Status", 100}};
    std::vector<std::pair<std::string, int>> columns;
    for (const list_rows::ColumnLayout& column : list_rows::kColumns) {
        columns.emplace_back(column.heading, column.width);
    }
    EXPECT_EQ(columns, expected);
}

TEST(ListRows, FiveCellTextsOfAnOrder) {
    OrderData order;
    order.id = 12;
    order.title = "Dach prüfen";
    order.costCentre = "K-7";
    order.effort = -3;
    order.status = 1;
    EXPECT_EQ(CellsOf(order),
              (std::vector<std::string>{"12", "Dach prüfen", "K-7", "-3", "in Arbeit"}));
    // CellsOf() builds a new view on each call, so the changed order is read afresh.
    order.effort = 1000;
    order.status = 3;
    EXPECT_EQ(CellsOf(order)[list_rows::kEffortColumn], "1000");
    EXPECT_EQ(CellsOf(order)[list_rows::kStatusColumn], "erledigt");
}

TEST(ListRows, StatusTexts) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "vergeben"}, {1, "in Arbeit"},   {2, "abgenommen"},
        {3, "erledigt"}, {kStatusCount, ""}, {-1, ""},
    };
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(StatusName(status), text) << status;
    }
}

TEST(ListRows, OrderIdFromTheMarkedRowsFirstCell) {
    // Row -1 means no row is marked: there is no ID, whatever the text says.
    EXPECT_EQ(list_rows::OrderIdOfRow(-1, "5"), std::nullopt);
    // Leading digits count and the rest is ignored, so "  12x" gives 12. Text without a number
    // gives 0, not an empty result, and 99999999999 stops at the largest 32-bit value.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"5", 5},
        {"007", 7},
        {"  12x", 12},
        {"-4", -4},
        {"", 0},
        {"abc", 0},
        {"99999999999", 2147483647},
    };
    for (const auto& [text, id] : cases) {
        EXPECT_EQ(list_rows::OrderIdOfRow(0, text), id) << text;
    }
}

}  // namespace
