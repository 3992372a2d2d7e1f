#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/order_table.h"
#include "tools/zmr/csv_decoding.h"

// Orders from a CSV or a spreadsheet's first sheet, in the export's own columns, into an order
// table.
namespace zmr {

struct ImportOptions {
    // Nothing: taken from the header row (',', ';' or a tab, whichever splits it into the
    // export's columns).
    std::optional<char> delimiter;
    bool raw = false;  // texts as they stand; otherwise the CSV export's formula guard comes off
    TextEncoding encoding = TextEncoding::Detect;
    // Every value a document can hold instead of the entry dialogs' rules: an empty title or
    // cost centre, any effort, Bearbeiter ID 0, a cost of 0 or below (a credit); an empty
    // number is 0; a Firmenname alone makes an order external. The budget still decides.
    bool asStored = false;
};

struct ImportRefusal {
    int line = 0;        // where the row begins in the CSV (the sheet's row), the header being 1
    std::string reason;  // German, one line
};

struct ImportResult {
    // The file as a whole cannot be read (its header, an unclosed quote); nothing was added.
    std::string error;
    int added = 0;
    std::vector<ImportRefusal> refusals;  // in file order
};

// One row of cells as read, and the line (or sheet row) it begins on.
struct ImportRow {
    std::vector<std::string> cells;
    int line = 0;
};

// Adds every row that passes: the entry dialogs' rules for its kind (a company name, or costs
// without an employee ID, make it external), whole numbers where numbers belong, an ID that is
// free, a state 0..3 (or its word, in any case, blanks around it allowed), texts the file's code
// page can hold, and for an external row the budget. Rows that name their ID go first, in file
// order; then the rows without one take the lowest free IDs, in file order; with asStored the
// credits of each group come first, so that every order a document's budget carried is carried
// again. A refused row changes nothing. A row of empty cells is skipped.
ImportResult ImportTable(const std::vector<std::string>& header, int headerLine,
                         std::vector<ImportRow> rows, const ImportOptions& options,
                         COrderTable& table);

// The same from the bytes of a CSV, in its encoding (see TextEncoding), with CR LF, LF or CR
// line ends.
ImportResult ImportCsv(std::string_view csv, const ImportOptions& options, COrderTable& table);

}  // namespace zmr
