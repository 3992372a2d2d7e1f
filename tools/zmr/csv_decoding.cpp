#include "tools/zmr/csv_decoding.h"

#include <algorithm>
#include <cctype>

#include "platform/core/cp1252.h"
#include "tools/zmr/terminal_text.h"

namespace zmr {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The line (1-based) that a byte offset of already decoded text lies on; CR LF, LF and CR
// each end a line, as they do for the reader.
int LineAt(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

DecodedText Utf16(std::string_view bytes, bool bigEndian) {
    DecodedText result;
    if (bytes.size() % 2 != 0) {
        result.error = "Die Datei ist nicht gültiges UTF-16: Sie endet mitten in einem Zeichen.";
        return result;
    }
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    };
    result.utf8.reserve(bytes.size() / 2 + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool paired = c <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
                                unit(i + 2) <= 0xDFFF;
            if (!paired) {
                result.error = "Zeile " + std::to_string(LineAt(result.utf8, result.utf8.size())) +
                               ": Die Datei ist nicht gültiges UTF-16 (ein halbes Zeichenpaar).";
                result.utf8.clear();
                return result;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        AppendUtf8(c, result.utf8);
    }
    return result;
}

// Where the first byte lies that does not belong to a UTF-8 character, and whether a character
// of more than one byte came before or after it; npos when the whole text is UTF-8.
struct Utf8Check {
    std::size_t firstBad = std::string_view::npos;
    bool multiByte = false;
};

Utf8Check CheckUtf8(std::string_view text) {
    Utf8Check check;
    for (std::size_t i = 0; i < text.size();) {
        // ASCII in runs: most of a CSV is.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t at = i;
        if (NextChar(text, i) == kNotUtf8) {
            if (check.firstBad == std::string_view::npos) {
                check.firstBad = at;
            }
        } else {
            check.multiByte = true;
        }
        if (check.multiByte && check.firstBad != std::string_view::npos) {
            break;
        }
    }
    return check;
}

DecodedText Windows1252(std::string_view bytes) {
    DecodedText result;
    result.utf8.reserve(bytes.size() + bytes.size() / 8);
    platform::AppendCp1252AsUtf8(bytes, result.utf8);
    return result;
}

}  // namespace

std::optional<TextEncoding> TextEncodingOf(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "utf-8" || lower == "utf8") {
        return TextEncoding::Utf8;
    }
    if (lower == "utf-16" || lower == "utf16") {
        return TextEncoding::Utf16;
    }
    if (lower == "utf-16le" || lower == "utf16le") {
        return TextEncoding::Utf16Le;
    }
    if (lower == "utf-16be" || lower == "utf16be") {
        return TextEncoding::Utf16Be;
    }
    if (lower == "windows-1252" || lower == "cp1252") {
        return TextEncoding::Windows1252;
    }
    return std::nullopt;
}

DecodedText DecodeCsvBytes(std::string_view bytes, TextEncoding encoding) {
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    switch (encoding) {
        case TextEncoding::Windows1252:
            return Windows1252(bytes);
        case TextEncoding::Utf16Le:
            return Utf16(starts(kUtf16LeMark) ? bytes.substr(2) : bytes, false);
        case TextEncoding::Utf16Be:
            return Utf16(starts(kUtf16BeMark) ? bytes.substr(2) : bytes, true);
        case TextEncoding::Utf16:
            if (starts(kUtf16BeMark)) {
                return Utf16(bytes.substr(2), true);
            }
            return Utf16(starts(kUtf16LeMark) ? bytes.substr(2) : bytes, false);
        case TextEncoding::Utf8:
        case TextEncoding::Detect:
            break;
    }
    if (encoding == TextEncoding::Detect) {
        if (starts(kUtf16LeMark)) {
            return Utf16(bytes.substr(2), false);
        }
        if (starts(kUtf16BeMark)) {
            return Utf16(bytes.substr(2), true);
        }
    }
    const bool marked = starts(kUtf8Mark);
    if (marked) {
        bytes.remove_prefix(kUtf8Mark.size());
    }
    const Utf8Check check = CheckUtf8(bytes);
    if (check.firstBad == std::string_view::npos) {
        return {std::string(bytes), {}};
    }
    // A file without a mark that is not UTF-8 throughout comes from a spreadsheet's own code
    // page, in which every byte is a character. One with UTF-8 characters beside such bytes is
    // not guessed at: read either way, some of its texts would come out wrong.
    if (encoding == TextEncoding::Detect && !marked && !check.multiByte) {
        return Windows1252(bytes);
    }
    DecodedText result;
    result.error = "Zeile " + std::to_string(LineAt(bytes, check.firstBad)) +
                   ": Die Datei ist nicht gültiges UTF-8" +
                   (encoding == TextEncoding::Detect && !marked
                        ? ", enthält aber UTF-8-Zeichen; --encoding windows-1252 liest sie "
                          "Byte für Byte als Windows-1252."
                        : ".");
    return result;
}

}  // namespace zmr
