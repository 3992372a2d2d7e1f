/*
 * Turns an order into cell texts without heap strings and turns a row's first cell back into an
 * order ID.
 */
#include "ui/list_rows.h"

#include <charconv>

#include "model/order_status.h"
#include "platform/core/number_text.h"

namespace list_rows {

// Eleven characters hold even the longest value, sign included, so to_chars cannot run out of room
// and its error code needs no check.
DecimalCell::DecimalCell(std::int32_t value) {
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    length = static_cast<std::size_t>(result.ptr - digits.data());
}

// Both numbers are formatted once, here; the views of these two cells point into this object and
// must not outlive it.
RowView::RowView(const OrderData& order) : order(order), id(order.id), effort(order.effort) {}

std::string_view RowView::operator[](std::size_t column) const {
    // Tested before the cast: column 5 or above gives an empty text.
    if (column >= kColumns.size()) {
        return std::string_view();
    }
    // No default: a column without its case here does not compile.
    switch (static_cast<Column>(column)) {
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
        case kColumnCount:
            break;
    }
    return std::string_view();
}

std::optional<std::int32_t> OrderIdOfRow(int selectionMark, const std::string& firstCellText) {
    if (selectionMark == -1) {
        return std::nullopt;
    }
    return platform::NumberOfText(firstCellText);
}

}  // namespace list_rows
