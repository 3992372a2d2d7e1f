/*
 * Turns text into CSV fields, puts a guard on and takes it off, and splits CSV back into records.
 * Next pulls bytes through Peek, which calls Refill once the window between pos and end runs
 * short, so in-memory text and a streamed source share one parser. A byte counts as consumed only
 * when pos moves past it. After Next returns nothing, Error tells a clean end from a failure.
 */
#include "tools/zmr/csv_text.h"

#include <cstring>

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
    // A text that already looks guarded gets a second apostrophe, so removal stays exact: '=1 is
    // written as ''=1 and read back as '=1.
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
    // The remainder is tested with the writer's own rule: '=1 becomes =1, while 'abc keeps its
    // apostrophe because abc would never have been guarded.
    if (cell.size() > 1 && cell[0] == '\'' && NeedsFormulaGuard(cell.substr(1))) {
        cell.remove_prefix(1);
    }
    return std::string(cell);
}

namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;

}  // namespace

// Starting exhausted keeps Refill away from the empty buffer and source. The text is not copied,
// so it must outlive the reader.
CsvReader::CsvReader(std::string_view text, char delimiter)
    : data(text.data()), end(text.size()), exhausted(true), delimiter(delimiter) {}

CsvReader::CsvReader(CsvSource from, char delimiter)
    : source(std::move(from)), buffer(kChunk), data(buffer.data()), delimiter(delimiter) {}

int CsvReader::Refill(std::size_t ahead) {
    // Loops because a source may deliver fewer bytes than asked for. ahead must stay below the
    // buffer size, or no room is left to read into.
    while (!exhausted && pos + ahead >= end) {
        // What is left moves to the front; the buffer never grows.
        std::memmove(buffer.data(), buffer.data() + pos, end - pos);
        end -= pos;
        pos = 0;
        const std::ptrdiff_t got = source(buffer.data() + end, buffer.size() - end);
        if (got < 0) {
            error = "Die Datei kann nicht gelesen werden.";
            // A failed read looks like the end to Peek; only error tells them apart.
            exhausted = true;
        } else if (got == 0) {
            exhausted = true;
        } else {
            end += static_cast<std::size_t>(got);
        }
    }
    // The unsigned cast keeps byte 0xFF from being mistaken for -1.
    return pos + ahead < end ? static_cast<unsigned char>(data[pos + ahead]) : -1;
}

// Consumes nothing unless the whole prefix matches; a shorter text yields -1, which equals no
// byte.
void CsvReader::SkipPrefix(std::string_view prefix) {
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Peek(i) != static_cast<unsigned char>(prefix[i])) {
            return;
        }
    }
    pos += prefix.size();
}

std::optional<CsvRecord> CsvReader::Next() {
    if (!error.empty() || Peek() < 0) {
        return std::nullopt;
    }
    CsvRecord record;
    record.line = line;
    std::string field;
    std::size_t bytes = 0;
    // Every byte of the record counts, the quotes too: the bound is on the line as it stands.
    const auto count = [&] {
        if (!record.tooLong && ++bytes > kMaxRecordBytes) {
            record.tooLong = true;
            record.fields.clear();
            // Swapping releases the memory, which clear() could keep reserved.
            std::string().swap(field);
        }
    };
    const auto keep = [&](char c) {
        count();
        if (!record.tooLong) {
            field.push_back(c);
        }
    };
    while (true) {
        // A quote opens quoting only at the start of a field: "a""b"c gives a"bc, while ab"c keeps
        // its quote.
        if (Peek() == '"') {
            const int opened = line;
            count();
            ++pos;
            while (true) {
                const int c = Peek();
                if (c < 0) {
                    if (error.empty()) {
                        error = "Zeile " + std::to_string(opened) +
                                ": Ein Anführungszeichen wird nicht geschlossen.";
                    }
                    return std::nullopt;
                }
                ++pos;
                count();
                // CR LF, LF and a lone CR each count as one line, as outside the quotes.
                if (c == '\r' && Peek() != '\n') {
                    ++line;
                }
                if (c == '"') {
                    if (Peek() == '"') {
                        keep('"');
                        ++pos;
                        continue;
                    }
                    break;
                }
                if (c == '\n') {
                    ++line;
                }
                // The byte was counted above, so keep would count it twice.
                if (!record.tooLong) {
                    field.push_back(static_cast<char>(c));
                }
            }
        }
        // Unquoted text, or what follows a closing quote up to the end of the field.
        for (int c = Peek();
             c >= 0 && c != static_cast<unsigned char>(delimiter) && c != '\n' && c != '\r';
             c = Peek()) {
            keep(static_cast<char>(c));
            ++pos;
        }
        if (record.tooLong) {
        } else if (record.fields.size() < kMaxFields) {
            record.fields.push_back(std::move(field));
        } else {
            // With 1026 fields, 1024 are kept and moreFields ends at 2.
            ++record.moreFields;
            record.moreText = record.moreText || !field.empty();
        }
        // Also makes the string usable again after the move.
        field.clear();
        if (Peek() == static_cast<unsigned char>(delimiter)) {
            keep(delimiter);  // counted with the record's bytes
            field.clear();
            ++pos;
            // Another field always follows a delimiter, so a; gives two fields, the second empty.
            continue;
        }
        // CR LF, LF or a lone CR (as older Mac spreadsheets save) ends the record.
        if (Peek() == '\r') {
            ++pos;
            if (Peek() == '\n') {
                ++pos;
            }
            ++line;
        } else if (Peek() == '\n') {
            ++pos;
            ++line;
        }
        // A record cut off by a failed read is no record.
        if (!error.empty()) {
            return std::nullopt;
        }
        return record;
    }
}

}  // namespace zmr
