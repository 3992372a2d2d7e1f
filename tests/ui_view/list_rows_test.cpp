#include <gtest/gtest.h>

#include "model/order_table.h"
#include "ui/list_rows.h"

namespace {

TEST(ListRows, FiveCellTextsOfAnOrder) {
    OrderData order;
    order.id = 12;
    order.title = "Dach prüfen";
    order.costCentre = "K-7";
    order.effort = -3;
    order.status = 1;
    EXPECT_EQ(list_rows::RowOf(order),
              (list_rows::RowTexts{"12", "Dach prüfen", "K-7", "-3", "in Arbeit"}));
    order.effort = 1000;
    order.status = 3;
    EXPECT_EQ(list_rows::RowOf(order)[3], "1000");
    EXPECT_EQ(list_rows::RowOf(order)[4], "erledigt");
}

TEST(ListRows, StatusTexts) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "vergeben"}, {1, "in Arbeit"}, {2, "abgenommen"}, {3, "erledigt"}, {4, ""}, {-1, ""},
    };
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(list_rows::ListStatusText(status), text) << status;
    }
}

TEST(ListRows, OccupiedSlotsOnlyFromTheHighestIdDown) {
    COrderTable table;
    table.AddInternal(4, "vier", "K", 1, 7);
    table.AddInternal(0, "null", "K", 1, 7);
    table.AddInternal(3, "drei", "K", 1, 7);
    std::vector<std::int32_t> ids;
    list_rows::ForEachOrderDescending(table, [&ids](const OrderData& o) { ids.push_back(o.id); });
    EXPECT_EQ(ids, (std::vector<std::int32_t>{4, 3, 0}));

    COrderTable empty;
    list_rows::ForEachOrderDescending(empty, [](const OrderData&) { FAIL(); });
}

TEST(ListRows, OrderIdFromTheMarkedRowsFirstCell) {
    EXPECT_EQ(list_rows::OrderIdOfRow(-1, "5"), std::nullopt);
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
