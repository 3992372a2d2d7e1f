/*
 * Turns the texts of the entry dialogs into calls on the order table, which does the storing, the
 * budget charge and the deleting. Nothing here marks the document as modified or touches the list,
 * so both stay with the caller.
 */
#include "ui/order_edits.h"

#include "platform/core/number_text.h"

using platform::NumberOfText;

std::span<const EntryRule> EntryRulesOf(OrderKind kind) {
    return kind == OrderKind::Internal ? InternalOrderRules() : ExternalOrderRules();
}

std::string ProposedOrderId(const COrderTable& table) {
    return platform::DecimalText(table.LowestFreeId());
}

bool AddEnteredOrder(COrderTable& table, OrderKind kind, const std::string& idText,
                     const EntryTexts& texts) {
    const std::int32_t id = NumberOfText(idText);
    if (kind == OrderKind::Internal) {
        table.AddInternal(id, texts.title, texts.costCentre, NumberOfText(texts.effort),
                          NumberOfText(texts.employeeId));
        // An internal order reports true whatever AddInternal did; only the external path can
        // return false.
        return true;
    }
    return table.AddExternal(id, texts.title, texts.costCentre, NumberOfText(texts.effort),
                             texts.company, NumberOfText(texts.cost));
}

void ChangeOrderStatus(COrderTable& table, std::int32_t id, std::int32_t status) {
    // The table takes the state first and the ID second, the reverse of this function. Both are
    // std::int32_t, so a mix-up would still compile.
    table.SetStatus(status, id);
}

std::int32_t DeleteDoneOrders(COrderTable& table) {
    // Counted before the purge, since the result is the difference: 7 orders before and 5 after
    // give 2.
    const std::int32_t before = table.OrderCount();
    table.PurgeDone();
    return before - table.OrderCount();
}
