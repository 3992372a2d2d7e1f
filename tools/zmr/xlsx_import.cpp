#include "tools/zmr/xlsx_import.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <unzip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zmr {

namespace {

constexpr const char* kNotAWorkbook = "Die Datei ist keine .xlsx-Arbeitsmappe.";
constexpr const char* kTooLarge =
    "Die Arbeitsmappe entpackt sich auf mehr als das Hundertfache ihrer Größe und wird nicht "
    "gelesen.";

// A part may unpack to a hundred times its packed size (spreadsheets' sheets reach about ten)
// and 16 MiB more: a few kilobytes must not unpack to gigabytes of rows or strings.
constexpr std::uint64_t kMostExpansion = 100;
constexpr std::uint64_t kExpansionAllowance = std::uint64_t{16} << 20;

// The zip library reads the workbook from memory: the file has been read whole already, as a
// CSV is, so that it is checked once (regular file, readable) and never read twice.
struct MemoryFile {
    std::string_view bytes;
    std::uint64_t pos = 0;
};

voidpf OpenMemory(voidpf opaque, const void*, int) {
    return opaque;
}
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    const std::uint64_t left = file->bytes.size() - file->pos;
    const uLong n = static_cast<uLong>(std::min<std::uint64_t>(size, left));
    std::memcpy(buffer, file->bytes.data() + file->pos, n);
    file->pos += n;
    return n;
}
uLong WriteMemory(voidpf, voidpf, const void*, uLong) {
    return 0;
}
ZPOS64_T TellMemory(voidpf, voidpf stream) {
    return static_cast<MemoryFile*>(stream)->pos;
}
long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    const std::uint64_t size = file->bytes.size();
    const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                               : origin == ZLIB_FILEFUNC_SEEK_CUR ? file->pos
                                                                  : size;
    if (offset > size || base > size - offset) {
        return -1;
    }
    file->pos = base + offset;
    return 0;
}
int CloseMemory(voidpf, voidpf) {
    return 0;
}
int ErrorMemory(voidpf, voidpf) {
    return 0;
}

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

// One entry of the zip, decompressed as it is read.
class ZipEntryDevice : public QIODevice {
  public:
    // fileSize: the whole zip's, which no entry's packed bytes can exceed whatever its
    // directory says.
    ZipEntryDevice(unzFile zip, std::uint64_t fileSize) : zip(zip), fileSize(fileSize) {}
    ~ZipEntryDevice() override {
        if (isOpen()) {
            unzCloseCurrentFile(zip);
        }
    }
    bool Open(const std::string& name) {
        unz_file_info64 info{};
        if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK ||
            unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            return false;
        }
        // The zip library unpacks no more than the directory's size of the entry.
        const std::uint64_t packed = std::min<std::uint64_t>(info.compressed_size, fileSize);
        if (info.uncompressed_size > kExpansionAllowance + kMostExpansion * packed) {
            unzCloseCurrentFile(zip);
            tooLarge = true;
            return false;
        }
        return open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool Failed() const { return failed; }
    bool TooLarge() const { return tooLarge; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const int n = unzReadCurrentFile(zip, data,
                                         static_cast<unsigned>(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            failed = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    unzFile zip;
    std::uint64_t fileSize;
    bool failed = false;
    bool tooLarge = false;
};

// The element's name without its prefix. The sheet and its strings are read without namespace
// processing, which costs a good part of the reading; their elements are known by name alone.
QStringView Local(const QXmlStreamReader& xml) {
    const QStringView name = xml.qualifiedName();
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

bool IsHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The workbook's escape of characters XML cannot carry, _xHHHH_, undone; _x005F_ is the
// underscore of a text that holds such a sequence itself.
std::string CellText(const QString& text) {
    if (!text.contains(u"_x")) {
        return text.toStdString();
    }
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && IsHex(text[i + 2]) &&
            IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) && text[i + 6] == u'_') {
            plain.append(QChar(static_cast<char16_t>(text.mid(i + 2, 4).toUShort(nullptr, 16))));
            i += 6;
        } else {
            plain.append(text[i]);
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

// The text of a string item (<si> or <is>): its <t>, or the <t> of each rich-text run, without
// the phonetic guides (<rPh>) some East Asian texts carry.
QString StringItem(QXmlStreamReader& xml) {
    QString text;
    const QString end = Local(xml).toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (Local(xml) == u"rPh") {
                ++phonetic;
            } else if (Local(xml) == u"t" && phonetic == 0) {
                text += xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            if (Local(xml) == u"rPh") {
                --phonetic;
            } else if (Local(xml) == end) {
                break;
            }
        }
    }
    return text;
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

std::optional<Parts> FindParts(unzFile zip, std::uint64_t fileSize) {
    QString sheetId;
    {
        ZipEntryDevice device(zip, fileSize);
        if (!device.Open("xl/workbook.xml")) {
            return std::nullopt;
        }
        QXmlStreamReader xml(&device);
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
    ZipEntryDevice device(zip, fileSize);
    if (!device.Open("xl/_rels/workbook.xml.rels")) {
        return std::nullopt;
    }
    QXmlStreamReader xml(&device);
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
std::string ReadSharedStrings(unzFile zip, std::uint64_t fileSize, const std::string& name,
                              std::vector<std::string>& strings) {
    const std::string unreadable =
        "Die gemeinsamen Texte der Arbeitsmappe lassen sich nicht lesen.";
    ZipEntryDevice device(zip, fileSize);
    if (!device.Open(name)) {
        return device.TooLarge() ? kTooLarge : unreadable;
    }
    QXmlStreamReader xml(&device);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && Local(xml) == u"si") {
            strings.push_back(CellText(StringItem(xml)));
        }
    }
    return xml.hasError() || device.Failed() ? unreadable : std::string();
}

// A number cell's value as written, unless it is a whole number only when shown with the 15
// digits spreadsheets show: 1.0, 1E3, 118.99999999999999 (100*1.19) are taken as 1, 1000, 119.
// Anything else stays as the file writes it ("815", "0815", "1.5").
std::string NumberText(const QString& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return value.toStdString();
    }
    const QString shown = QString::number(number, 'g', 15);
    const bool whole = !shown.contains(u'.') && !shown.contains(u'e');
    const bool notDigits = value.contains(u'.') || value.contains(u'e') || value.contains(u'E');
    return (whole && notDigits ? shown : value).toStdString();
}

// A truth value or an error as a German spreadsheet shows it, which is what a user typed or sees
// there: a title "WAHR" or "#NV" that a spreadsheet took for one comes back as that text. The
// file stores them in English ("1", "#N/A"); codes not listed stay as written.
std::string ShownText(QStringView type, const QString& value) {
    if (type == u"b") {
        return value == u"1" || value == u"true" ? "WAHR" : "FALSCH";
    }
    static constexpr std::pair<const char*, const char*> kErrors[] = {
        {"#N/A", "#NV"},      {"#VALUE!", "#WERT!"},  {"#REF!", "#BEZUG!"}, {"#NUM!", "#ZAHL!"},
        {"#NAME?", "#NAME?"}, {"#DIV/0!", "#DIV/0!"}, {"#NULL!", "#NULL!"}};
    for (const auto& [stored, shown] : kErrors) {
        if (type == u"e" && value == QLatin1String(stored)) {
            return shown;
        }
    }
    return value.toStdString();
}

// The column of a cell reference ("B7" is 1), or -1.
int ColumnOf(QStringView reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i] >= u'A' && reference[i] <= u'Z'; ++i) {
        column = column * 26 + (reference[i].unicode() - u'A' + 1);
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
    MemoryFile memory{bytes};
    zlib_filefunc64_def io{};
    io.zopen64_file = OpenMemory;
    io.zread_file = ReadMemory;
    io.zwrite_file = WriteMemory;
    io.ztell64_file = TellMemory;
    io.zseek64_file = SeekMemory;
    io.zclose_file = CloseMemory;
    io.zerror_file = ErrorMemory;
    io.opaque = &memory;
    const std::unique_ptr<void, ZipCloser> zip(unzOpen2_64("", &io));
    const std::optional<Parts> parts = zip ? FindParts(zip.get(), bytes.size()) : std::nullopt;
    if (!parts) {
        result.error = kNotAWorkbook;
        return result;
    }
    std::vector<std::string> shared;
    if (!parts->sharedStrings.empty()) {
        result.error = ReadSharedStrings(zip.get(), bytes.size(), parts->sharedStrings, shared);
        if (!result.error.empty()) {
            return result;
        }
    }

    ZipEntryDevice device(zip.get(), bytes.size());
    if (!device.Open(parts->sheet)) {
        result.error = device.TooLarge() ? kTooLarge : kNotAWorkbook;
        return result;
    }
    QXmlStreamReader xml(&device);
    xml.setNamespaceProcessing(false);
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
    std::string cellError;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && Local(xml) == u"row") {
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
                row = {};
            }
            continue;
        }
        if (Local(xml) == u"row") {
            const QXmlStreamAttributes a = xml.attributes();
            const QStringView r = a.value(QLatin1String("r"));
            bool ok = true;
            const int number = r.isEmpty() ? rowNumber + 1 : r.toInt(&ok);
            if (!ok || number <= rowNumber) {
                cellError = "Zeile " + std::to_string(rowNumber + 1) +
                            ": Die Zeilennummern der Tabelle stehen nicht aufsteigend.";
                break;
            }
            rowNumber = number;
            row.line = number;
            column = -1;
        } else if (Local(xml) == u"c") {
            const QXmlStreamAttributes a = xml.attributes();
            const QStringView reference = a.value(QLatin1String("r"));
            const int at = reference.isEmpty() ? column + 1 : ColumnOf(reference);
            if (at <= column) {
                badCell = true;
                break;
            }
            column = at;
            const QStringView type = a.value(QLatin1String("t"));
            QString value;
            bool inlineString = false;
            // The cell's value: <v> (a number, an index into the shared strings, a formula's
            // result) or <is> (an inline string); a formula (<f>) itself is not wanted.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (Local(xml) == u"v") {
                        value = xml.readElementText();
                    } else if (Local(xml) == u"is") {
                        value = StringItem(xml);
                        inlineString = true;
                    } else {
                        xml.skipCurrentElement();
                    }
                } else if (xml.isEndElement() && Local(xml) == u"c") {
                    break;
                }
            }
            std::string text;
            if (type == u"s") {
                bool ok = false;
                const qulonglong index = value.toULongLong(&ok);
                if (!ok || index >= shared.size()) {
                    badCell = true;
                    break;
                }
                text = shared[index];
            } else if (inlineString || type == u"str" || type == u"inlineStr") {
                text = CellText(value);
            } else {
                text = type.isEmpty() || type == u"n" ? NumberText(value) : ShownText(type, value);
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
    if (!cellError.empty() || xml.hasError() || device.Failed()) {
        result.error =
            !cellError.empty() ? cellError : "Die Tabelle der Arbeitsmappe ist beschädigt.";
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
