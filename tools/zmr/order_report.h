#pragma once

#include <array>
#include <vector>

#include "document/load_refusal.h"
#include "model/order_table.h"
#include "tools/zmr/output.h"

// The orders of a table in the tool's output forms, ascending by ID.
namespace zmr {

// A readable table of all eight fields with the state as its word, then a summary line. Texts
// show control characters as visible escapes and are cut to 40 columns, so that every column
// lines up on a terminal.
void WriteTable(const COrderTable& table, BufferedWriter& out);

// {"orders":[…],"remainingBudget":…,"budgetMessages":…,"refused":[{"record":…,"id":…,
// "cost":…,"effort":…},…]} and a line break.
void WriteJson(const COrderTable& table, int budgetMessages,
               const std::vector<LoadRefusal>& refused, BufferedWriter& out);

struct CsvOptions {
    char delimiter = ',';
    bool guardFormulas = true;  // see WithFormulaGuard
    bool byteOrderMark = false;
    // For a terminal: control characters in the texts as visible escapes (Layout::Keep).
    bool terminal = false;
};

// The export's column headings, in order.
extern const std::array<const char*, 8> kCsvHeadings;

// A header row, then one row per order; CRLF line ends as RFC 4180 has them.
void WriteCsv(const COrderTable& table, const CsvOptions& options, BufferedWriter& out);

}  // namespace zmr
