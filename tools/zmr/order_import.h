#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/order_table.h"
#include "tools/zmr/csv_text.h"

// Orders from a CSV in the export's own columns into an order table.
namespace zmr {

struct ImportOptions {
    char delimiter = ',';
    bool raw = false;  // texts as they stand; otherwise the export's formula guard comes off
};

struct ImportRefusal {
    int line = 0;        // where the row begins in the CSV, the header being line 1
    std::string reason;  // German, one line
};

struct ImportResult {
    // The CSV as a whole cannot be read (its header, an unclosed quote, a failed read). Rows
    // before the fault may have been added: the caller then writes nothing.
    std::string error;
    int added = 0;
    int refused = 0;
    // Filled by the overload that takes the whole text; the one that reads a CSV as it goes
    // hands each refusal to its caller instead.
    std::vector<ImportRefusal> refusals;
};

// Adds every row that passes, in file order: the entry dialogs' rules for its kind (a company
// name, or costs without an employee ID, make it external), whole numbers where numbers belong, an
// ID that is free (an empty ID takes the lowest free one), a state 0..3 (or its word), texts the
// file's code page can hold, and for an external row the budget. A refused row changes nothing. A
// blank line is skipped.
ImportResult ImportCsv(std::string_view csv, const ImportOptions& options, COrderTable& table);
// The same, reading the CSV from reader as it goes, so that a large file is never held whole;
// each refused row goes to refused at once.
ImportResult ImportCsv(CsvReader& reader, const ImportOptions& options, COrderTable& table,
                       const std::function<void(const ImportRefusal&)>& refused);

// One row's cells in the export's column order (kCsvHeadings), checked and added as ImportCsv
// checks and adds a row: empty when it was added, else the reason. For other forms of input.
std::string ImportCells(const std::array<std::string, 8>& cells, const ImportOptions& options,
                        COrderTable& table);

}  // namespace zmr
