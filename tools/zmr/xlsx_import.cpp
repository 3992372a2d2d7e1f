#include "tools/zmr/xlsx_import.h"

#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "tools/zmr/xml_scanner.h"
#include "tools/zmr/zip_reader.h"

namespace zmr {

namespace {

constexpr const char* kNotAWorkbook = "Die Datei ist keine .xlsx-Arbeitsmappe.";
constexpr const char* kTooLarge =
    "Die Arbeitsmappe entpackt sich auf mehr als das Hundertfache ihrer Größe und wird nicht "
    "gelesen.";

constexpr const char* kBrokenSheet = "Die Tabelle der Arbeitsmappe ist beschädigt.";

// The element's name without its prefix. The workbook's list of sheets and its relations are
// read with Qt's reader (small, and namespaces count there); the sheet and its strings with the
// scanner, by names alone.
QStringView Local(const QXmlStreamReader& xml) {
    const QStringView name = xml.qualifiedName();
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

XmlScanner::Source SourceOf(ZipPartReader& part) {
    return [&part](char* out, std::size_t capacity) { return part.Read(out, capacity); };
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The workbook's escape of characters XML cannot carry, _xHHHH_, undone; _x005F_ is the
// underscore of a text that holds such a sequence itself.
std::string CellText(std::string text) {
    if (text.find("_x") == std::string::npos) {
        return text;
    }
    const QString escaped = QString::fromStdString(text);
    QString plain;
    plain.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const auto hex = [&](qsizetype at) {
            return escaped[at].unicode() < 0x80 && IsHex(static_cast<char>(escaped[at].unicode()));
        };
        if (escaped[i] == u'_' && i + 6 < escaped.size() && escaped[i + 1] == u'x' && hex(i + 2) &&
            hex(i + 3) && hex(i + 4) && hex(i + 5) && escaped[i + 6] == u'_') {
            plain.append(QChar(static_cast<char16_t>(escaped.mid(i + 2, 4).toUShort(nullptr, 16))));
            i += 6;
        } else {
            plain.append(escaped[i]);
        }
    }
    // Half of an escaped pair is no character: U+FFFD, which an order cannot hold, rather than
    // the "?" the conversion would make of it.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i].isHighSurrogate() && i + 1 < plain.size() && plain[i + 1].isLowSurrogate()) {
            ++i;
        } else if (plain[i].isSurrogate()) {
            plain[i] = QChar::ReplacementCharacter;
        }
    }
    return plain.toStdString();
}

// The text of an element without child elements (<v>, <t>) onto out. False when it has some.
bool ElementText(XmlScanner& xml, std::string& out) {
    while (true) {
        switch (xml.Next()) {
            case XmlScanner::Token::Text:
                xml.AppendText(out);
                break;
            case XmlScanner::Token::EndElement:
                return true;
            default:
                return false;
        }
    }
}

// The text of a string item (<si> or <is>, just opened): its <t>, or the <t> of each rich-text
// run, without the phonetic guides (<rPh>) some East Asian texts carry. False when the XML
// breaks off.
bool StringItem(XmlScanner& xml, std::string& text) {
    text.clear();
    int depth = 0;
    int phonetic = 0;
    while (true) {
        switch (xml.Next()) {
            case XmlScanner::Token::StartElement:
                if (xml.NameIs("t") && phonetic == 0) {
                    if (!ElementText(xml, text)) {
                        return false;
                    }
                } else {
                    ++depth;
                    phonetic += xml.NameIs("rPh") ? 1 : 0;
                }
                break;
            case XmlScanner::Token::EndElement:
                if (depth == 0) {
                    return true;
                }
                --depth;
                phonetic -= xml.NameIs("rPh") ? 1 : 0;
                break;
            case XmlScanner::Token::Text:
                break;
            default:
                return false;
        }
    }
}

struct SheetRow {
    std::vector<std::string> cells;
    int line = 0;
};

// Which entry of the zip holds the first sheet, and which the shared strings: from the
// workbook and its relationships.
struct Parts {
    std::string sheet;
    std::string sharedStrings;
};

std::string PartPath(const QString& target) {
    // Targets are relative to xl/, or absolute within the package.
    if (target.startsWith(u'/')) {
        return target.mid(1).toStdString();
    }
    return "xl/" + target.toStdString();
}

// A small part whole (the workbook and its relations), or nothing when it cannot be read.
std::optional<std::string> WholePart(const ZipArchive& zip, const char* name) {
    ZipPartReader part;
    std::string bytes;
    if (part.Open(zip, name) != ZipPartReader::Opened::Ok || !part.ReadAll(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<Parts> FindParts(const ZipArchive& zip) {
    QString sheetId;
    {
        const std::optional<std::string> workbook = WholePart(zip, "xl/workbook.xml");
        if (!workbook) {
            return std::nullopt;
        }
        const std::string& bytes = *workbook;
        QXmlStreamReader xml(
            QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && Local(xml) == u"sheet") {
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    if (attribute.name() == u"id" &&
                        attribute.namespaceUri().endsWith(u"/relationships")) {
                        sheetId = attribute.value().toString();
                    }
                }
                break;
            }
        }
    }
    if (sheetId.isEmpty()) {
        return std::nullopt;
    }
    Parts parts;
    const std::optional<std::string> relations = WholePart(zip, "xl/_rels/workbook.xml.rels");
    if (!relations) {
        return std::nullopt;
    }
    const std::string& bytes = *relations;
    QXmlStreamReader xml(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && Local(xml) == u"Relationship") {
            const QXmlStreamAttributes a = xml.attributes();
            if (a.value(QLatin1String("Id")) == sheetId) {
                parts.sheet = PartPath(a.value(QLatin1String("Target")).toString());
            } else if (a.value(QLatin1String("Type")).endsWith(u"/sharedStrings")) {
                parts.sharedStrings = PartPath(a.value(QLatin1String("Target")).toString());
            }
        }
    }
    if (parts.sheet.empty()) {
        return std::nullopt;
    }
    return parts;
}

// An empty error when the strings were read.
std::string ReadSharedStrings(const ZipArchive& zip, const std::string& name,
                              std::vector<std::string>& strings) {
    const std::string unreadable =
        "Die gemeinsamen Texte der Arbeitsmappe lassen sich nicht lesen.";
    ZipPartReader part;
    const ZipPartReader::Opened opened = part.Open(zip, name);
    if (opened != ZipPartReader::Opened::Ok) {
        return opened == ZipPartReader::Opened::TooLarge ? kTooLarge : unreadable;
    }
    XmlScanner xml(SourceOf(part));
    std::string text;
    while (true) {
        const XmlScanner::Token token = xml.Next();
        if (token == XmlScanner::Token::End) {
            return std::string();
        }
        if (token == XmlScanner::Token::Error) {
            return unreadable;
        }
        if (token == XmlScanner::Token::StartElement && xml.NameIs("si")) {
            if (!StringItem(xml, text)) {
                return unreadable;
            }
            strings.push_back(CellText(std::move(text)));
        }
    }
}

// A number cell's value as written, unless it is a whole number only when shown with the 15
// digits spreadsheets show: 1.0, 1E3, 118.99999999999999 (100*1.19) are taken as 1, 1000, 119.
// Anything else stays as the file writes it ("815", "0815", "1.5").
std::string NumberText(const std::string& value) {
    const bool notDigits = std::any_of(value.begin(), value.end(),
                                       [](char c) { return c == '.' || c == 'e' || c == 'E'; });
    if (!notDigits) {
        return value;
    }
    bool ok = false;
    const double number = QString::fromStdString(value).toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return value;
    }
    const QString shown = QString::number(number, 'g', 15);
    const bool whole = !shown.contains(u'.') && !shown.contains(u'e');
    return whole ? shown.toStdString() : value;
}

// A truth value or an error as a German spreadsheet shows it, which is what a user typed or sees
// there: a title "WAHR" or "#NV" that a spreadsheet took for one comes back as that text. The
// file stores them in English ("1", "#N/A"); codes not listed stay as written.
std::string ShownText(std::string_view type, const std::string& value) {
    if (type == "b") {
        return value == "1" || value == "true" ? "WAHR" : "FALSCH";
    }
    static constexpr std::pair<const char*, const char*> kErrors[] = {
        {"#N/A", "#NV"},      {"#VALUE!", "#WERT!"},  {"#REF!", "#BEZUG!"}, {"#NUM!", "#ZAHL!"},
        {"#NAME?", "#NAME?"}, {"#DIV/0!", "#DIV/0!"}, {"#NULL!", "#NULL!"}};
    for (const auto& [stored, shown] : kErrors) {
        if (type == "e" && value == stored) {
            return shown;
        }
    }
    return value;
}

// The column of a cell reference ("B7" is 1), or -1.
int ColumnOf(std::string_view reference) {
    int column = 0;
    std::size_t i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
        column = column * 26 + (reference[i] - 'A' + 1);
        if (column > 16384) {
            return -1;
        }
    }
    return i == 0 ? -1 : column - 1;
}

}  // namespace

ImportResult ImportXlsx(std::string_view bytes, const ImportOptions& options, COrderTable& table) {
    std::vector<ImportRefusal> refusals;
    ImportResult result = ImportXlsx(
        bytes, options, table, [&](const ImportRefusal& refusal) { refusals.push_back(refusal); });
    // Collected, they stand in file order.
    std::stable_sort(
        refusals.begin(), refusals.end(),
        [](const ImportRefusal& x, const ImportRefusal& y) { return x.line < y.line; });
    result.refusals = std::move(refusals);
    return result;
}

ImportResult ImportXlsx(std::string_view bytes, const ImportOptions& options, COrderTable& table,
                        const RefusalSink& refused) {
    ImportResult result;
    ZipArchive zip;
    const std::optional<Parts> parts = zip.Open(bytes) ? FindParts(zip) : std::nullopt;
    if (!parts) {
        result.error = kNotAWorkbook;
        return result;
    }
    std::vector<std::string> shared;
    if (!parts->sharedStrings.empty()) {
        result.error = ReadSharedStrings(zip, parts->sharedStrings, shared);
        if (!result.error.empty()) {
            return result;
        }
    }

    ZipPartReader part;
    const ZipPartReader::Opened opened = part.Open(zip, parts->sheet);
    if (opened != ZipPartReader::Opened::Ok) {
        result.error = opened == ZipPartReader::Opened::TooLarge ? kTooLarge : kNotAWorkbook;
        return result;
    }
    XmlScanner xml(SourceOf(part));
    // Texts are taken as the cells hold them: a workbook needs no guard against formulas.
    ImportOptions sheetOptions = options;
    sheetOptions.raw = true;
    OrderRows orders(sheetOptions, table, refused);
    bool haveHeader = false;
    SheetRow row;
    int rowNumber = 0;
    std::size_t headerWidth = 0;
    int column = -1;
    bool badCell = false;
    bool broken = false;
    std::string cellError;
    std::string attribute, type, value;
    while (true) {
        const XmlScanner::Token token = xml.Next();
        if (token == XmlScanner::Token::End) {
            break;
        }
        if (token == XmlScanner::Token::Error) {
            broken = true;
            break;
        }
        if (token != XmlScanner::Token::StartElement) {
            if (token == XmlScanner::Token::EndElement && xml.NameIs("row")) {
                while (!row.cells.empty() && row.cells.back().empty()) {
                    row.cells.pop_back();
                }
                if (!row.cells.empty()) {
                    if (!haveHeader) {
                        haveHeader = true;
                        headerWidth = row.cells.size();
                        cellError = orders.Header(row.cells, row.line);
                        if (!cellError.empty()) {
                            break;
                        }
                    } else {
                        // Cells left out at the end are empty.
                        if (row.cells.size() < headerWidth) {
                            row.cells.resize(headerWidth);
                        }
                        orders.Row(row.cells, row.line);
                    }
                }
                row.cells.clear();
            }
            continue;
        }
        if (xml.NameIs("row")) {
            int number = rowNumber + 1;
            if (xml.Attribute("r", attribute) && !attribute.empty()) {
                const auto [end, error] =
                    std::from_chars(attribute.data(), attribute.data() + attribute.size(), number);
                if (error != std::errc() || end != attribute.data() + attribute.size()) {
                    number = 0;
                }
            }
            if (number <= rowNumber) {
                cellError = "Zeile " + std::to_string(rowNumber + 1) +
                            ": Die Zeilennummern der Tabelle stehen nicht aufsteigend.";
                break;
            }
            rowNumber = number;
            row.line = number;
            column = -1;
        } else if (xml.NameIs("c")) {
            const int at = xml.Attribute("r", attribute) && !attribute.empty() ? ColumnOf(attribute)
                                                                               : column + 1;
            if (at <= column) {
                badCell = true;
                break;
            }
            column = at;
            if (!xml.Attribute("t", type)) {
                type.clear();
            }
            value.clear();
            bool inlineString = false;
            // The cell's value: <v> (a number, an index into the shared strings, a formula's
            // result) or <is> (an inline string); a formula (<f>) itself is not wanted.
            int depth = 0;
            while (!broken) {
                const XmlScanner::Token inner = xml.Next();
                if (inner == XmlScanner::Token::StartElement) {
                    if (depth == 0 && xml.NameIs("v")) {
                        value.clear();
                        broken = !ElementText(xml, value);
                    } else if (depth == 0 && xml.NameIs("is")) {
                        broken = !StringItem(xml, value);
                        inlineString = true;
                    } else {
                        ++depth;
                    }
                } else if (inner == XmlScanner::Token::EndElement) {
                    if (depth == 0) {
                        break;
                    }
                    --depth;
                } else if (inner != XmlScanner::Token::Text) {
                    broken = true;
                }
            }
            if (broken) {
                break;
            }
            std::string text;
            if (type == "s") {
                std::size_t index = 0;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), index);
                if (error != std::errc() || end != value.data() + value.size() || value.empty() ||
                    index >= shared.size()) {
                    badCell = true;
                    break;
                }
                text = shared[index];
            } else if (inlineString || type == "str" || type == "inlineStr") {
                text = CellText(std::move(value));
            } else {
                text = type.empty() || type == "n" ? NumberText(value) : ShownText(type, value);
            }
            if (!text.empty()) {
                row.cells.resize(static_cast<std::size_t>(column) + 1);
                row.cells[static_cast<std::size_t>(column)] = std::move(text);
            }
        }
    }
    if (badCell) {
        cellError =
            "Zeile " + std::to_string(rowNumber) + ": Eine Zelle der Tabelle ist beschädigt.";
    }
    if (!cellError.empty() || broken) {
        result.error = !cellError.empty() ? cellError : kBrokenSheet;
        return result;
    }
    if (!haveHeader) {
        result.error = "Die Tabelle hat keine Kopfzeile.";
        return result;
    }
    orders.Finish();
    result.added = orders.Added();
    result.refused = orders.Refused();
    return result;
}

}  // namespace zmr
