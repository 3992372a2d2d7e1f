#pragma once

#include <cstddef>
#include <functional>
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
    // Longer than CsvReader::kMaxRecordBytes: read to its end, its fields not kept.
    bool tooLong = false;
    // The fields after the first CsvReader::kMaxFields, counted, not kept, and whether any of
    // them holds text.
    std::size_t moreFields = 0;
    bool moreText = false;
};

// Where a reader takes its bytes from: up to size of them into buffer; 0 at the end, -1 when
// they cannot be read.
using CsvSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

// Reads records one by one; CR LF, LF, a lone CR and a last line without a line end are all
// accepted (a CR inside quotes is part of the text). From
// a source it holds a fixed buffer and the record being read, never the whole text.
class CsvReader {
  public:
    // The bytes a record may hold; a longer one is passed over (CsvRecord::tooLong), so that
    // one huge line costs no more memory than this.
    static constexpr std::size_t kMaxRecordBytes = std::size_t{16} << 20;
    // The fields a record keeps. Each costs a string of its own, so a line of 16 MiB of
    // delimiters would otherwise take half a gigabyte; no order has this many.
    static constexpr std::size_t kMaxFields = 1024;

    CsvReader(std::string_view text, char delimiter);
    CsvReader(CsvSource source, char delimiter);
    // Passes over prefix when the text begins with it (a byte-order mark).
    void SkipPrefix(std::string_view prefix);
    // The next record, or nothing at the end. An opening quote without its closing one, or a
    // source that fails, ends the text with an error (Error() then says so).
    std::optional<CsvRecord> Next();
    const std::string& Error() const { return error; }

  private:
    // The byte ahead bytes on, or -1 past the end.
    int Peek(std::size_t ahead = 0) {
        return pos + ahead < end ? static_cast<unsigned char>(data[pos + ahead]) : Refill(ahead);
    }
    int Refill(std::size_t ahead);

    CsvSource source;
    std::vector<char> buffer;
    const char* data = nullptr;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool exhausted = false;
    char delimiter;
    int line = 1;
    std::string error;
};

}  // namespace zmr
