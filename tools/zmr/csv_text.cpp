#include "tools/zmr/csv_text.h"

namespace zmr {

namespace {

bool IsFormulaStart(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

}  // namespace

void AppendCsvField(std::string_view text, char delimiter, std::string& out, bool quote) {
    const char special[] = {delimiter, '"', '\n', '\r'};
    if (!quote && text.find_first_of(std::string_view(special, 4)) == std::string_view::npos) {
        out.append(text);
        return;
    }
    out.push_back('"');
    for (const char c : text) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

bool NeedsFormulaGuard(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    if (IsFormulaStart(text[0])) {
        return true;
    }
    return text[0] == '\'' && text.size() > 1 && (IsFormulaStart(text[1]) || text[1] == '\'');
}

std::string WithFormulaGuard(std::string_view text) {
    std::string guarded;
    if (NeedsFormulaGuard(text)) {
        guarded.reserve(text.size() + 1);
        guarded.push_back('\'');
    }
    guarded.append(text);
    return guarded;
}

std::string WithoutFormulaGuard(std::string_view cell) {
    if (cell.size() > 1 && cell[0] == '\'' && NeedsFormulaGuard(cell.substr(1))) {
        cell.remove_prefix(1);
    }
    return std::string(cell);
}

CsvReader::CsvReader(std::string_view text, char delimiter) : text(text), delimiter(delimiter) {}

std::optional<CsvRecord> CsvReader::Next() {
    if (pos >= text.size() || !error.empty()) {
        return std::nullopt;
    }
    CsvRecord record;
    record.line = line;
    std::string field;
    while (true) {
        if (pos < text.size() && text[pos] == '"') {
            const int opened = line;
            ++pos;
            while (true) {
                if (pos >= text.size()) {
                    error = "Zeile " + std::to_string(opened) +
                            ": Ein Anführungszeichen wird nicht geschlossen.";
                    return std::nullopt;
                }
                const char c = text[pos++];
                if (c == '"') {
                    if (pos < text.size() && text[pos] == '"') {
                        field.push_back('"');
                        ++pos;
                        continue;
                    }
                    break;
                }
                // CR LF, LF and a lone CR each count as one line, as outside the quotes.
                if (c == '\n' || (c == '\r' && (pos >= text.size() || text[pos] != '\n'))) {
                    ++line;
                }
                field.push_back(c);
            }
        }
        // Unquoted text, or what follows a closing quote up to the end of the field.
        while (pos < text.size() && text[pos] != delimiter && text[pos] != '\n' &&
               text[pos] != '\r') {
            field.push_back(text[pos++]);
        }
        record.fields.push_back(std::move(field));
        field.clear();
        if (pos < text.size() && text[pos] == delimiter) {
            ++pos;
            continue;
        }
        // CR LF, LF or a lone CR (as older Mac spreadsheets save) ends the record.
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
            if (pos < text.size() && text[pos] == '\n') {
                ++pos;
            }
            ++line;
        } else if (pos < text.size() && text[pos] == '\n') {
            ++pos;
            ++line;
        }
        return record;
    }
}

}  // namespace zmr
