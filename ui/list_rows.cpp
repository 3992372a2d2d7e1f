#include "ui/list_rows.h"

#include <charconv>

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
    return std::string(StatusName(status));
}

DecimalCell::DecimalCell(std::int32_t value) {
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    length = static_cast<std::size_t>(result.ptr - digits.data());
}

RowView::RowView(const OrderData& order) : order(order), id(order.id), effort(order.effort) {}

std::string_view RowView::operator[](std::size_t column) const {
    switch (column) {
        case 0:
            return id.Text();
        case 1:
            return order.title;
        case 2:
            return order.costCentre;
        case 3:
            return effort.Text();
        case 4:
            return StatusName(order.status);
        default:
            return std::string_view();
    }
}

RowTexts RowOf(const OrderData& order) {
    const RowView row(order);
    RowTexts texts;
    for (std::size_t column = 0; column < texts.size(); ++column) {
        texts[column] = std::string(row[column]);
    }
    return texts;
}

void ForEachOrderDescending(const COrderTable& table,
                            const std::function<void(const OrderData&)>& visit) {
    table.ForEachOrderDescending(visit);
}

std::optional<std::int32_t> OrderIdOfRow(int selectionMark, const std::string& firstCellText) {
    if (selectionMark == -1) {
        return std::nullopt;
    }
    return platform::NumberOfText(firstCellText);
}

}  // namespace list_rows
