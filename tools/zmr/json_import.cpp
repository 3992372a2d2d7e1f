#include "tools/zmr/json_import.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>
#include <cmath>
#include <limits>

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

// Whether the row rules take the cells as an external order: a company name, or costs
// without an employee.
bool LooksExternal(const std::array<std::string, 8>& cells) {
    const auto zeroOrEmpty = [&](std::size_t c) {
        return cells[c].empty() || platform::WholeNumberOfText(cells[c]) == 0;
    };
    return !cells[6].empty() || (zeroOrEmpty(4) && !zeroOrEmpty(5));
}

}  // namespace

ImportResult ImportJson(std::string_view json, COrderTable& table) {
    ImportResult result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())), &error);
    if (document.isNull()) {
        result.error = "Kein gültiges JSON (Fehler bei Byte " + std::to_string(error.offset) +
                       ": " + error.errorString().toStdString() + ").";
        return result;
    }
    if (!document.isObject()) {
        result.error = "Erwartet wird ein JSON-Objekt, wie show --json es schreibt.";
        return result;
    }
    const QJsonObject top = document.object();
    for (auto it = top.begin(); it != top.end(); ++it) {
        const QString key = it.key();
        if (key != "orders" && key != "remainingBudget" && key != "budgetMessages" &&
            key != "refused") {
            result.error = "Unbekannter Schlüssel " + Quoted(key) + " im JSON-Objekt.";
            return result;
        }
    }
    if (!top.value("orders").isArray()) {
        result.error = "„orders“ fehlt oder ist keine Liste.";
        return result;
    }
    const QJsonArray orders = top.value("orders").toArray();
    // Texts go in as they stand: JSON has no formula guard to take off.
    const ImportOptions options{',', true};
    int index = 0;
    for (const QJsonValue& value : orders) {
        std::array<std::string, 8> cells;
        QString kindGiven;
        std::string reason = CellsOf(value, cells, kindGiven);
        if (reason.empty() && !kindGiven.isEmpty() &&
            (kindGiven == "external") != LooksExternal(cells)) {
            reason = kindGiven == "external"
                         ? "„kind“ ist „external“, aber der Auftrag hat keinen Firmennamen."
                         : "„kind“ ist „internal“, aber der Auftrag hat einen Firmennamen oder "
                           "Kosten.";
        }
        if (reason.empty()) {
            reason = ImportCells(cells, options, table);
        }
        if (reason.empty()) {
            ++result.added;
        } else {
            result.refusals.push_back({index, std::move(reason)});
        }
        ++index;
    }
    return result;
}

}  // namespace zmr
