#include "tools/zmr/order_report.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/number_text.h"
#include "tools/zmr/csv_text.h"
#include "tools/zmr/terminal_text.h"
#include "tools/zmr/text_forms.h"

namespace zmr {

namespace {

constexpr std::size_t kColumns = 8;
const std::array<const char*, kColumns>& kHeadings = kCsvHeadings;
// Numbers stand right-aligned.
constexpr std::array<bool, kColumns> kRight = {true, false, false, true, true, true, false, false};
// A very long text would otherwise widen its column for every row; it is cut to this width.
constexpr std::size_t kMaxColumnWidth = 40;

std::string Cell(std::string_view text) {
    return FitToWidth(OneLine(text), kMaxColumnWidth);
}

std::array<std::string, kColumns> Cells(const OrderData& data) {
    return {platform::DecimalText(data.id),
            Cell(data.title),
            Cell(data.costCentre),
            platform::DecimalText(data.effort),
            platform::DecimalText(data.employeeId),
            platform::DecimalText(data.cost),
            Cell(data.company),
            StatusText(data.status)};
}

void WriteRow(const std::array<std::string, kColumns>& cells,
              const std::array<std::size_t, kColumns>& widths, BufferedWriter& out) {
    std::string& line = out.Buffer();
    for (std::size_t c = 0; c < kColumns; ++c) {
        const std::size_t width = DisplayWidth(cells[c]);
        const std::size_t pad = width < widths[c] ? widths[c] - width : 0;
        if (c > 0) {
            line.append(2, ' ');
        }
        if (kRight[c]) {
            line.append(pad, ' ');
            line.append(cells[c]);
        } else {
            line.append(cells[c]);
            if (c + 1 < kColumns) {
                line.append(pad, ' ');
            }
        }
    }
    line.push_back('\n');
    out.FlushIfFull();
}

}  // namespace

const std::array<const char*, 8> kCsvHeadings = {
    "ID", "Titel", "Kostenstelle", "Aufwand", "Bearbeiter ID", "Kosten", "Firmenname", "Status"};

void WriteTable(const COrderTable& table, BufferedWriter& out) {
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) {
        widths[c] = DisplayWidth(kHeadings[c]);
    }
    std::size_t count = 0;
    table.ForEachOrderAscending([&](const OrderData& data) {
        const auto cells = Cells(data);
        for (std::size_t c = 0; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(cells[c]));
        }
        ++count;
    });
    std::array<std::string, kColumns> headings;
    std::copy(kHeadings.begin(), kHeadings.end(), headings.begin());
    WriteRow(headings, widths, out);
    table.ForEachOrderAscending([&](const OrderData& data) { WriteRow(Cells(data), widths, out); });
    out << '\n'
        << (count == 1 ? std::string("1 Auftrag") : std::to_string(count) + " Aufträge")
        << ", verbleibendes Budget " << table.RemainingBudget() << '\n';
}

void WriteJson(const COrderTable& table, int budgetMessages,
               const std::vector<LoadRefusal>& refused, BufferedWriter& out) {
    std::string& json = out.Buffer();
    json.append("{\"orders\":[");
    bool first = true;
    table.ForEachOrderAscending([&](const OrderData& data) {
        if (!first) {
            json.push_back(',');
        }
        first = false;
        json.append("{\"id\":").append(platform::DecimalText(data.id));
        json.append(",\"kind\":").append(data.company.empty() ? "\"internal\"" : "\"external\"");
        json.append(",\"title\":");
        AppendJsonString(data.title, json);
        json.append(",\"costCentre\":");
        AppendJsonString(data.costCentre, json);
        json.append(",\"effort\":").append(platform::DecimalText(data.effort));
        json.append(",\"employeeId\":").append(platform::DecimalText(data.employeeId));
        json.append(",\"cost\":").append(platform::DecimalText(data.cost));
        json.append(",\"company\":");
        AppendJsonString(data.company, json);
        json.append(",\"status\":").append(platform::DecimalText(data.status));
        json.push_back('}');
        out.FlushIfFull();
    });
    json.append("],\"remainingBudget\":").append(platform::DecimalText(table.RemainingBudget()));
    json.append(",\"budgetMessages\":").append(std::to_string(budgetMessages));
    json.append(",\"refused\":[");
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const LoadRefusal& r = refused[i];
        json.append(i == 0 ? "{\"record\":" : ",{\"record\":")
            .append(platform::DecimalText(r.record));
        json.append(",\"id\":").append(platform::DecimalText(r.id));
        json.append(",\"cost\":").append(platform::DecimalText(r.cost));
        json.append(",\"effort\":").append(platform::DecimalText(r.effort));
        json.push_back('}');
        out.FlushIfFull();
    }
    json.append("]}\n");
    out.FlushIfFull();
}

void WriteCsv(const COrderTable& table, const CsvOptions& options, BufferedWriter& out) {
    std::string& csv = out.Buffer();
    const char delimiter = options.delimiter;
    if (options.byteOrderMark) {
        csv.append("\xEF\xBB\xBF");
    }
    for (std::size_t c = 0; c < kColumns; ++c) {
        if (c > 0) {
            csv.push_back(delimiter);
        }
        AppendCsvField(kHeadings[c], delimiter, csv);
    }
    csv.append("\r\n");
    // Text columns: 1, 2 and 6. A guarded text is always quoted, so the apostrophe stands
    // inside the quotes as the usual advice against formula injection has it.
    const auto text = [&](const std::string& value) {
        std::string field = options.guardFormulas ? WithFormulaGuard(value) : value;
        return options.terminal ? Visible(field, Layout::Keep) : field;
    };
    const auto guarded = [&](const std::string& value) {
        return options.guardFormulas && NeedsFormulaGuard(value);
    };
    table.ForEachOrderAscending([&](const OrderData& data) {
        // Numbers go through the quoting as well, so that even a digit or "-" as the
        // delimiter reads back unambiguously. They are never guarded: -3 stays a number.
        const std::array<std::string, kColumns> fields = {platform::DecimalText(data.id),
                                                          text(data.title),
                                                          text(data.costCentre),
                                                          platform::DecimalText(data.effort),
                                                          platform::DecimalText(data.employeeId),
                                                          platform::DecimalText(data.cost),
                                                          text(data.company),
                                                          platform::DecimalText(data.status)};
        const std::array<bool, kColumns> quote = {false,
                                                  guarded(data.title),
                                                  guarded(data.costCentre),
                                                  false,
                                                  false,
                                                  false,
                                                  guarded(data.company),
                                                  false};
        for (std::size_t c = 0; c < kColumns; ++c) {
            if (c > 0) {
                csv.push_back(delimiter);
            }
            AppendCsvField(fields[c], delimiter, csv, quote[c]);
        }
        csv.append("\r\n");
        out.FlushIfFull();
    });
}

}  // namespace zmr
