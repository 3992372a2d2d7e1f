#include "tools/zmr/order_import.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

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

std::optional<std::int32_t> StatusOf(std::string_view text) {
    if (text.empty()) {
        return StatusAssigned;
    }
    for (std::int32_t status = StatusAssigned; status <= StatusDone; ++status) {
        if (text == StatusName(status)) {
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
std::string MapHeader(const std::vector<std::string>& header,
                      std::array<std::size_t, kColumns>& position) {
    position.fill(kColumns);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto column = std::find(kCsvHeadings.begin(), kCsvHeadings.end(), header[i]);
        if (column == kCsvHeadings.end()) {
            return "Zeile 1: Unbekannte Spalte " + Quoted(header[i]) + ".";
        }
        auto& slot = position[static_cast<std::size_t>(column - kCsvHeadings.begin())];
        if (slot != kColumns) {
            return "Zeile 1: Die Spalte " + Quoted(header[i]) + " steht doppelt da.";
        }
        slot = i;
    }
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (position[c] == kColumns) {
            return std::string("Zeile 1: Die Spalte „") + kCsvHeadings[c] + "“ fehlt.";
        }
    }
    return {};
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
        // A company name makes an order external, as it does in a file; so do costs on a row
        // without an employee, which then lacks its company name.
        const auto zeroOrEmpty = [&](Column c) {
            return cells[c].empty() || WholeNumber(cells[c]) == 0;
        };
        const bool external = !company.empty() || (zeroOrEmpty(kEmployeeId) && !zeroOrEmpty(kCost));

        std::int32_t id = 0;
        if (cells[kId].empty()) {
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

        const EntryTexts texts{title,        costCentre, cells[kEffort], cells[kEmployeeId],
                               cells[kCost], company};
        if (const EntryRule* failed =
                FirstFailingRule(external ? ExternalOrderRules() : InternalOrderRules(), texts)) {
            return failed->message;
        }
        // The dialogs read "12 Tage" as 12; a CSV cell like that is more likely a mistake.
        for (const auto& [column, name] :
             {std::pair{kEffort, "Aufwand"}, std::pair{kEmployeeId, "Bearbeiter ID"},
              std::pair{kCost, "Kosten"}}) {
            if (!cells[column].empty() && !WholeNumber(cells[column])) {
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
            if (!IsUtf8(*value)) {
                // Spreadsheets often save CSV in their own code page.
                return std::string(name) +
                       " ist kein gültiges UTF-8; die CSV muss in UTF-8 gespeichert sein.";
            }
            std::string ignored;
            if (!platform::AppendUtf8AsCp1252(*value, ignored)) {
                return std::string(name) +
                       " enthält ein Zeichen, das eine Auftragsdatei nicht speichern kann.";
            }
        }

        const std::int32_t effort = platform::NumberOfText(cells[kEffort]);
        if (external) {
            const std::int32_t cost = platform::NumberOfText(cells[kCost]);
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
            table.AddInternal(id, title, costCentre, effort,
                              platform::NumberOfText(cells[kEmployeeId]));
        }
        table.SetStatus(*status, id);
        return {};
    }

  private:
    const ImportOptions& options;
    COrderTable& table;
};

}  // namespace

std::string ImportCells(const std::array<std::string, kColumns>& cells,
                        const ImportOptions& options, COrderTable& table) {
    return RowImporter(options, table).Add(cells);
}

ImportResult ImportCsv(CsvReader& reader, const ImportOptions& options, COrderTable& table,
                       const std::function<void(const ImportRefusal&)>& refused) {
    ImportResult result;
    reader.SkipPrefix("\xEF\xBB\xBF");
    const auto header = reader.Next();
    if (!header) {
        result.error = reader.Error().empty() ? "Die Datei hat keine Kopfzeile." : reader.Error();
        return result;
    }
    std::array<std::size_t, kColumns> position{};
    result.error = header->tooLong ? "Zeile 1: Die Kopfzeile ist zu lang."
                                   : MapHeader(header->fields, position);
    if (!result.error.empty()) {
        return result;
    }
    // Each row is added as it is read; a broken quote further on fails the whole import, and
    // the caller then writes nothing.
    RowImporter importer(options, table);
    std::array<std::string, kColumns> cells;
    while (auto row = reader.Next()) {
        if (row->fields.size() == 1 && row->fields[0].empty()) {
            continue;
        }
        std::string reason;
        if (row->tooLong) {
            reason = "Die Zeile ist länger als " +
                     std::to_string(CsvReader::kMaxRecordBytes >> 20) +
                     " MiB; so lange Zeilen liest der Import nicht.";
        } else if (row->fields.size() != kColumns) {
            reason = std::to_string(row->fields.size()) + " Felder statt " +
                     std::to_string(kColumns) + ".";
        } else {
            for (std::size_t c = 0; c < kColumns; ++c) {
                cells[c] = std::move(row->fields[position[c]]);
            }
            reason = importer.Add(cells);
        }
        if (reason.empty()) {
            ++result.added;
        } else {
            ++result.refused;
            refused({row->line, std::move(reason)});
        }
    }
    result.error = reader.Error();
    return result;
}

ImportResult ImportCsv(std::string_view csv, const ImportOptions& options, COrderTable& table) {
    CsvReader reader(csv, options.delimiter);
    std::vector<ImportRefusal> refusals;
    ImportResult result = ImportCsv(
        reader, options, table, [&](const ImportRefusal& refusal) { refusals.push_back(refusal); });
    result.refusals = std::move(refusals);
    return result;
}

}  // namespace zmr
