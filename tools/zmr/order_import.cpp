/*
 * Turns table rows of text cells into orders, checking each row fully before the order table is
 * touched. ImportCsv settles the encoding and then the delimiter, going back to the first byte for
 * each look at the input, and reads the rows in one last pass. OrderRows maps each row onto the
 * export's column order and either passes it on at once or keeps it for Finish. RowImporter holds
 * the rules for a single row and is also what ImportCells uses, so both ways in refuse the same
 * things. Header has to succeed before the first Row, and Finish belongs after the last one.
 */
#include "tools/zmr/order_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <utility>

#include "model/order_status.h"
#include "platform/core/cp1252.h"
#include "platform/core/number_text.h"
#include "platform/core/services.h"
#include "tools/zmr/csv_text.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/terminal_text.h"
#include "ui/entry_rules.h"

namespace zmr {

namespace {

// The order must be that of kCsvHeadings: MapHeader stores a column's place under the heading's
// index there, and Add reads the cells back by these names.
enum Column { kId, kTitle, kCostCentre, kEffort, kEmployeeId, kCost, kCompany, kStatus };
// Doubles as the mark for "not found yet" in MapHeader, which works because valid places are 0 to
// 7.
constexpr std::size_t kColumns = 8;

// A whole decimal number, with blanks around it allowed and nothing else; nothing when the
// text is anything else or lies beyond 32 bits.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // std::from_chars takes a minus sign but no plus, so a leading plus is removed by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached as well: for "12 Tage" the parse succeeds with 12 but stops at the
    // blank, so the result is nothing. " +12 " gives 12, and a number beyond 32 bits comes back as
    // an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The loop has no step of its own; it relies on NextChar moving i past the character it read. An
// empty text passes.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (NextChar(text, i) == kNotUtf8) {
            return false;
        }
    }
    return true;
}

std::string Quoted(std::string_view text) {
    return "„" + std::string(text) + "“";
}

// Only the space and the tab count as blank; a line break inside a quoted cell is content.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result points into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Folds A to Z only; bytes of umlauts must match exactly. The sizes are compared first because
// std::equal is given no end for b and would otherwise read past it.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// A spreadsheet user types "Erledigt" or leaves a blank behind the word; both mean the state.
std::optional<std::int32_t> StatusOf(std::string_view cell) {
    const std::string_view text = Trimmed(cell);
    if (text.empty()) {
        // An empty cell is no error: the order gets the state StatusAssigned.
        return StatusAssigned;
    }
    for (const StatusInfo& state : kStatuses) {
        if (SameIgnoringCase(text, state.name)) {
            return state.status;
        }
    }
    // Tried after the words. A whole number that is no valid state gives nothing, just like an
    // unknown word, and Add turns that into the refusal.
    const auto number = WholeNumber(text);
    if (number && IsValidStatus(*number)) {
        return number;
    }
    return std::nullopt;
}

// Which field of a record each column is; an error text when the header is not the export's.
std::string MapHeader(const std::vector<std::string>& header, int line,
                      std::array<std::size_t, kColumns>& position) {
    const std::string where = "Zeile " + std::to_string(line) + ": ";
    position.fill(kColumns);
    for (std::size_t i = 0; i < header.size(); ++i) {
        // Blanks around a heading are ignored, but its case counts, unlike that of the state
        // words.
        const std::string_view heading = Trimmed(header[i]);
        const auto column = std::find(kCsvHeadings.begin(), kCsvHeadings.end(), heading);
        if (column == kCsvHeadings.end()) {
            return where + "Unbekannte Spalte " + Quoted(header[i]) + ".";
        }
        // The slot is chosen by the heading's index in the export and receives the index in this
        // input. If "Titel" stands fourth in the input, position[kTitle] becomes 3.
        auto& slot = position[static_cast<std::size_t>(column - kCsvHeadings.begin())];
        if (slot != kColumns) {
            return where + "Die Spalte " + Quoted(header[i]) + " steht doppelt da.";
        }
        slot = i;
    }
    // Unknown and repeated headings have already returned, so a header that passes this loop has
    // each export column exactly once. OrderRows::Row depends on that when it moves cells out.
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (position[c] == kColumns) {
            return where + "Die Spalte „" + kCsvHeadings[c] + "“ fehlt.";
        }
    }
    return {};
}

// Checks one row and adds it. Every check that can refuse a row comes before the table is changed;
// the budget is the exception, decided by AddExternal itself. Both references must outlive the
// object.
class RowImporter {
  public:
    RowImporter(const ImportOptions& options, COrderTable& table)
        : options(options), table(table) {}

    // Empty when the row was added, else the reason; budget tells whether the budget refused.
    std::string Add(const std::array<std::string, kColumns>& cells, bool& budget) {
        budget = false;
        // The formula guard comes off the three texts only; the ID, the numbers and the state are
        // read from the cells as they stand.
        const auto text = [&](Column c) {
            return options.raw ? cells[c] : WithoutFormulaGuard(cells[c]);
        };
        const std::string title = text(kTitle);
        const std::string costCentre = text(kCostCentre);
        const std::string company = text(kCompany);
        // A cell that is no whole number counts as filled here, since an empty optional does not
        // equal 0. It is then refused by the number check further down, before the rules on
        // employee and costs are reached.
        const auto zeroOrEmpty = [&](Column c) {
            return Trimmed(cells[c]).empty() || WholeNumber(cells[c]) == 0;
        };
        // A company name makes an order external, as it does in a file. For the dialogs' rules
        // so do costs on a row without an employee, which then lacks its company name.
        const bool external = !company.empty() || (!options.asStored && zeroOrEmpty(kEmployeeId) &&
                                                   !zeroOrEmpty(kCost));

        std::int32_t id = 0;
        if (Trimmed(cells[kId]).empty()) {
            id = table.LowestFreeId();
            // An ID that cannot be stored is how LowestFreeId's answer shows that none is left.
            if (!COrderTable::IsStorableId(id)) {
                return "Es ist keine Auftrags-ID mehr frei.";
            }
        } else {
            const auto number = WholeNumber(cells[kId]);
            if (!number || !COrderTable::IsStorableId(*number)) {
                return "Ungültige Auftrags-ID " + Quoted(cells[kId]) + " (erlaubt sind 0 bis " +
                       std::to_string(COrderTable::kMaxOrderId) + ").";
            }
            id = *number;
            // Earlier rows are already in the table, so this also catches an ID that appears twice
            // in the same input.
            if (!table.IsFree(id)) {
                return "Die Auftrags-ID " + std::to_string(id) + " ist schon vergeben.";
            }
        }

        if (!options.asStored) {
            const EntryTexts texts{title,        costCentre, cells[kEffort], cells[kEmployeeId],
                                   cells[kCost], company};
            // A null result means that all rules hold; otherwise the first broken one alone gives
            // the reason.
            if (const EntryRule* failed = FirstFailingRule(
                    external ? ExternalOrderRules() : InternalOrderRules(), texts)) {
                return failed->message;
            }
        }
        // The dialogs read "12 Tage" as 12; a cell like that is more likely a mistake.
        for (const auto& [column, name] :
             {std::pair{kEffort, "Aufwand"}, std::pair{kEmployeeId, "Bearbeiter ID"},
              std::pair{kCost, "Kosten"}}) {
            // An empty cell passes and becomes 0 below. With asStored this is the first check on
            // these three cells, as the dialogs' rules were skipped.
            if (!Trimmed(cells[column]).empty() && !WholeNumber(cells[column])) {
                return std::string(name) + " " + Quoted(cells[column]) + " ist keine ganze Zahl.";
            }
        }
        // "0" is accepted like an empty cell, so only a real employee ID conflicts with a company
        // name.
        if (external && !zeroOrEmpty(kEmployeeId)) {
            return "Ein externer Auftrag (mit Firmenname) hat keine Bearbeiter ID.";
        }
        if (!external && !zeroOrEmpty(kCost)) {
            return "Ein interner Auftrag (ohne Firmenname) hat keine Kosten.";
        }
        const auto status = StatusOf(cells[kStatus]);
        if (!status) {
            std::string words;
            for (const StatusInfo& state : kStatuses) {
                words += (words.empty() ? "" : ", ") + std::string(state.name);
            }
            return "Ungültiger Status " + Quoted(cells[kStatus]) + " (0 bis " +
                   std::to_string(kStatusCount - 1) + " oder " + words + ").";
        }
        for (const auto& [value, name] :
             {std::pair{&title, "Titel"}, std::pair{&costCentre, "Kostenstelle"},
              std::pair{&company, "Firmenname"}}) {
            // Comes before the code page check, so that broken UTF-8 gets the hint about
            // --encoding and not the message about a character that cannot be stored.
            if (!IsUtf8(*value)) {
                // Only where the file says it is UTF-8 (its mark, or --encoding).
                return std::string(name) +
                       " ist kein gültiges UTF-8; --encoding windows-1252 liest die Datei als "
                       "Windows-1252.";
            }
            // Only the success of the conversion matters; the table is given the UTF-8 text.
            std::string ignored;
            if (!platform::AppendUtf8AsCp1252(*value, ignored)) {
                return std::string(name) +
                       " enthält ein Zeichen, das eine Auftragsdatei nicht speichern kann.";
            }
        }

        // Checked above: each is empty (0) or a whole number.
        const auto number = [&](Column c) { return WholeNumber(cells[c]).value_or(0); };
        const std::int32_t effort = number(kEffort);
        if (external) {
            const std::int32_t cost = number(kCost);
            // Read before the attempt, so that the message names the budget this order was
            // measured against.
            const std::int32_t remaining = table.RemainingBudget();
            // The budget's message goes to the recorder, not to the user: the refusal is
            // reported with its line instead.
            platform::RecordingServices quiet;
            // Declared after quiet and therefore destroyed before it, at the end of this block.
            const platform::ScopedServices scope(quiet);
            // A false result is taken to mean the budget and nothing else, so every other ground
            // for refusal has to be checked above.
            if (!table.AddExternal(id, title, costCentre, effort, company, cost)) {
                budget = true;
                return std::string(COrderTable::kBudgetMessage) + " (Kosten " +
                       std::to_string(cost) + ", Aufwand " + std::to_string(effort) +
                       ", verbleibendes Budget " + std::to_string(remaining) + ")";
            }
        } else {
            table.AddInternal(id, title, costCentre, effort, number(kEmployeeId));
        }
        // The order must exist before its state can be set. The state comes first and the ID
        // second; both are std::int32_t values, so a swap is easy to miss.
        table.SetStatus(*status, id);
        return {};
    }

  private:
    const ImportOptions& options;
    COrderTable& table;
};

// A row without any cells counts as empty too.
bool IsEmptyRow(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(),
                       [](const std::string& cell) { return Trimmed(cell).empty(); });
}

// How the header row splits at a delimiter: into how many fields, how many of them the
// export's headings.
struct HeaderSplit {
    // Both counts stay 0 when the header could not be read, which keeps such a split from beating
    // a readable one.
    std::size_t fields = 0;
    std::size_t known = 0;
};

// The order settles ties: a later delimiter must split the header better, not equally well, to be
// chosen.
constexpr std::array<char, 3> kDelimiters = {',', ';', '\t'};
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string DelimiterName(char delimiter) {
    return delimiter == '\t' ? std::string("der Tabulator") : "„" + std::string(1, delimiter) + "“";
}

// A reader of the input's UTF-8 from its start.
struct DecodedReader {
    // Shared with the decoding source, which can fail at any later read; ImportCsv looks here once
    // the reader has stopped.
    std::shared_ptr<std::string> error = std::make_shared<std::string>();
    std::optional<CsvReader> reader;
};

bool StartReading(const ImportInput& input, TextEncoding encoding, char delimiter,
                  DecodedReader& decoded) {
    // Earlier looks at the input have moved it on, so each reader has to begin with a rewind.
    if (!input.rewind()) {
        return false;
    }
    decoded.reader.emplace(DecodingSource(input.read, encoding, decoded.error), delimiter);
    // Must precede the first Next, or the mark would stick to the first heading and make it
    // unknown; Trimmed does not remove it.
    decoded.reader->SkipPrefix(kUtf8Mark);
    return true;
}

// Reads the header record alone, but moves the shared input: a reader already running on it cannot
// go on afterwards.
HeaderSplit SplitHeader(const ImportInput& input, TextEncoding encoding, char delimiter) {
    DecodedReader decoded;
    if (!StartReading(input, encoding, delimiter, decoded)) {
        return {};
    }
    const auto header = decoded.reader->Next();
    if (!header || header->tooLong) {
        return {};
    }
    HeaderSplit split{header->fields.size(), 0};
    for (const std::string& field : header->fields) {
        if (std::find(kCsvHeadings.begin(), kCsvHeadings.end(), Trimmed(field)) !=
            kCsvHeadings.end()) {
            ++split.known;
        }
    }
    return split;
}

}  // namespace

std::string ImportCells(const std::array<std::string, kColumns>& cells,
                        const ImportOptions& options, COrderTable& table) {
    bool budget = false;
    // The budget flag is dropped, as there is no second try here: a budget refusal is returned
    // like the others, even with asStored.
    return RowImporter(options, table).Add(cells, budget);
}

OrderRows::OrderRows(const ImportOptions& options, COrderTable& table, RefusalSink refused)
    : options(options), table(table), sink(std::move(refused)) {}

std::string OrderRows::Header(const std::vector<std::string>& cells, int line) {
    // Taken from the header and compared with the length of every later row that is not blank.
    width = cells.size();
    return MapHeader(cells, line, position);
}

void OrderRows::Refuse(int line, std::string reason) {
    ++refused;
    sink({line, std::move(reason)});
}

void OrderRows::RowTooLong(int line) {
    // The shift by 20 turns bytes into MiB: 16777216 becomes 16.
    Refuse(line, "Die Zeile ist länger als " + std::to_string(CsvReader::kMaxRecordBytes >> 20) +
                     " MiB; so lange Zeilen liest der Import nicht.");
}

void OrderRows::RowOfManyFields(std::size_t fields, bool blank, int line) {
    if (!blank) {
        Refuse(line, std::to_string(fields) + " Felder statt " + std::to_string(width) + ".");
    }
}

void OrderRows::Row(std::vector<std::string>& cells, int line) {
    // Tested before the width, so that a line of bare delimiters, or an empty one, is skipped and
    // not refused for its number of fields.
    if (IsEmptyRow(cells)) {
        return;
    }
    if (cells.size() != width) {
        Refuse(line, std::to_string(cells.size()) + " Felder statt " + std::to_string(width) + ".");
        return;
    }
    std::array<std::string, kColumns> row;
    for (std::size_t c = 0; c < kColumns; ++c) {
        // The width has been checked, so each place lies inside cells; the places differ, so no
        // cell is moved out twice. The caller's cells are used up by this.
        row[c] = std::move(cells[position[c]]);
    }
    if (Trimmed(row[kId]).empty()) {
        withoutId.Add(row, line);
        return;
    }
    // Without asStored there is no second try, and a budget refusal is final at once.
    Take(row, line, options.asStored ? &budgetRetry : nullptr);
}

void OrderRows::HeldRows::Add(const std::array<std::string, kColumns>& cells, int line) {
    Row row;
    // The offset has to be taken before the cells are appended, as it marks where the first of
    // them will start.
    row.at = bytes.size();
    row.line = line;
    for (std::size_t c = 0; c < kColumns; ++c) {
        // A cell is at most a record's 16 MiB.
        row.lengths[c] = static_cast<std::uint32_t>(cells[c].size());
        bytes.append(cells[c]);
    }
    rows.push_back(row);
}

// Finds each cell by adding up the lengths before it. For a row at offset 100 with lengths 0, 3
// and 5, the first three cells start at 100, 100 and 103.
void OrderRows::HeldRows::Cells(std::size_t row, std::array<std::string, kColumns>& cells) const {
    std::size_t at = rows[row].at;
    for (std::size_t c = 0; c < kColumns; ++c) {
        cells[c].assign(bytes, at, rows[row].lengths[c]);
        at += rows[row].lengths[c];
    }
}

void OrderRows::Take(const std::array<std::string, kColumns>& cells, int line, HeldRows* retry) {
    RowImporter importer(options, table);
    bool budget = false;
    std::string reason = importer.Add(cells, budget);
    if (reason.empty()) {
        ++added;
    } else if (budget && retry != nullptr) {
        // Neither counted nor reported yet; the later try, made without a retry list, settles the
        // row either way.
        retry->Add(cells, line);
    } else {
        Refuse(line, std::move(reason));
    }
}

void OrderRows::TakeAll(HeldRows& held, HeldRows* retry) {
    // Moved out and then reset explicitly, because a moved-from object has no defined content. The
    // rows' memory is released when this call returns.
    const HeldRows rows = std::move(held);
    held = HeldRows();
    for (std::size_t i = 0; i < rows.Size(); ++i) {
        // Refills the one member array for each row, so that its strings can keep their capacity.
        rows.Cells(i, taken);
        Take(taken, rows.Line(i), retry);
    }
}

void OrderRows::Finish() {
    // The budget's refusals once more, now that every credit has been charged; then the rows
    // without an ID, with their own second try.
    TakeAll(budgetRetry, nullptr);
    HeldRows restAgain;
    // A refused row uses up no ID. If 5, 6 and 7 are free and the budget refuses the second of
    // three rows, the first takes 5, the third 6, and the second gets 7 if its retry succeeds.
    TakeAll(withoutId, options.asStored ? &restAgain : nullptr);
    TakeAll(restAgain, nullptr);
}

ImportResult ImportCsv(const ImportInput& input, const ImportOptions& options, COrderTable& table,
                       const RefusalSink& refused) {
    ImportResult result;
    if (!input.rewind()) {
        result.error = "Die Datei kann nicht gelesen werden.";
        return result;
    }
    const std::optional<TextEncoding> encoding =
        ResolveEncoding(input.read, options.encoding, result.error);
    if (!encoding) {
        return result;
    }
    // The comma also remains when no candidate could read a header at all; the real read below
    // then reports the cause.
    char delimiter = options.delimiter.value_or(',');
    if (!options.delimiter) {
        // The delimiter that splits the header into the most of the export's columns (or, for
        // another program's header, into the most fields); one that no delimiter splits is
        // answered with how to name it.
        HeaderSplit best;
        for (const char candidate : kDelimiters) {
            const HeaderSplit split = SplitHeader(input, *encoding, candidate);
            // Known headings count first, the number of fields only on a tie. "ID;Titel;Kosten"
            // gives 1 field and 0 known at the comma but 3 and 3 at the semicolon, so the
            // semicolon is chosen.
            if (split.known > best.known ||
                (split.known == best.known && split.fields > best.fields)) {
                best = split;
                delimiter = candidate;
            }
        }
        // One field means that even the best delimiter left the header whole. A count of 0, an
        // unreadable header, goes on to the read below.
        if (best.fields == 1) {
            result.error =
                "Zeile 1: Die Kopfzeile teilt sich weder an „,“ noch an „;“ noch am Tabulator "
                "in die Spalten des Exports (ID, Titel, Kostenstelle, Aufwand, Bearbeiter ID, "
                "Kosten, Firmenname, Status); --delimiter nennt ein anderes Trennzeichen.";
            return result;
        }
    }
    DecodedReader decoded;
    if (!StartReading(input, *encoding, delimiter, decoded)) {
        result.error = "Die Datei kann nicht gelesen werden.";
        return result;
    }
    CsvReader& reader = *decoded.reader;
    // The decoder's message goes before the reader's own. Empty means that the input simply ended.
    const auto readError = [&] {
        return !decoded.error->empty() ? *decoded.error : reader.Error();
    };
    const auto header = reader.Next();
    if (!header) {
        // Next returns nothing both at the end and on a fault, so the error text has to tell the
        // two apart.
        result.error = !readError().empty() ? readError() : "Die Datei hat keine Kopfzeile.";
        return result;
    }
    OrderRows rows(options, table, refused);
    result.error =
        header->tooLong ? "Zeile 1: Die Kopfzeile ist zu lang." : rows.Header(header->fields, 1);
    if (!result.error.empty()) {
        // A header that does not split at the given delimiter but would at another.
        if (options.delimiter && header->fields.size() == 1) {
            for (const char candidate : kDelimiters) {
                // This rewinds the input under the running reader, which is harmless only because
                // the function returns right after the search. More than one known heading is
                // required before a delimiter is suggested.
                if (candidate != delimiter && SplitHeader(input, *encoding, candidate).known > 1) {
                    result.error += " Ist " + DelimiterName(candidate) +
                                    " das Trennzeichen? Dann ohne --delimiter oder mit "
                                    "--delimiter " +
                                    (candidate == '\t' ? std::string("'\\t'")
                                                       : "'" + std::string(1, candidate) + "'") +
                                    ".";
                    break;
                }
            }
        }
        return result;
    }
    // Each row is taken as it is read; a broken quote further on fails the whole import, and
    // the caller then writes nothing.
    while (auto row = reader.Next()) {
        if (row->tooLong) {
            rows.RowTooLong(row->line);
        } else if (row->moreFields > 0) {
            // The kept fields and the surplus ones add up to the full count. The row is blank only
            // if the kept cells are empty and the dropped ones held no text.
            rows.RowOfManyFields(row->fields.size() + row->moreFields,
                                 !row->moreText && IsEmptyRow(row->fields), row->line);
        } else {
            rows.Row(row->fields, row->line);
        }
    }
    result.error = readError();
    // After a fault the rows kept aside are dropped without being added or counted as refused; the
    // two counts then cover only the rows settled before it.
    if (result.error.empty()) {
        rows.Finish();
    }
    result.added = rows.Added();
    result.refused = rows.Refused();
    return result;
}

ImportResult ImportCsv(std::string_view csv, const ImportOptions& options, COrderTable& table) {
    // Shared by both functions below: read advances it and rewind sets it back to 0. At the end of
    // the text n is 0, which signals the end of the input.
    std::size_t pos = 0;
    const ImportInput input{[&](char* buffer, std::size_t size) -> std::ptrdiff_t {
                                const std::size_t n = std::min(size, csv.size() - pos);
                                std::copy_n(csv.data() + pos, n, buffer);
                                pos += n;
                                return static_cast<std::ptrdiff_t>(n);
                            },
                            [&] {
                                pos = 0;
                                return true;
                            }};
    std::vector<ImportRefusal> refusals;
    ImportResult result = ImportCsv(
        input, options, table, [&](const ImportRefusal& refusal) { refusals.push_back(refusal); });
    // Collected, they stand in file order.
    std::stable_sort(
        refusals.begin(), refusals.end(),
        [](const ImportRefusal& x, const ImportRefusal& y) { return x.line < y.line; });
    result.refusals = std::move(refusals);
    return result;
}

}  // namespace zmr
