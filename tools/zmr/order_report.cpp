#include "tools/zmr/order_report.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/order_status.h"
#include "platform/core/number_text.h"
#include "platform/core/text_words.h"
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

// A text that its cell shows as it stands or cut at the width without an escape: printable
// ASCII and the Latin letters up to U+02FF, one column each (none of them is a control, a mark
// or wide). Most texts are such; counting them is all there is to do. Every other text goes the
// long way.
struct PlainText {
    bool plain = false;
    std::size_t width = 0;  // in columns, when plain
    std::size_t cutAt = 0;  // the bytes of the first kMaxColumnWidth - 1 columns, when wider
};

// Of eight bytes, the high bit of each that is not printable ASCII (0x20..0x7E); exact up to the
// first such byte (a borrow may mark bytes above it too).
std::uint64_t NotPrintableAscii(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t belowSpace = (w - kOnes * 0x20) & ~w;
    const std::uint64_t del = w ^ (kOnes * 0x7F);
    const std::uint64_t isDel = (del - kOnes) & ~del;
    return (w | belowSpace | isDel) & kHigh;
}

PlainText ScanPlain(std::string_view text) {
    PlainText result;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    constexpr std::size_t kCut = kMaxColumnWidth - 1;
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < size) {
        // The printable ASCII from here on, a word at a time (the tail of the text too): one
        // column per byte, up to the first byte that is not.
        const std::size_t left = size - i;
        const std::uint64_t stops = NotPrintableAscii(platform::LoadUpTo8(p + i, left, p));
        const std::size_t ascii = stops == 0
                                      ? std::min<std::size_t>(left, 8)
                                      : static_cast<std::size_t>(std::countr_zero(stops)) / 8;
        if (width < kCut && width + ascii >= kCut) {
            result.cutAt = i + (kCut - width);
        }
        i += ascii;
        width += ascii;
        if (i == size) {
            break;
        }
        if (stops == 0) {
            continue;
        }
        // The Latin letters of two bytes, one column each; anything else goes the long way.
        const unsigned char lead = p[i];
        if (i + 1 < size && (p[i + 1] & 0xC0) == 0x80 &&
            ((lead == 0xC2 && p[i + 1] >= 0xA0) || (lead >= 0xC3 && lead <= 0xCB))) {
            i += 2;
            ++width;
            if (width == kCut) {
                result.cutAt = i;
            }
        } else {
            return result;
        }
    }
    result.plain = true;
    result.width = width;
    return result;
}

// The start of a text that its one-line form shows wider than kMaxColumnWidth columns, or the
// whole text: all that the cut looks at. Without it a title of megabytes was escaped whole, twice
// per row, to keep 40 columns of it.
std::string_view CutStart(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        NextChar(text, i);
        width += DisplayWidth(OneLine(text.substr(start, i - start)));
        if (width > kMaxColumnWidth) {
            return text.substr(0, i);
        }
    }
    return text;
}

// A long text goes to the output in pieces of this size, each flushed as the buffer fills, so that
// an order of megabytes is never held whole in a form of its own.
constexpr std::size_t kPiece = std::size_t{64} << 10;

// append(piece, buffer) for pieces of text that end on whole characters and never between the CR
// and the LF of a line end (the terminal's form keeps a CR LF and escapes a lone CR).
template <typename Append>
void InPieces(std::string_view text, BufferedWriter& out, Append&& append) {
    while (text.size() > kPiece) {
        std::size_t end = WholeCharacterPrefix(text.substr(0, kPiece));
        if (end == 0) {
            end = kPiece;
        }
        if (text[end - 1] == '\r' && text[end] == '\n') {
            ++end;
        }
        append(text.substr(0, end), out.Buffer());
        out.FlushIfFull();
        text.remove_prefix(end);
    }
    append(text, out.Buffer());
    out.FlushIfFull();
}

void WriteJsonString(std::string_view text, BufferedWriter& out) {
    out.Buffer().push_back('"');
    InPieces(text, out,
             [](std::string_view piece, std::string& to) { AppendJsonEscaped(piece, to); });
    out.Buffer().push_back('"');
}

// A text cell of the CSV: as AppendCsvField writes the text in its written form (the formula guard
// in front, on a terminal the visible escapes of Layout::Keep), in pieces. A guarded text is
// always quoted, so the apostrophe stands inside the quotes as the usual advice against formula
// injection has it.
void WriteCsvText(std::string_view text, const CsvOptions& options, BufferedWriter& out) {
    const char special[] = {options.delimiter, '"', '\n', '\r'};
    const std::string_view specials(special, sizeof special);
    const bool guard = options.guardFormulas && NeedsFormulaGuard(text);
    std::string visible;
    const auto written = [&](std::string_view piece) -> std::string_view {
        if (!options.terminal) {
            return piece;
        }
        visible = Visible(piece, Layout::Keep);
        return visible;
    };
    bool quote = guard;
    if (!quote && options.terminal) {
        // An escape may hold the delimiter ("\x1B" with x as the delimiter), so the written form
        // decides; it is made once to look and once to write.
        InPieces(text, out, [&](std::string_view piece, std::string&) {
            quote = quote || written(piece).find_first_of(specials) != std::string_view::npos;
        });
    } else if (!quote) {
        quote = text.find_first_of(specials) != std::string_view::npos;
    }
    std::string& csv = out.Buffer();
    if (quote) {
        csv.push_back('"');
    }
    if (guard) {
        csv.push_back('\'');
    }
    InPieces(text, out, [&](std::string_view piece, std::string& to) {
        const std::string_view form = written(piece);
        if (!quote) {
            to.append(form);
            return;
        }
        for (const char c : form) {
            if (c == '"') {
                to.push_back('"');
            }
            to.push_back(c);
        }
    });
    if (quote) {
        csv.push_back('"');
    }
}

// The cells of one row as shown, with their columns; the texts stay valid until the next Fill
// or until the record they were filled from changes.
class RowCells {
  public:
    void Fill(const OrderView& data) {
        Number(0, data.id);
        Text(1, data.title);
        Text(2, data.costCentre);
        Number(3, data.effort);
        Number(4, data.employeeId);
        Number(5, data.cost);
        Text(6, data.company);
        if (IsValidStatus(data.status)) {
            Shown(7, StatusName(data.status));
        } else {
            Number(7, data.status);
        }
    }
    // Widens widths to this order's cells, with nothing written: a number counts its digits, and
    // a text column that is already as wide as any cell may be is not looked at again (most
    // titles reach the cut within the first rows).
    void Widen(const OrderView& data, std::array<std::size_t, kColumns>& widths) {
        const auto widen = [&widths](std::size_t c, std::size_t w) {
            widths[c] = std::max(widths[c], w);
        };
        widen(0, DigitsOf(data.id));
        const std::array<std::pair<std::size_t, std::string_view>, 3> texts = {
            {{1, data.title}, {2, data.costCentre}, {6, data.company}}};
        for (const auto& [c, value] : texts) {
            if (widths[c] < kMaxColumnWidth) {
                Text(c, value);
                widen(c, width[c]);
            }
        }
        widen(3, DigitsOf(data.effort));
        widen(4, DigitsOf(data.employeeId));
        widen(5, DigitsOf(data.cost));
        widen(7, IsValidStatus(data.status) ? StatusWidth(data.status) : DigitsOf(data.status));
    }
    void FillHeadings() {
        for (std::size_t c = 0; c < kColumns; ++c) {
            Shown(c, kHeadings[c]);
        }
    }
    std::array<std::string_view, kColumns> text;
    std::array<std::size_t, kColumns> width{};

  private:
    // The characters std::to_chars writes for value.
    static std::size_t DigitsOf(std::int32_t value) {
        std::size_t digits = value < 0 ? 2 : 1;
        for (std::uint32_t rest = value < 0 ? 0U - static_cast<std::uint32_t>(value)
                                            : static_cast<std::uint32_t>(value);
             rest >= 10; rest /= 10) {
            ++digits;
        }
        return digits;
    }
    static std::size_t StatusWidth(std::int32_t status) {
        const std::string_view name = StatusName(status);
        const PlainText scan = ScanPlain(name);
        return scan.plain ? scan.width : DisplayWidth(name);
    }
    void Number(std::size_t c, std::int32_t value) {
        char* const start = digits[c].data();
        const auto end = std::to_chars(start, start + digits[c].size(), value).ptr;
        text[c] = std::string_view(start, static_cast<std::size_t>(end - start));
        width[c] = text[c].size();
    }
    void Text(std::size_t c, std::string_view value) {
        const PlainText scan = ScanPlain(value);
        if (scan.plain && scan.width <= kMaxColumnWidth) {
            text[c] = value;
            width[c] = scan.width;
            return;
        }
        if (scan.plain) {
            // What FitToWidth makes of it: the columns before the last, then the ellipsis.
            store[c].assign(value.substr(0, scan.cutAt)).append("…");
            width[c] = kMaxColumnWidth;
        } else {
            store[c] = FitToWidth(OneLine(CutStart(value)), kMaxColumnWidth);
            width[c] = DisplayWidth(store[c]);
        }
        text[c] = store[c];
    }
    // A text shown as it stands.
    void Shown(std::size_t c, std::string_view value) {
        text[c] = value;
        const PlainText scan = ScanPlain(value);
        width[c] = scan.plain ? scan.width : DisplayWidth(value);
    }
    std::array<std::string, kColumns> store;
    std::array<std::array<char, 12>, kColumns> digits{};
};

void WriteRow(const RowCells& cells, const std::array<std::size_t, kColumns>& widths,
              BufferedWriter& out) {
    std::string& line = out.Buffer();
    for (std::size_t c = 0; c < kColumns; ++c) {
        const std::size_t width = cells.width[c];
        const std::size_t pad = width < widths[c] ? widths[c] - width : 0;
        if (c > 0) {
            line.append(2, ' ');
        }
        if (kRight[c]) {
            line.append(pad, ' ');
            line.append(cells.text[c]);
        } else {
            line.append(cells.text[c]);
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
    RowCells cells;
    cells.FillHeadings();
    std::array<std::size_t, kColumns> widths = cells.width;
    std::size_t count = 0;
    // Views into the table: the texts are not copied, in either pass.
    table.ForEachOrderViewAscending([&](const OrderView& data) {
        cells.Widen(data, widths);
        ++count;
    });
    cells.FillHeadings();
    WriteRow(cells, widths, out);
    table.ForEachOrderViewAscending([&](const OrderView& data) {
        cells.Fill(data);
        WriteRow(cells, widths, out);
    });
    out << '\n'
        << (count == 1 ? std::string("1 Auftrag") : std::to_string(count) + " Aufträge")
        << ", verbleibendes Budget " << table.RemainingBudget() << '\n';
}

void WriteJson(const COrderTable& table, int budgetMessages,
               const std::vector<LoadRefusal>& refused, BufferedWriter& out) {
    std::string& json = out.Buffer();
    json.append("{\"orders\":[");
    bool first = true;
    // Views into the table: no text is copied, and a long one goes out in pieces.
    table.ForEachOrderViewAscending([&](const OrderView& data) {
        if (!first) {
            json.push_back(',');
        }
        first = false;
        json.append("{\"id\":").append(platform::DecimalText(data.id));
        json.append(",\"kind\":").append(data.company.empty() ? "\"internal\"" : "\"external\"");
        json.append(",\"title\":");
        WriteJsonString(data.title, out);
        json.append(",\"costCentre\":");
        WriteJsonString(data.costCentre, out);
        json.append(",\"effort\":").append(platform::DecimalText(data.effort));
        json.append(",\"employeeId\":").append(platform::DecimalText(data.employeeId));
        json.append(",\"cost\":").append(platform::DecimalText(data.cost));
        json.append(",\"company\":");
        WriteJsonString(data.company, out);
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
    const auto number = [&](std::int32_t value) {
        // Numbers go through the quoting as well, so that even a digit or "-" as the
        // delimiter reads back unambiguously. They are never guarded: -3 stays a number.
        AppendCsvField(platform::DecimalText(value), delimiter, csv);
        csv.push_back(delimiter);
    };
    table.ForEachOrderViewAscending([&](const OrderView& data) {
        number(data.id);
        WriteCsvText(data.title, options, out);
        csv.push_back(delimiter);
        WriteCsvText(data.costCentre, options, out);
        csv.push_back(delimiter);
        number(data.effort);
        number(data.employeeId);
        number(data.cost);
        WriteCsvText(data.company, options, out);
        csv.push_back(delimiter);
        AppendCsvField(platform::DecimalText(data.status), delimiter, csv);
        csv.append("\r\n");
        out.FlushIfFull();
    });
}

}  // namespace zmr
