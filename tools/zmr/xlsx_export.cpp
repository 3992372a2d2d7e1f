#include "tools/zmr/xlsx_export.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "platform/core/file_replace.h"
#include "platform/core/qt_text.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/terminal_text.h"
#include "tools/zmr/zip_writer.h"

namespace zmr {

namespace {

// Column widths in characters of the default font: IDs and numbers narrow, texts wide enough
// for a typical title or company name.
constexpr std::array<double, 8> kWidths = {9, 40, 14, 9, 13, 10, 28, 8};
// Past this many bytes of sheet (an upper bound), the zip needs its 64-bit form, which old
// Excel versions warn about, so small workbooks go without it.
constexpr std::uint64_t kZip64Above = 0xF0000000u;
// Styles of the cells: 1 the bold header, 2 text ("@"), so that a text typed over in a
// spreadsheet stays a text.
constexpr const char* kHeaderStyle = "1";
constexpr const char* kTextStyle = "2";

std::size_t Characters(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// What XML cannot carry, the workbook format writes as _xHHHH_: the control characters but
// tab and line feed, and the carriage return, which an XML reader would turn into a line feed.
bool NeedsEscape(char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n';
}

// Whether text[at] is the underscore of what a reader would take for an escape: "_x", four hex
// digits, then an underscore, or a character whose own escape begins with one.
bool LooksLikeEscape(std::string_view text, std::size_t at) {
    return at + 6 < text.size() && text[at] == '_' && text[at + 1] == 'x' && IsHex(text[at + 2]) &&
           IsHex(text[at + 3]) && IsHex(text[at + 4]) && IsHex(text[at + 5]) &&
           (text[at + 6] == '_' || NeedsEscape(text[at + 6]));
}

// Appends text as XML character data in the workbook's form: what XML cannot carry as
// _xHHHH_, and an underscore of the text's own that a reader would take for such an escape as
// _x005F_, so that a reader gives back "_x0041_" and not "A".
void AppendCellText(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            default:
                break;
        }
        if (NeedsEscape(c) || (c == '_' && LooksLikeEscape(text, i))) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "_x%04X_", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out.push_back(c);
        }
    }
}

void AppendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// The name of column c (0 is A) for the eight columns of the export.
char Column(std::size_t c) {
    return static_cast<char>('A' + c);
}

// Excel's stored width for a width in characters: the pixels of that many digits plus the
// cell's padding, in 1/256 of a character.
double StoredWidth(double characters) {
    const double pixels = static_cast<int>(characters * 7 + 0.5) + 5;
    return static_cast<int>(pixels / 7 * 256) / 256.0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// A cell's opening with its reference, such as <c r="B7". Every cell carries one: Gnumeric
// places a cell without it nowhere (the format allows leaving it out).
void AppendCellStart(std::string& out, std::size_t column, std::string_view rowDigits) {
    out += "<c r=\"";
    out.push_back(Column(column));
    out += rowDigits;
    out += '"';
}

// A text cell: an inline string (written in one pass, nothing held back as shared strings
// would be), "@" formatted.
void AppendTextCell(std::string& out, std::string_view text, const char* style, std::size_t column,
                    std::string_view rowDigits) {
    AppendCellStart(out, column, rowDigits);
    out += " s=\"";
    out += style;
    out += "\" t=\"inlineStr\"><is><t";
    if (IsBlank(text.front()) || IsBlank(text.back())) {
        out += " xml:space=\"preserve\"";
    }
    out += '>';
    AppendCellText(out, text);
    out += "</t></is></c>";
}

void AppendNumberCell(std::string& out, std::int64_t value, std::size_t column,
                      std::string_view rowDigits) {
    AppendCellStart(out, column, rowDigits);
    out += "><v>";
    AppendNumber(out, value);
    out += "</v></c>";
}

constexpr const char* kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string ContentTypes() {
    const std::string office = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    return std::string(kXmlDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
           office + "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" " +
           "ContentType=\"" + office + "worksheet+xml\"/><Override PartName=\"/xl/styles.xml\" " +
           "ContentType=\"" + office + "styles+xml\"/></Types>";
}

std::string Relations(const std::string& relations) {
    return std::string(kXmlDeclaration) +
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relations + "</Relationships>";
}

std::string Relation(const char* id, const char* type, const char* target) {
    return std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRelationships + "/" + type +
           "\" Target=\"" + target + "\"/>";
}

std::string Workbook(const std::string& range) {
    return std::string(kXmlDeclaration) + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
           kRelationships +
           "\"><bookViews><workbookView/></bookViews><sheets>"
           "<sheet name=\"Aufträge\" sheetId=\"1\" r:id=\"rId1\"/></sheets><definedNames>"
           "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">"
           "'Aufträge'!" +
           range + "</definedName></definedNames></workbook>";
}

std::string Styles() {
    const std::string font = "<sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>";
    const std::string xf = "fillId=\"0\" borderId=\"0\" xfId=\"0\"";
    return std::string(kXmlDeclaration) + "<styleSheet xmlns=\"" + kMainNamespace +
           "\"><fonts count=\"2\"><font>" + font + "</font><font><b/>" + font +
           "</font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\">"
           "<border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" " +
           xf + "/><xf numFmtId=\"0\" fontId=\"1\" " + xf +
           " applyFont=\"1\"/><xf numFmtId=\"49\" fontId=\"0\" " + xf +
           " applyNumberFormat=\"1\"/></cellXfs><cellStyles count=\"1\"><cellStyle "
           "name=\"Standard\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
}

// The columns that hold texts (Titel, Kostenstelle, Firmenname) carry the text format too, so
// that what is typed into an empty cell of theirs stays a text.
bool IsTextColumn(std::size_t c) {
    return c == 1 || c == 2 || c == 6;
}

std::string SheetStart(const std::string& range) {
    std::string xml = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + kMainNamespace +
                      "\" xmlns:r=\"" + kRelationships + "\"><dimension ref=\"" + range +
                      "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
                      "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                      "state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"A2\" "
                      "sqref=\"A2\"/></sheetView></sheetViews><sheetFormatPr "
                      "defaultRowHeight=\"15\"/><cols>";
    for (std::size_t c = 0; c < kWidths.size(); ++c) {
        char width[32];
        std::snprintf(width, sizeof width, "%.10g", StoredWidth(kWidths[c]));
        const std::string n = std::to_string(c + 1);
        xml += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" + width + "\"" +
               (IsTextColumn(c) ? std::string(" style=\"") + kTextStyle + "\"" : "") +
               " customWidth=\"1\"/>";
    }
    xml += "</cols><sheetData><row r=\"1\">";
    for (std::size_t c = 0; c < kCsvHeadings.size(); ++c) {
        AppendTextCell(xml, kCsvHeadings[c], kHeaderStyle, c, "1");
    }
    return xml + "</row>";
}

std::string SheetEnd(const std::string& range) {
    return "</sheetData><autoFilter ref=\"" + range +
           "\"/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
           "header=\"0.3\" footer=\"0.3\"/></worksheet>";
}

// Writes the workbook through sink. False with a German reason; too many orders, or a text too
// long for a cell, refuse before anything is written.
//
// The package is written here rather than by a workbook library: one written by
// libxlsxwriter took 19 times a CSV's time for a million orders (zlib's default level on one
// thread, a temporary file, printf-style formatting), this 1.7 times (4 times with zlib's
// deflate alone, the fallback where ISA-L is missing).
bool WriteWorkbook(const COrderTable& table, const std::function<bool(std::string_view)>& sink,
                   std::string& reason) {
    if (static_cast<std::size_t>(table.OrderCount()) > kMaxXlsxOrders) {
        reason =
            std::to_string(table.OrderCount()) +
            " Aufträge sind zu viele: eine Tabelle einer .xlsx-Datei fasst unter ihrer Kopfzeile " +
            "höchstens " + std::to_string(kMaxXlsxOrders) +
            ", Tabellenkalkulationen ließen die übrigen weg. export --csv gibt alle aus.";
        return false;
    }
    std::uint64_t sheetBytes = 0;
    std::string tooLong;
    table.ForEachOrderAscending([&](const OrderData& data) {
        // At most seven bytes of XML per byte of text (an escape), and a row's frame.
        sheetBytes += 400 + 7 * (data.title.size() + data.costCentre.size() + data.company.size());
        for (const auto& [text, name] :
             {std::pair{&data.title, "Der Titel"}, std::pair{&data.costCentre, "Die Kostenstelle"},
              std::pair{&data.company, "Der Firmenname"}}) {
            const std::size_t length = Characters(*text);
            if (tooLong.empty() && length > kMaxXlsxCellCharacters) {
                tooLong = "Auftrag " + std::to_string(data.id) + ": " + name + " hat " +
                          std::to_string(length) + " Zeichen; eine Zelle einer .xlsx-Datei fasst " +
                          "höchstens " + std::to_string(kMaxXlsxCellCharacters) +
                          ". export --csv gibt ihn ungekürzt aus.";
            }
        }
    });
    if (!tooLong.empty()) {
        reason = tooLong;
        return false;
    }

    bool sinkFailed = false;
    ZipWriter zip([&](std::string_view bytes) {
        if (!sinkFailed && !sink(bytes)) {
            sinkFailed = true;
        }
        return !sinkFailed;
    });
    const std::string range = "A1:H" + std::to_string(table.OrderCount() + 1);
    std::string absolute = "$A$1:$H$" + std::to_string(table.OrderCount() + 1);
    const auto part = [&](const char* name, const std::string& content) {
        return zip.Begin(name, false) && zip.Write(content) && zip.End();
    };
    bool ok =
        part("[Content_Types].xml", ContentTypes()) &&
        part("_rels/.rels", Relations(Relation("rId1", "officeDocument", "xl/workbook.xml"))) &&
        part("xl/workbook.xml", Workbook(absolute)) &&
        part("xl/_rels/workbook.xml.rels",
             Relations(Relation("rId1", "worksheet", "worksheets/sheet1.xml") +
                       Relation("rId2", "styles", "styles.xml"))) &&
        part("xl/styles.xml", Styles()) &&
        zip.Begin("xl/worksheets/sheet1.xml", sheetBytes > kZip64Above);
    std::string xml = SheetStart(range);
    constexpr std::size_t kFlushAt = std::size_t{256} << 10;
    int row = 2;
    table.ForEachOrderAscending([&](const OrderData& data) {
        if (!ok) {
            return;
        }
        char digits[16];
        const std::string_view rowDigits(
            digits, static_cast<std::size_t>(
                        std::to_chars(digits, digits + sizeof digits, row).ptr - digits));
        xml += "<row r=\"";
        xml += rowDigits;
        xml += "\">";
        // An empty text is left an empty cell, which every reader gives back as "".
        const auto text = [&](std::size_t column, const std::string& value) {
            if (!value.empty()) {
                AppendTextCell(xml, value, kTextStyle, column, rowDigits);
            }
        };
        AppendNumberCell(xml, data.id, 0, rowDigits);
        text(1, data.title);
        text(2, data.costCentre);
        AppendNumberCell(xml, data.effort, 3, rowDigits);
        AppendNumberCell(xml, data.employeeId, 4, rowDigits);
        AppendNumberCell(xml, data.cost, 5, rowDigits);
        text(6, data.company);
        AppendNumberCell(xml, data.status, 7, rowDigits);
        xml += "</row>";
        ++row;
        if (xml.size() >= kFlushAt) {
            ok = zip.Write(xml);
            xml.clear();
        }
    });
    xml += SheetEnd(range);
    ok = ok && zip.Write(xml) && zip.End() && zip.Finish();
    if (!ok) {
        reason = sinkFailed ? "Die Datei konnte nicht vollständig geschrieben werden."
                            : "Die Arbeitsmappe konnte nicht geschrieben werden.";
    }
    return ok;
}

}  // namespace

bool WriteXlsx(const COrderTable& table, const std::string& path, std::string& reason) {
    platform::SaveTarget target;
    if (!platform::OpenSaveTarget(platform::ToQt(path), target, reason)) {
        return false;
    }
    // A file that could only be written in place without a backup is left alone: there is
    // nobody to ask.
    platform::FileFacts written;
    return platform::ReplaceFileContent(
        target,
        [&](QIODevice& device, std::string& why) {
            return WriteWorkbook(
                table,
                [&](std::string_view bytes) {
                    return device.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size());
                },
                why);
        },
        [](const std::string&) { return false; }, reason, written);
}

bool WriteXlsxStream(const COrderTable& table,
                     const std::function<bool(std::string_view bytes)>& sink, std::string& reason) {
    return WriteWorkbook(table, sink, reason);
}

}  // namespace zmr
