#include "ui/list_rows.h"

#include <charconv>

#include "model/order_status.h"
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

DecimalCell::DecimalCell(std::int32_t value) {
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    length = static_cast<std::size_t>(result.ptr - digits.data());
}

RowView::RowView(const OrderData& order) : order(order), id(order.id), effort(order.effort) {}

std::string_view RowView::operator[](std::size_t column) const {
    switch (column) {
        case kIdColumn:
            return id.Text();
        case kTitleColumn:
            return order.title;
        case kCostCentreColumn:
            return order.costCentre;
        case kEffortColumn:
            return effort.Text();
        case kStatusColumn:
            return StatusName(order.status);
        default:
            return std::string_view();
    }
}

std::optional<std::int32_t> OrderIdOfRow(int selectionMark, const std::string& firstCellText) {
    if (selectionMark == -1) {
        return std::nullopt;
    }
    return platform::NumberOfText(firstCellText);
}

}  // namespace list_rows
