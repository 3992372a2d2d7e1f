#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/order_table.h"
#include "ui/entry_rules.h"

// What the order commands do to the table once their dialogs have been answered, without the
// dialogs and the list: the window's commands and zmr's edits both go through here, so that a
// script changes a document exactly as the window does.

enum class OrderKind { Internal, External };

// The entry dialog's rules for an order of that kind.
std::span<const EntryRule> EntryRulesOf(OrderKind kind);

// The ID the new-order command proposes, as the ID edit shows it: the lowest free one.
std::string ProposedOrderId(const COrderTable& table);

// Adds the order as the new-order command does after its entry dialog closed with OK: the
// numbers of the ID, effort, employee ID and cost texts, the other texts as typed. An external
// order is charged to the budget first; when the budget refuses, the table has issued its
// message, nothing was added and the result is false. The texts are taken to have passed the
// rules of their kind.
bool AddEnteredOrder(COrderTable& table, OrderKind kind, const std::string& idText,
                     const EntryTexts& texts);

// The state change confirmed with OK: a state outside 0..3 and an ID without an order change
// nothing.
void ChangeOrderStatus(COrderTable& table, std::int32_t id, std::int32_t status);

// Deleting the completed orders confirmed with "Ja": every order in "erledigt" leaves the table
// and its ID is free again. Returns how many left.
std::int32_t DeleteDoneOrders(COrderTable& table);
