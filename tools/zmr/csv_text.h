#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// CSV as the export writes it and the import reads it (RFC 4180), with the guard against
// spreadsheet formulas.
namespace zmr {

// One field: quoted, with quotes doubled, when it holds the delimiter, a quote, a line break or
// carriage return, or when asked to (a guarded text); otherwise as it stands.
void AppendCsvField(std::string_view text, char delimiter, std::string& out, bool quote = false);

// A spreadsheet evaluates a cell that begins with = + - @ (or a tab or carriage return before
// them) as a formula. The guard puts an apostrophe before such a text, the usual advice; what
// a spreadsheet then makes of it differs (one keeps and shows it, another takes it off while
// reading), which is why workbooks (.xlsx) are the way into spreadsheets. So that the import
// can take it off again without ever touching a text of the user's, a text that begins with an
// apostrophe followed by one of those characters or by another apostrophe gets one as well.
bool NeedsFormulaGuard(std::string_view text);
std::string WithFormulaGuard(std::string_view text);
// Takes off exactly the apostrophe WithFormulaGuard adds.
std::string WithoutFormulaGuard(std::string_view cell);

// One record of a CSV text and the line it begins on (1-based).
struct CsvRecord {
    std::vector<std::string> fields;
    int line = 0;
};

// Reads records one by one; CR LF, LF, a lone CR and a last line without a line end are all
// accepted. A CR inside quotes is part of the text.
class CsvReader {
  public:
    CsvReader(std::string_view text, char delimiter);
    // The next record, or nothing at the end. An opening quote without its closing one ends
    // the text with an error (Error() then says so).
    std::optional<CsvRecord> Next();
    const std::string& Error() const { return error; }

  private:
    std::string_view text;
    char delimiter;
    std::size_t pos = 0;
    int line = 1;
    std::string error;
};

}  // namespace zmr
