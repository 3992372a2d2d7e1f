#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "model/order_table.h"
#include "tools/zmr/order_import.h"

// Orders in the form that show --json writes them, into an order table.
namespace zmr {

// The object of show --json: "orders" is read, "remainingBudget", "budgetMessages" and
// "refused" are passed over (the budget is worked out from the orders), any other key refuses
// the whole input. Each order is checked and added by the CSV import's row rules, its values
// taken as the cells of a row: a missing or null value is an empty cell (an ID then takes the
// lowest free one), numbers where the export has numbers, texts where it has texts, the state
// as a number or its word, and "kind", when given, must agree with the fields; a key given twice
// refuses the order, and so does an order of more than 16 MiB, which is not held. A refusal's
// line is the order's index in "orders", counted from 0.
ImportResult ImportJson(std::string_view json, COrderTable& table);

// The same, reading the input from source as it goes (the next bytes into buffer, their count;
// 0 at the end, below 0 on a failed read), so that a large input is never held whole.
using JsonSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;
ImportResult ImportJson(const JsonSource& source, COrderTable& table);

}  // namespace zmr
