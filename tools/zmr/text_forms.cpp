/*
 * Converts order states and texts to and from the forms the tool prints and accepts. States go
 * through the kStatuses table in both directions, so words printed for valid states can be read
 * back; JSON and table-cell output share the decoder and character classes of terminal_text.
 */
#include "tools/zmr/text_forms.h"

#include "model/order_status.h"
#include "platform/core/number_text.h"
#include "tools/zmr/terminal_text.h"

namespace zmr {

std::string StatusText(std::int32_t status) {
    if (IsValidStatus(status)) {
        return std::string(StatusName(status));
    }
    return platform::DecimalText(status);
}

std::optional<std::int32_t> StatusOfWord(std::string_view text) {
    for (const StatusInfo& state : kStatuses) {
        // The match is exact, case included; only a text that is no state's word is tried as a
        // number.
        if (text == state.name) {
            return state.status;
        }
    }
    const auto number = platform::WholeNumberOfText(text);
    if (number && IsValidStatus(*number)) {
        return number;
    }
    return std::nullopt;
}

std::string StatusWords() {
    std::string words;
    for (const StatusInfo& state : kStatuses) {
        words += (words.empty() ? "" : ", ") + std::string(state.name);
    }
    return words;
}

void AppendJsonString(std::string_view utf8, std::string& out) {
    out.push_back('"');
    AppendJsonEscaped(utf8, out);
    out.push_back('"');
}

void AppendJsonEscaped(std::string_view utf8, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < utf8.size();) {
        const char byte = utf8[i];
        if (byte == '"' || byte == '\\') {
            out.push_back('\\');
            out.push_back(byte);
            ++i;
            continue;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            out.push_back(byte);
            ++i;
            continue;
        }
        const std::size_t start = i;
        char32_t c = NextChar(utf8, i);
        if (c == kNotUtf8) {
            // Each invalid byte becomes its own U+FFFD.
            c = 0xFFFD;  // JSON must be UTF-8; the program's texts always are
        } else if (!IsControl(c) && !IsBidiControl(c) && c != 0x2028 && c != 0x2029) {
            out.append(utf8.substr(start, i - start));
            continue;
        }
        // Four digits suffice without surrogate pairs: whatever gets here is a control, a
        // separator or U+FFFD, all at most 0xFFFF. Characters above that were copied through as
        // UTF-8.
        out.append("\\u");
        for (int shift = 12; shift >= 0; shift -= 4) {
            out.push_back(kHex[(c >> shift) & 0xF]);
        }
    }
}

std::string OneLine(std::string_view utf8) {
    return Visible(utf8, Layout::Spaces);
}

}  // namespace zmr
