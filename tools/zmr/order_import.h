#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/order_table.h"
#include "tools/zmr/csv_decoding.h"
#include "tools/zmr/csv_text.h"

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
    // number is 0; a Firmenname alone makes an order external. The budget still decides, and
    // an external row it refuses is tried once more after the others, as a credit further on
    // may pay for it.
    bool asStored = false;
};

struct ImportRefusal {
    int line = 0;        // where the row begins in the CSV (the sheet's row), the header being 1
    std::string reason;  // German, one line
};

struct ImportResult {
    // The file as a whole cannot be read (its header, an unclosed quote, a failed read). Rows
    // before the fault may have been added: the caller then writes nothing.
    std::string error;
    int added = 0;
    int refused = 0;
    // Filled by the overloads that collect them; the one that reads a CSV as it goes hands each
    // refusal to its caller instead.
    std::vector<ImportRefusal> refusals;
};

using RefusalSink = std::function<void(const ImportRefusal&)>;

// The rows of an import, one by one as they are read. Each row must pass the entry dialogs'
// rules for its kind (a company name, or costs without an employee ID, make it external), whole
// numbers where numbers belong, an ID that is free, a state 0..3 (or its word, in any case,
// blanks around it allowed), texts the file's code page can hold, and for an external row the
// budget. A refused row changes nothing. A row of empty cells is skipped. Rows that name their
// ID are taken as they come; the rows without one are kept aside and take the lowest free IDs
// after the last row, in file order, so that none takes an ID a later row names. Refusals go to
// the sink as they happen: those of the rows kept aside come last.
class OrderRows {
  public:
    OrderRows(const ImportOptions& options, COrderTable& table, RefusalSink refused);
    // An error text when the header is not the export's columns (in any order).
    std::string Header(const std::vector<std::string>& cells, int line);
    void Row(std::vector<std::string>& cells, int line);
    void RowTooLong(int line);
    // A row of this many fields, of which only the first were kept; blank when all are empty.
    void RowOfManyFields(std::size_t fields, bool blank, int line);
    // The rows kept aside.
    void Finish();
    int Added() const { return added; }
    int Refused() const { return refused; }

  private:
    // Rows kept for later, their cells back to back in one block: a row costs its bytes and 48
    // more, not eight strings of its own (a million rows without an ID took 300 MB that way).
    class HeldRows {
      public:
        void Add(const std::array<std::string, 8>& cells, int line);
        std::size_t Size() const { return rows.size(); }
        int Line(std::size_t row) const { return rows[row].line; }
        void Cells(std::size_t row, std::array<std::string, 8>& cells) const;

      private:
        struct Row {
            std::size_t at = 0;
            std::array<std::uint32_t, 8> lengths{};
            int line = 0;
        };
        std::vector<Row> rows;
        std::string bytes;
    };
    // Empty when taken; a row the budget refuses goes to retry, if given, else is refused.
    void Take(const std::array<std::string, 8>& cells, int line, HeldRows* retry);
    // Takes every row of held, then drops them.
    void TakeAll(HeldRows& held, HeldRows* retry);
    void Refuse(int line, std::string reason);

    const ImportOptions& options;
    COrderTable& table;
    RefusalSink sink;
    std::array<std::size_t, 8> position{};
    std::size_t width = 0;
    HeldRows withoutId;
    HeldRows budgetRetry;
    std::array<std::string, 8> taken;  // a held row's cells, reused
    int added = 0;
    int refused = 0;
};

// Where an import reads a CSV's bytes: read as CsvSource; rewind goes back to the first byte
// (the encoding and the delimiter are found by reading the start, or the whole, beforehand).
struct ImportInput {
    CsvSource read;
    std::function<bool()> rewind;
};

// A CSV in its encoding (see TextEncoding), with CR LF, LF or CR line ends, read as it goes:
// never held whole.
ImportResult ImportCsv(const ImportInput& input, const ImportOptions& options, COrderTable& table,
                       const RefusalSink& refused);
// The same from the whole text, with the refusals collected in file order.
ImportResult ImportCsv(std::string_view csv, const ImportOptions& options, COrderTable& table);

// One row's cells in the export's column order (kCsvHeadings), checked and added as ImportCsv
// checks and adds a row: empty when it was added, else the reason. For other forms of input.
std::string ImportCells(const std::array<std::string, 8>& cells, const ImportOptions& options,
                        COrderTable& table);

}  // namespace zmr
