#include "tools/zmr/order_import.h"

#include <algorithm>
#include <array>
#include <charconv>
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

enum Column { kId, kTitle, kCostCentre, kEffort, kEmployeeId, kCost, kCompany, kStatus };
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
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string Quoted(std::string_view text) {
    return "„" + std::string(text) + "“";
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// A spreadsheet user types "Erledigt" or leaves a blank behind the word; both mean the state.
std::optional<std::int32_t> StatusOf(std::string_view cell) {
    const std::string_view text = Trimmed(cell);
    if (text.empty()) {
        return StatusAssigned;
    }
    for (std::int32_t status = StatusAssigned; status <= StatusDone; ++status) {
        if (SameIgnoringCase(text, StatusName(status))) {
            return status;
        }
    }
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
        const std::string_view heading = Trimmed(header[i]);
        const auto column = std::find(kCsvHeadings.begin(), kCsvHeadings.end(), heading);
        if (column == kCsvHeadings.end()) {
            return where + "Unbekannte Spalte " + Quoted(header[i]) + ".";
        }
        auto& slot = position[static_cast<std::size_t>(column - kCsvHeadings.begin())];
        if (slot != kColumns) {
            return where + "Die Spalte " + Quoted(header[i]) + " steht doppelt da.";
        }
        slot = i;
    }
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (position[c] == kColumns) {
            return where + "Die Spalte „" + kCsvHeadings[c] + "“ fehlt.";
        }
    }
    return {};
}

// An ID cell that is empty (or blank) asks for the lowest free ID.
bool WithoutId(const std::vector<std::string>& cells, std::size_t idColumn) {
    return Trimmed(cells[idColumn]).empty();
}

class RowImporter {
  public:
    RowImporter(const ImportOptions& options, COrderTable& table)
        : options(options), table(table) {}

    // Empty when the row was added, else the reason.
    std::string Add(const std::array<std::string, kColumns>& cells) {
        const auto text = [&](Column c) {
            return options.raw ? cells[c] : WithoutFormulaGuard(cells[c]);
        };
        const std::string title = text(kTitle);
        const std::string costCentre = text(kCostCentre);
        const std::string company = text(kCompany);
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
            if (!table.IsFree(id)) {
                return "Die Auftrags-ID " + std::to_string(id) + " ist schon vergeben.";
            }
        }

        if (!options.asStored) {
            const EntryTexts texts{title,        costCentre, cells[kEffort], cells[kEmployeeId],
                                   cells[kCost], company};
            if (const EntryRule* failed = FirstFailingRule(
                    external ? ExternalOrderRules() : InternalOrderRules(), texts)) {
                return failed->message;
            }
        }
        // The dialogs read "12 Tage" as 12; a cell like that is more likely a mistake.
        for (const auto& [column, name] :
             {std::pair{kEffort, "Aufwand"}, std::pair{kEmployeeId, "Bearbeiter ID"},
              std::pair{kCost, "Kosten"}}) {
            if (!Trimmed(cells[column]).empty() && !WholeNumber(cells[column])) {
                return std::string(name) + " " + Quoted(cells[column]) + " ist keine ganze Zahl.";
            }
        }
        if (external && !zeroOrEmpty(kEmployeeId)) {
            return "Ein externer Auftrag (mit Firmenname) hat keine Bearbeiter ID.";
        }
        if (!external && !zeroOrEmpty(kCost)) {
            return "Ein interner Auftrag (ohne Firmenname) hat keine Kosten.";
        }
        const auto status = StatusOf(cells[kStatus]);
        if (!status) {
            std::string words;
            for (const char* word : kStatusNames) {
                words += (words.empty() ? "" : ", ") + std::string(word);
            }
            return "Ungültiger Status " + Quoted(cells[kStatus]) + " (0 bis 3 oder " + words + ").";
        }
        for (const auto& [value, name] :
             {std::pair{&title, "Titel"}, std::pair{&costCentre, "Kostenstelle"},
              std::pair{&company, "Firmenname"}}) {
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
            const std::int32_t remaining = table.RemainingBudget();
            // The budget's message goes to the recorder, not to the user: the refusal is
            // reported with its line instead.
            platform::RecordingServices quiet;
            const platform::ScopedServices scope(quiet);
            if (!table.AddExternal(id, title, costCentre, effort, company, cost)) {
                return std::string(COrderTable::kBudgetMessage) + " (Kosten " +
                       std::to_string(cost) + ", Aufwand " + std::to_string(effort) +
                       ", verbleibendes Budget " + std::to_string(remaining) + ")";
            }
        } else {
            table.AddInternal(id, title, costCentre, effort, number(kEmployeeId));
        }
        table.SetStatus(*status, id);
        return {};
    }

  private:
    const ImportOptions& options;
    COrderTable& table;
};

bool IsEmptyRow(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(),
                       [](const std::string& cell) { return Trimmed(cell).empty(); });
}

// How the header row splits at a delimiter: into how many fields, how many of them the
// export's headings.
struct HeaderSplit {
    std::size_t fields = 0;
    std::size_t known = 0;
};

HeaderSplit SplitHeader(std::string_view csv, char delimiter) {
    CsvReader reader(csv, delimiter);
    const auto header = reader.Next();
    if (!header) {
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

constexpr std::array<char, 3> kDelimiters = {',', ';', '\t'};

std::string DelimiterName(char delimiter) {
    return delimiter == '\t' ? std::string("der Tabulator") : "„" + std::string(1, delimiter) + "“";
}

}  // namespace

ImportResult ImportTable(const std::vector<std::string>& header, int headerLine,
                         std::vector<ImportRow> rows, const ImportOptions& options,
                         COrderTable& table) {
    ImportResult result;
    std::array<std::size_t, kColumns> position{};
    result.error = MapHeader(header, headerLine, position);
    if (!result.error.empty()) {
        return result;
    }
    std::erase_if(rows, [](const ImportRow& row) { return IsEmptyRow(row.cells); });
    // Rows that name their ID first, so that a row without one never takes an ID that a later
    // row names; with asStored the credits of each group before the rest, as the budget of the
    // document they came from may have needed them first.
    const auto rank = [&](const ImportRow& row) {
        const bool fits = row.cells.size() == header.size();
        const bool named = fits && !WithoutId(row.cells, position[kId]);
        const bool credit =
            options.asStored && fits && WholeNumber(row.cells[position[kCost]]).value_or(0) < 0;
        return (named ? 0 : 2) + (credit ? 0 : 1);
    };
    // Each row's pass worked out once; the rows stay where they are.
    std::vector<unsigned char> ranks(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ranks[i] = static_cast<unsigned char>(rank(rows[i]));
    }
    RowImporter importer(options, table);
    for (unsigned char pass = 0; pass < 4; ++pass) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (ranks[i] != pass) {
                continue;
            }
            const ImportRow& row = rows[i];
            std::string reason;
            if (row.cells.size() != header.size()) {
                reason = std::to_string(row.cells.size()) + " Felder statt " +
                         std::to_string(header.size()) + ".";
            } else {
                std::array<std::string, kColumns> cells;
                for (std::size_t c = 0; c < kColumns; ++c) {
                    cells[c] = row.cells[position[c]];
                }
                reason = importer.Add(cells);
            }
            if (reason.empty()) {
                ++result.added;
            } else {
                result.refusals.push_back({row.line, std::move(reason)});
            }
        }
    }
    std::stable_sort(
        result.refusals.begin(), result.refusals.end(),
        [](const ImportRefusal& a, const ImportRefusal& b) { return a.line < b.line; });
    return result;
}

ImportResult ImportCsv(std::string_view bytes, const ImportOptions& options, COrderTable& table) {
    ImportResult result;
    const DecodedText decoded = DecodeCsvBytes(bytes, options.encoding);
    if (!decoded.error.empty()) {
        result.error = decoded.error;
        return result;
    }
    const std::string_view csv = decoded.utf8;
    char delimiter = options.delimiter.value_or(',');
    if (!options.delimiter) {
        // The delimiter that splits the header into the most of the export's columns (or, for
        // another program's header, into the most fields); one that no delimiter splits is
        // answered with how to name it.
        HeaderSplit best;
        for (const char candidate : kDelimiters) {
            const HeaderSplit split = SplitHeader(csv, candidate);
            if (split.known > best.known ||
                (split.known == best.known && split.fields > best.fields)) {
                best = split;
                delimiter = candidate;
            }
        }
        if (best.fields == 1) {
            result.error =
                "Zeile 1: Die Kopfzeile teilt sich weder an „,“ noch an „;“ noch am "
                "Tabulator in die Spalten des Exports (ID, Titel, Kostenstelle, Aufwand, "
                "Bearbeiter ID, Kosten, Firmenname, Status); --delimiter nennt ein anderes "
                "Trennzeichen.";
            return result;
        }
    }
    CsvReader reader(csv, delimiter);
    const auto header = reader.Next();
    if (!header) {
        result.error = reader.Error().empty() ? "Die Datei hat keine Kopfzeile." : reader.Error();
        return result;
    }
    // Rows are read to the end first, so that a broken quote refuses the whole file before
    // anything is added.
    std::vector<ImportRow> rows;
    while (auto record = reader.Next()) {
        rows.push_back({std::move(record->fields), record->line});
    }
    if (!reader.Error().empty()) {
        result.error = reader.Error();
        return result;
    }
    result = ImportTable(header->fields, 1, std::move(rows), options, table);
    // A header that does not split at the given delimiter but would at another.
    if (options.delimiter && header->fields.size() == 1 && !result.error.empty()) {
        for (const char candidate : kDelimiters) {
            if (candidate != delimiter && SplitHeader(csv, candidate).known > 1) {
                result.error += " Ist " + DelimiterName(candidate) +
                                " das Trennzeichen? Dann ohne --delimiter oder mit --delimiter " +
                                (candidate == '\t' ? std::string("'\\t'")
                                                   : "'" + std::string(1, candidate) + "'") +
                                ".";
                break;
            }
        }
    }
    return result;
}

}  // namespace zmr
