#pragma once

#include "model/order_table.h"
#include "tools/zmr/output.h"

// The orders of a table in the tool's output forms, ascending by ID.
namespace zmr {

// A readable table of all eight fields with the state as its word, then a summary line.
void WriteTable(const COrderTable& table, BufferedWriter& out);

// {"orders":[…],"remainingBudget":…,"budgetMessages":…} and a line break.
void WriteJson(const COrderTable& table, int budgetMessages, BufferedWriter& out);

// A header row, then one row per order; CRLF line ends as RFC 4180 has them.
void WriteCsv(const COrderTable& table, char delimiter, BufferedWriter& out);

}  // namespace zmr
