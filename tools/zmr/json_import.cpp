#include "tools/zmr/json_import.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/number_text.h"
#include "platform/core/qt_text.h"

namespace zmr {

namespace {

enum class Kind { Number, Text, State };

struct Key {
    const char* name;
    std::size_t column;  // in the export's column order
    Kind kind;
};

// The keys of one order as show --json writes them, "kind" apart.
constexpr std::array<Key, 8> kKeys = {{
    {"id", 0, Kind::Number},
    {"title", 1, Kind::Text},
    {"costCentre", 2, Kind::Text},
    {"effort", 3, Kind::Number},
    {"employeeId", 4, Kind::Number},
    {"cost", 5, Kind::Number},
    {"company", 6, Kind::Text},
    {"status", 7, Kind::State},
}};

std::string Quoted(const QString& text) {
    return "„" + text.toStdString() + "“";
}

// A JSON number as the text of a cell: a whole number in its decimal form, anything else as
// written in the shortest form that reads back, which the row rules then refuse.
std::string NumberText(double value) {
    if (std::isfinite(value) && value == std::floor(value) &&
        value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) {
        return platform::DecimalText(static_cast<std::int32_t>(value));
    }
    return QString::number(value, 'g', 17).toStdString();
}

// The cells of one order, or the reason it cannot be read.
std::string CellsOf(const QJsonValue& value, std::array<std::string, 8>& cells,
                    QString& kindGiven) {
    if (!value.isObject()) {
        return "Der Auftrag ist kein JSON-Objekt.";
    }
    const QJsonObject order = value.toObject();
    for (auto it = order.begin(); it != order.end(); ++it) {
        const QString name = it.key();
        const QJsonValue field = it.value();
        if (name == "kind") {
            // Null, as for every key, is the same as not given.
            if (field.isNull()) {
                continue;
            }
            if (!field.isString() ||
                (field.toString() != "internal" && field.toString() != "external")) {
                return "„kind“ muss „internal“ oder „external“ sein.";
            }
            kindGiven = field.toString();
            continue;
        }
        const Key* key = nullptr;
        for (const Key& k : kKeys) {
            if (name == QLatin1String(k.name)) {
                key = &k;
            }
        }
        if (key == nullptr) {
            return "Unbekannter Schlüssel " + Quoted(name) + ".";
        }
        std::string& cell = cells[key->column];
        if (field.isNull()) {
            cell.clear();
        } else if (field.isDouble() && key->kind != Kind::Text) {
            cell = NumberText(field.toDouble());
        } else if (field.isString() && key->kind != Kind::Number) {
            // Qt keeps a lone \uD800 as it stands; written as UTF-8 it would become "?".
            if (!field.toString().isValidUtf16()) {
                return Quoted(name) + " enthält ein einzelnes UTF-16-Surrogat.";
            }
            cell = field.toString().toStdString();
        } else {
            return Quoted(name) + (key->kind == Kind::Text ? " muss ein Text sein."
                                   : key->kind == Kind::Number
                                       ? " muss eine Zahl sein."
                                       : " muss eine Zahl oder ein Wort sein.");
        }
    }
    return {};
}

// The first key that an object's text (valid JSON) names twice at its own level; Qt's parser
// keeps only the last value of such a key, which may not be the one the writer meant.
std::optional<QString> RepeatedKey(std::string_view object, qsizetype keys) {
    std::vector<std::string_view> raw;  // the keys as written, quotes included
    int depth = 0;
    for (std::size_t i = 0; i < object.size(); ++i) {
        const char c = object[i];
        if (c == '"') {
            const std::size_t start = i;
            for (++i; i < object.size() && object[i] != '"'; ++i) {
                i += object[i] == '\\' ? 1 : 0;
            }
            const std::size_t after = object.find_first_not_of(" \t\r\n", i + 1);
            if (depth == 1 && after != std::string_view::npos && object[after] == ':') {
                raw.push_back(object.substr(start, i + 1 - start));
            }
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    // Only when a key came twice are the keys decoded (escapes can spell a key differently).
    if (static_cast<qsizetype>(raw.size()) == keys) {
        return std::nullopt;
    }
    std::vector<QString> names;
    for (const std::string_view key : raw) {
        const QByteArray text =
            "[" + QByteArray(key.data(), static_cast<qsizetype>(key.size())) + "]";
        const QString name = QJsonDocument::fromJson(text).array().at(0).toString();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            return name;
        }
        names.push_back(name);
    }
    return std::nullopt;
}

// Whether the row rules take the cells as an external order: a company name, or costs
// without an employee.
bool LooksExternal(const std::array<std::string, 8>& cells) {
    const auto zeroOrEmpty = [&](std::size_t c) {
        return cells[c].empty() || platform::WholeNumberOfText(cells[c]) == 0;
    };
    return !cells[6].empty() || (zeroOrEmpty(4) && !zeroOrEmpty(5));
}

// The top level is walked here and only each order parsed as a JSON document of its own, and
// the input is read as it goes: a million orders never stand in memory, neither as text nor as
// one tree (Qt's would take about 1 KB per order).
class JsonWalk {
  public:
    explicit JsonWalk(JsonSource source) : source(std::move(source)) {}

    void SkipBlanks() {
        for (;;) {
            while (pos < buffer.size() && IsBlank(buffer[pos])) {
                ++pos;
            }
            if (pos < buffer.size() || !More()) {
                return;
            }
        }
    }
    bool Take(char c) {
        SkipBlanks();
        if (pos < buffer.size() && buffer[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos == buffer.size();
    }
    // Where the walk stands, counted from the first byte of the input.
    std::size_t Position() const { return base + pos; }
    bool Failed() const { return failed; }
    // Passes over prefix when the input begins with it.
    void SkipPrefix(std::string_view prefix) {
        while (buffer.size() - pos < prefix.size() && More()) {
        }
        if (std::string_view(buffer).substr(pos, prefix.size()) == prefix) {
            pos += prefix.size();
        }
    }

    // The text of the next value, its brackets matched and its strings closed; its content is
    // for Qt's parser to judge. Nothing when it is cut off, its brackets do not match or nest
    // deeper than Qt's parser takes. Valid until the walk goes on. A value longer than the
    // import's bound on a CSV line is passed over without being held: empty, and TooLong().
    std::optional<std::string_view> Value() {
        SkipBlanks();
        mark = pos;
        tooLong = false;
        const std::size_t first = Position();
        std::string closers;
        for (;;) {
            if (pos == buffer.size() && !More()) {
                break;
            }
            const char c = buffer[pos];
            if (c == '"') {
                if (!SkipString()) {
                    return std::nullopt;
                }
            } else if (c == '{' || c == '[') {
                closers.push_back(c == '{' ? '}' : ']');
                if (closers.size() > kMaxDepth) {
                    return std::nullopt;
                }
                ++pos;
            } else if (c == '}' || c == ']') {
                if (closers.empty()) {
                    break;
                }
                if (closers.back() != c) {
                    return std::nullopt;
                }
                closers.pop_back();
                ++pos;
            } else if (closers.empty() && (c == ',' || IsBlank(c))) {
                break;
            } else {
                ++pos;
            }
            if (closers.empty() && (c == '"' || c == '}' || c == ']')) {
                break;
            }
        }
        const std::size_t start = mark;
        mark = kNoMark;
        if (!closers.empty() || Position() == first) {
            return std::nullopt;
        }
        if (tooLong || Position() - first > kMaxValueBytes) {
            tooLong = true;
            return std::string_view();
        }
        return std::string_view(buffer).substr(start, pos - start);
    }
    bool TooLong() const { return tooLong; }

  private:
    static constexpr std::size_t kChunk = 1 << 20;
    static constexpr std::size_t kMaxValueBytes = CsvReader::kMaxRecordBytes;
    static constexpr std::size_t kMaxDepth = 1024;  // as Qt's parser
    static constexpr std::size_t kNoMark = static_cast<std::size_t>(-1);

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Reads the next piece of the input behind what is there, first dropping what the walk has
    // passed (but not the value it is in); false at the end of the input or on a failed read.
    bool More() {
        // A value beyond the bound is only walked to its end from here on.
        if (mark != kNoMark && pos - mark > kMaxValueBytes) {
            mark = kNoMark;
            tooLong = true;
        }
        const std::size_t keep = mark == kNoMark ? pos : mark;
        buffer.erase(0, keep);
        base += keep;
        pos -= keep;
        if (mark != kNoMark) {
            mark = 0;
        }
        const std::size_t old = buffer.size();
        buffer.resize(old + kChunk);
        const std::ptrdiff_t got = source(buffer.data() + old, kChunk);
        buffer.resize(old + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
        if (got < 0) {
            failed = true;
        }
        return got > 0;
    }

    bool SkipString() {
        for (++pos;; ++pos) {
            if (pos == buffer.size() && !More()) {
                return false;
            }
            if (buffer[pos] == '\\') {
                ++pos;
                if (pos == buffer.size() && !More()) {
                    return false;
                }
            } else if (buffer[pos] == '"') {
                ++pos;
                return true;
            }
        }
    }

    JsonSource source;
    std::string buffer;
    std::size_t pos = 0;         // in buffer
    std::size_t base = 0;        // the input's offset of buffer[0]
    std::size_t mark = kNoMark;  // where the value being read begins in buffer
    bool failed = false;
    bool tooLong = false;  // the last value
};

// One value parsed by Qt; nothing, with the offset of the fault in it, when it is no JSON.
std::optional<QJsonValue> Parsed(std::string_view text, qsizetype& faultAt) {
    QJsonParseError error{};
    if (!text.empty() && text.front() == '{') {
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())), &error);
        if (!document.isNull()) {
            return QJsonValue(document.object());
        }
        faultAt = error.offset;
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(
        "[" + QByteArray(text.data(), static_cast<qsizetype>(text.size())) + "]", &error);
    if (document.isNull()) {
        faultAt = std::max<qsizetype>(0, error.offset - 1);
        return std::nullopt;
    }
    return document.array().at(0);
}

}  // namespace

ImportResult ImportJson(std::string_view json, COrderTable& table) {
    return ImportJson(
        [json](char* buffer, std::size_t size) mutable -> std::ptrdiff_t {
            const std::size_t n = std::min(size, json.size());
            std::copy_n(json.data(), n, buffer);
            json.remove_prefix(n);
            return static_cast<std::ptrdiff_t>(n);
        },
        table);
}

ImportResult ImportJson(const JsonSource& source, COrderTable& table) {
    ImportResult result;
    JsonWalk walk(source);
    // Some editors on Windows start a UTF-8 file with a byte-order mark.
    walk.SkipPrefix("\xEF\xBB\xBF");
    const auto fault = [&](std::size_t at) {
        result.error = walk.Failed()
                           ? "Die Datei kann nicht gelesen werden."
                           : "Kein gültiges JSON (Fehler bei Byte " + std::to_string(at) + ").";
        return result;
    };
    if (!walk.Take('{')) {
        if (walk.AtEnd()) {
            return fault(walk.Position());
        }
        result.error = "Erwartet wird ein JSON-Objekt, wie show --json es schreibt.";
        return result;
    }
    // Texts go in as they stand: JSON has no formula guard to take off.
    const ImportOptions options{',', true};
    bool ordersSeen = false;
    bool first = true;
    while (!walk.Take('}')) {
        if (!first && !walk.Take(',')) {
            return fault(walk.Position());
        }
        first = false;
        const std::size_t keyAt = walk.Position();
        const auto keyText = walk.Value();
        qsizetype faultAt = 0;
        const auto key = keyText ? Parsed(*keyText, faultAt) : std::nullopt;
        if (!key || !key->isString() || !walk.Take(':')) {
            return fault(keyAt);
        }
        const QString name = key->toString();
        if (name != "orders") {
            if (name != "remainingBudget" && name != "budgetMessages" && name != "refused") {
                result.error = "Unbekannter Schlüssel " + Quoted(name) + " im JSON-Objekt.";
                return result;
            }
            // Passed over: the budget is worked out from the orders.
            walk.SkipBlanks();
            const std::size_t valueAt = walk.Position();
            const auto skipped = walk.Value();
            qsizetype skippedFault = 0;
            if (!skipped || (!walk.TooLong() && !Parsed(*skipped, skippedFault))) {
                return fault(valueAt + static_cast<std::size_t>(skippedFault));
            }
            continue;
        }
        if (ordersSeen) {
            result.error = "„orders“ steht doppelt da.";
            return result;
        }
        ordersSeen = true;
        if (!walk.Take('[')) {
            result.error = "„orders“ ist keine Liste.";
            return result;
        }
        int index = 0;
        for (bool firstOrder = true; !walk.Take(']'); firstOrder = false) {
            if (!firstOrder && !walk.Take(',')) {
                return fault(walk.Position());
            }
            walk.SkipBlanks();
            const std::size_t orderAt = walk.Position();
            const auto text = walk.Value();
            std::string reason;
            if (text && walk.TooLong()) {
                reason = "Der Auftrag ist länger als " +
                         std::to_string(CsvReader::kMaxRecordBytes >> 20) +
                         " MiB; so lange Aufträge liest der Import nicht.";
            } else {
                const auto value = text ? Parsed(*text, faultAt) : std::nullopt;
                if (!value) {
                    return fault(orderAt + static_cast<std::size_t>(faultAt));
                }
                std::array<std::string, 8> cells;
                QString kindGiven;
                if (const auto repeated = value->isObject()
                                              ? RepeatedKey(*text, value->toObject().size())
                                              : std::nullopt) {
                    reason = Quoted(*repeated) + " steht doppelt da.";
                } else {
                    reason = CellsOf(*value, cells, kindGiven);
                }
                if (reason.empty() && !kindGiven.isEmpty() &&
                    (kindGiven == "external") != LooksExternal(cells)) {
                    reason = kindGiven == "external"
                                 ? "„kind“ ist „external“, aber der Auftrag hat keinen "
                                   "Firmennamen."
                                 : "„kind“ ist „internal“, aber der Auftrag hat einen "
                                   "Firmennamen oder Kosten.";
                }
                if (reason.empty()) {
                    reason = ImportCells(cells, options, table);
                }
            }
            if (reason.empty()) {
                ++result.added;
            } else {
                result.refusals.push_back({index, std::move(reason)});
                ++result.refused;
            }
            ++index;
        }
    }
    if (!walk.AtEnd()) {
        return fault(walk.Position());
    }
    if (!ordersSeen) {
        result.error = "„orders“ fehlt.";
    }
    return result;
}

}  // namespace zmr
