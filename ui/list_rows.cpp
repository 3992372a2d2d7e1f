#include "ui/list_rows.h"

#include "model/order_status.h"
#include "model/order_table.h"
#include "platform/core/number_text.h"

namespace list_rows {

const std::array<ColumnSpec, kColumnCount>& Columns() {
    static const std::array<ColumnSpec, kColumnCount> columns = {{
        {"ID", 50},
        {"Titel", 300},
        {"Kostenstelle", 150},
        {"Aufwand", 150},
        {"Status", 100},
    }};
    return columns;
}

std::string ListStatusText(std::int32_t status) {
    switch (status) {
        case StatusAssigned:
            return "vergeben";
        case StatusInProgress:
            return "in Arbeit";
        case StatusAccepted:
            return "abgenommen";
        case StatusDone:
            return "erledigt";
        default:
            return std::string();
    }
}

RowTexts RowOf(const OrderData& order) {
    return {platform::DecimalText(order.id), order.title, order.costCentre,
            platform::DecimalText(order.effort), ListStatusText(order.status)};
}

void ForEachOrderDescending(const COrderTable& table,
                            const std::function<void(const OrderData&)>& visit) {
    for (std::int32_t i = table.LastIndex(); i >= 0; --i) {
        if (table.IsFree(i)) {
            continue;
        }
        OrderData data;
        table.GetData(i, data);
        visit(data);
    }
}

std::optional<std::int32_t> OrderIdOfRow(int selectionMark, const std::string& firstCellText) {
    if (selectionMark == -1) {
        return std::nullopt;
    }
    return platform::NumberOfText(firstCellText);
}

}  // namespace list_rows
