#pragma once

#include <vector>

#include "document/load_refusal.h"
#include "model/order_table.h"
#include "tools/zmr/output.h"

// The orders of a table in the tool's output forms, ascending by ID.
namespace zmr {

// A readable table of all eight fields with the state as its word, then a summary line.
void WriteTable(const COrderTable& table, BufferedWriter& out);

// {"orders":[…],"remainingBudget":…,"budgetMessages":…,"refused":[{"record":…,"id":…,
// "cost":…,"effort":…},…]} and a line break.
void WriteJson(const COrderTable& table, int budgetMessages,
               const std::vector<LoadRefusal>& refused, BufferedWriter& out);

// A header row, then one row per order; CRLF line ends as RFC 4180 has them.
void WriteCsv(const COrderTable& table, char delimiter, BufferedWriter& out);

}  // namespace zmr
