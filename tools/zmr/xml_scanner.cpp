/*
 * Pulls an XML document apart into start tags, end tags and texts, one token per call of Next,
 * reading the bytes in pieces from a source callback. Fill keeps the unread bytes at the front of
 * one buffer, and positions are counted from pos so that they survive a refill. The name, the
 * plain text and the attributes are views into that buffer, so a caller must use them before the
 * next call of Next. Names of open elements are copied to a stack to match the end tags. The first
 * error is final.
 */
#include "tools/zmr/xml_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/utf8_text.h"

namespace zmr {

namespace {

// The least free room a call of the source is offered; Fill grows the buffer when less is left
// behind the held bytes.
constexpr std::size_t kRead = std::size_t{256} << 10;
// No tag or text of a workbook comes near this; beyond it the input is refused rather than
// held.
constexpr std::size_t kMostHeld = std::size_t{64} << 20;
// Elements open at once: the 256th is taken, a start tag inside it is refused, which bounds the
// stack of names.
constexpr std::size_t kMostDepth = 256;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are a few bytes: compared in a loop, not by a library call each.
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// What ends a name in a tag, as a table: names are most of a sheet's bytes.
constexpr std::array<bool, 256> kEndsName = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view(" \t\n\r/>=<\"'&")) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

bool IsNameChar(char c) {
    return !kEndsName[static_cast<unsigned char>(c)];
}

// The bytes of character data: plain, to be decoded ('&', CR), never allowed (the control
// characters but tab, LF and CR), or the lead of a UTF-8 sequence.
enum class Byte : unsigned char { Plain, Special, Refused, Lead };
// CR lies below 0x20 too, so it must be picked out before the control characters are refused.
constexpr std::array<Byte, 256> kBytes = [] {
    std::array<Byte, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[static_cast<std::size_t>(c)] = c >= 0x80                            ? Byte::Lead
                                             : c == '&' || c == '\r'              ? Byte::Special
                                             : c < 0x20 && c != '\t' && c != '\n' ? Byte::Refused
                                                                                  : Byte::Plain;
    }
    return table;
}();

// The length of the UTF-8 sequence of an XML character at text[at], or 0 (a broken or
// overlong sequence, a surrogate, beyond U+10FFFF, U+FFFE and U+FFFF).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // Past the end a byte reads as 0, which is no continuation byte, so a sequence cut short is
    // refused without a check of its own.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto follows = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    const unsigned lead = byte(0);
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to the final 0, as
    // a stray continuation byte does.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return follows(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!follows(1) || !follows(2)) {
            return 0;
        }
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC, three bytes. E0 80 80 gives 0, below
        // 0x800, and is refused as overlong.
        const char32_t c = ((lead & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) && c != 0xFFFE && c != 0xFFFF ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!follows(1) || !follows(2) || !follows(3)) {
            return 0;
        }
        // F0 9F 98 80 gives 0x1F600. F4 90 80 80 gives 0x110000: its lead passes, but the range
        // check refuses it.
        const char32_t c = ((lead & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) |
                           ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
        return c >= 0x10000 && c <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

// Whether text holds XML characters only, in UTF-8; special: whether it needs decoding.
bool CheckedText(std::string_view text, bool& special) {
    // special is only ever raised here, so the caller must start it at false.
    for (std::size_t i = 0; i < text.size();) {
        switch (kBytes[static_cast<unsigned char>(text[i])]) {
            case Byte::Plain:
                ++i;
                break;
            case Byte::Special:
                special = true;
                ++i;
                break;
            case Byte::Refused:
                return false;
            case Byte::Lead: {
                const std::size_t length = Utf8Length(text, i);
                if (length == 0) {
                    return false;
                }
                i += length;
                break;
            }
        }
    }
    return true;
}

// The first of '&' and CR at or after from (a loop: the library's search is made for long sets
// and texts).
std::size_t FindSpecial(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '&' || text[i] == '\r') {
            return i;
        }
    }
    return std::string_view::npos;
}

// A character XML 1.0 allows.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// entity is what stands between '&' and ';'. Only the five names and numeric references are known;
// a document type, which could define more, is refused by Next. On failure out is untouched.
bool Reference(std::string_view entity, std::string& out) {
    if (entity == "lt") {
        out.push_back('<');
    } else if (entity == "gt") {
        out.push_back('>');
    } else if (entity == "amp") {
        out.push_back('&');
    } else if (entity == "apos") {
        out.push_back('\'');
    } else if (entity == "quot") {
        out.push_back('"');
    } else if (entity.size() >= 2 && entity[0] == '#') {
        const bool hex = entity[1] == 'x';
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        // Eight digits keep c from overflowing: FFFFFFFF just fits 32 bits, and the decimal limit
        // is 99999999. A longer run is refused even if it is only leading zeros.
        if (digits.empty() || digits.size() > 8) {
            return false;
        }
        char32_t c = 0;
        for (const char d : digits) {
            int v = -1;
            if (d >= '0' && d <= '9') {
                v = d - '0';
            } else if (hex && d >= 'a' && d <= 'f') {
                v = d - 'a' + 10;
            } else if (hex && d >= 'A' && d <= 'F') {
                v = d - 'A' + 10;
            }
            if (v < 0) {
                return false;
            }
            // For "#x41" c goes from 4 to 4 * 16 + 1 = 65, the letter A.
            c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
        }
        if (!IsXmlChar(c)) {
            return false;
        }
        platform::AppendUtf8(c, out);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Copies the runs between special characters whole and replaces the special ones. raw must be a
// complete text, or a reference could be cut in two. On false, out keeps what was decoded before
// the bad reference.
bool AppendXmlText(std::string_view raw, std::string& out) {
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t special = FindSpecial(raw, i);
        if (special == std::string_view::npos) {
            out.append(raw.substr(i));
            return true;
        }
        out.append(raw.substr(i, special - i));
        if (raw[special] == '\r') {
            // CR LF and a lone CR are a line feed in XML.
            out.push_back('\n');
            i = special + 1 < raw.size() && raw[special + 1] == '\n' ? special + 2 : special + 1;
            continue;
        }
        // A bare '&' takes everything up to the next ';' as its name: "a & b;" asks for " b",
        // which Reference does not know.
        const std::size_t semicolon = raw.find(';', special);
        if (semicolon == std::string_view::npos ||
            !Reference(raw.substr(special + 1, semicolon - special - 1), out)) {
            return false;
        }
        i = semicolon + 1;
    }
    return true;
}

XmlScanner::XmlScanner(Source source) : source(std::move(source)) {}

// Moves the unread bytes to the front and appends one read behind them; true means at least one
// new byte. Views and pointers into the buffer are invalid afterwards and must be taken anew,
// while offsets from pos stay right.
bool XmlScanner::Fill() {
    if (eof) {
        return false;
    }
    if (pos > 0) {
        std::memmove(buffer.data(), buffer.data() + pos, end - pos);
        end -= pos;
        pos = 0;
    }
    if (buffer.size() - end < kRead) {
        // Unlike the end of the input this leaves eof unset, so a caller that would accept an end
        // must look at overflow as well.
        if (end + kRead > kMostHeld) {
            overflow = true;
            return false;
        }
        buffer.resize(end + kRead);
    }
    // The source returns the number of bytes it wrote, 0 at the end or a negative number on
    // failure; after either of the last two it is not called again.
    const std::ptrdiff_t got = source(buffer.data() + end, buffer.size() - end);
    if (got < 0) {
        sourceFailed = true;
        eof = true;
        return false;
    }
    if (got == 0) {
        eof = true;
        return false;
    }
    end += static_cast<std::size_t>(got);
    return true;
}

// Finds what at or after pos + from, reading on as needed; at is relative to pos.
bool XmlScanner::Find(std::string_view what, std::size_t from, std::size_t& at) {
    while (true) {
        const std::string_view held(buffer.data() + pos, end - pos);
        const std::size_t found = held.find(what, from);
        if (found != std::string_view::npos) {
            at = found;
            return true;
        }
        // Steps back far enough for a match split between two reads: with ten bytes held and "-->"
        // sought, the search resumes at 8, where "--" may already stand.
        from = held.size() >= what.size() ? held.size() - what.size() + 1 : 0;
        if (!Fill()) {
            return false;
        }
    }
}

// The same for one byte; the texts and end tags of a sheet are short, so a plain loop comes
// before the library's search.
bool XmlScanner::FindByte(char what, std::size_t from, std::size_t& at) {
    while (true) {
        const char* data = buffer.data() + pos;
        const std::size_t held = end - pos;
        // The limit is held, not the size of the buffer: behind end lie stale bytes that must not
        // match.
        const std::size_t near = std::min(held, from + 32);
        for (std::size_t i = from; i < near; ++i) {
            if (data[i] == what) {
                at = i;
                return true;
            }
        }
        if (near < held) {
            const void* found = std::memchr(data + near, what, held - near);
            if (found != nullptr) {
                at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
                return true;
            }
        }
        // One byte cannot be split between two reads, so nothing needs to be searched twice.
        from = held;
        if (!Fill()) {
            return false;
        }
    }
}

// Next looks at failed first, so no token can follow from the middle of broken input.
XmlScanner::Token XmlScanner::Fail() {
    failed = true;
    return Token::Error;
}

// Loops past what yields no token (blanks outside the root, instructions, comments) and returns at
// the first thing that does. A comment or CDATA section splits the text around it into several
// Text tokens, so a caller has to gather them until the element ends.
XmlScanner::Token XmlScanner::Next() {
    if (failed) {
        return Token::Error;
    }
    // The end of a self-closing tag, delivered without reading on; name still holds what StartTag
    // set. The caller thus sees the same two tokens as for an element with nothing in it.
    if (pendingEnd) {
        pendingEnd = false;
        --depth;
        if (depth == 0) {
            rootSeen = true;
        }
        return Token::EndElement;
    }
    attributes.clear();
    while (true) {
        if (pos == end && !Fill()) {
            // The end is good only after one complete root: empty input fails on rootSeen, input
            // cut short on depth.
            if (sourceFailed || depth != 0 || !rootSeen) {
                return Fail();
            }
            return Token::End;
        }
        if (!started) {
            started = true;
            // A UTF-8 byte-order mark; one of UTF-16 means an encoding this reader does not take.
            while (end - pos < 3 && Fill()) {
            }
            const std::string_view head(buffer.data() + pos, end - pos);
            if (head.substr(0, 3) == "\xEF\xBB\xBF") {
                pos += 3;
            } else if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
                return Fail();
            }
            if (pos == end && !Fill()) {
                return Fail();
            }
        }
        if (buffer[pos] != '<') {
            std::size_t at = 0;
            if (!FindByte('<', 0, at)) {
                // Fill also stops on a failed source and at the size limit; without this check the
                // part held would pass for a whole text.
                if (sourceFailed || overflow) {
                    return Fail();
                }
                at = end - pos;
            }
            // The view outlives the move of pos, as only Fill shifts the bytes.
            text = std::string_view(buffer.data() + pos, at);
            pos += at;
            if (depth == 0) {
                // Only blanks stand outside the root.
                if (!std::all_of(text.begin(), text.end(), IsSpace)) {
                    return Fail();
                }
                continue;
            }
            return DecodedText();
        }
        if (end - pos < 2 && !Fill()) {
            return Fail();
        }
        // Most tags are elements: told by their second character alone.
        const char second = buffer[pos + 1];
        if (second == '/') {
            return EndTag();
        }
        if (second != '?' && second != '!') {
            return StartTag();
        }
        // Nine bytes is the length of the CDATA opening, the longest one compared. Near the end of
        // the input there may be fewer, and a longer opening then simply does not match.
        while (end - pos < 9 && Fill()) {
        }
        const std::string_view head(buffer.data() + pos, std::min<std::size_t>(end - pos, 9));
        std::size_t at = 0;
        if (head.substr(0, 2) == "<?") {
            if (!Find("?>", 2, at)) {
                return Fail();
            }
            const std::string_view instruction(buffer.data() + pos, at);
            // The declaration may name an encoding: only UTF-8 is read.
            if (instruction.substr(0, 6) == "<?xml " || instruction.substr(0, 6) == "<?xml\t") {
                const std::size_t encoding = instruction.find("encoding");
                if (encoding != std::string_view::npos) {
                    // With encoding = "utf-8" the value becomes "UTF-8" with its quotes, seven
                    // characters; the six after the first must be UTF-8 and the same quote again.
                    // For "utf-16" they are UTF-16, which fails. What follows the closing quote is
                    // ignored.
                    std::string value(instruction.substr(encoding + 8));
                    value.erase(std::remove_if(value.begin(), value.end(),
                                               [](char c) { return IsSpace(c) || c == '='; }),
                                value.end());
                    std::transform(value.begin(), value.end(), value.begin(),
                                   [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
                    if (value.size() < 7 ||
                        value.substr(1, 6) != "UTF-8" + std::string(1, value[0])) {
                        return Fail();
                    }
                }
            }
            pos += at + 2;
            continue;
        }
        if (head.substr(0, 4) == "<!--") {
            if (!Find("-->", 4, at)) {
                return Fail();
            }
            pos += at + 3;
            continue;
        }
        if (head == "<![CDATA[") {
            if (depth == 0 || !Find("]]>", 9, at)) {
                return Fail();
            }
            text = std::string_view(buffer.data() + pos + 9, at - 9);
            pos += at + 3;
            // An '&' is an ordinary character in a section, so special is not used: only a CR
            // calls for a decoded copy.
            bool special = false;
            if (!CheckedText(text, special)) {
                return Fail();
            }
            hasDecoded = text.find('\r') != std::string_view::npos;
            if (hasDecoded) {
                // A CDATA section's line ends are still normalised.
                decoded.clear();
                // The LF after a CR is stepped over, so CR LF gives one line feed and CR CR gives
                // two.
                for (std::size_t i = 0; i < text.size(); ++i) {
                    decoded.push_back(text[i] == '\r' ? '\n' : text[i]);
                    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                        ++i;
                    }
                }
            }
            return Token::Text;
        }
        if (head.substr(0, 2) == "<!") {
            return Fail();  // a document type declaration
        }
        if (head.substr(0, 2) == "</") {
            return EndTag();
        }
        return StartTag();
    }
}

// Entities and line ends are resolved at once, so that a text that is not XML fails here
// whether or not it is wanted.
XmlScanner::Token XmlScanner::DecodedText() {
    bool special = false;
    if (!CheckedText(text, special)) {
        return Fail();
    }
    // Text without '&' or CR stays a view into the buffer; only the rest costs a copy.
    hasDecoded = special;
    if (hasDecoded) {
        decoded.clear();
        if (!AppendXmlText(text, decoded)) {
            return Fail();
        }
    }
    return Token::Text;
}

XmlScanner::Token XmlScanner::EndTag() {
    std::size_t at = 0;
    // Next has made sure that two bytes are held, so the search can start behind the slash.
    if (!FindByte('>', 2, at)) {
        return Fail();
    }
    std::string_view qualified(buffer.data() + pos + 2, at - 2);
    // Blanks may stand before the '>'. One straight after the slash stays in the name and fails
    // the match below.
    while (!qualified.empty() && IsSpace(qualified.back())) {
        qualified.remove_suffix(1);
    }
    // Compared with its prefix against the innermost open element, so crossed or surplus end tags
    // fail.
    if (depth == 0 || !Same(qualified, open[depth - 1])) {
        return Fail();
    }
    const std::size_t colon = qualified.find(':');
    // The prefix is dropped without being resolved: x:row and row are both reported as row.
    name = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    pos += at + 1;
    --depth;
    if (depth == 0) {
        rootSeen = true;
    }
    return Token::EndElement;
}

XmlScanner::Token XmlScanner::StartTag() {
    if (rootSeen && depth == 0) {
        return Fail();  // a second root
    }
    // The tag's end: the first '>' outside quotes.
    std::size_t at = 1;
    // The open quote character, or 0 outside quotes. Like at, it lives on across refills, so in
    // a="x>y" the inner '>' does not end the tag even when a read breaks off inside the value.
    char quote = 0;
    while (true) {
        const char* data = buffer.data() + pos;
        const std::size_t held = end - pos;
        for (; at < held; ++at) {
            const char c = data[at];
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                } else if (c == '<') {
                    return Fail();
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            } else if (c == '<') {
                return Fail();
            }
        }
        if (at < held) {
            break;
        }
        if (!Fill()) {
            return Fail();
        }
    }
    // Nothing below calls Fill, so the views cut from tag stay valid until the next call of Next.
    const std::string_view tag(buffer.data() + pos + 1, at - 1);
    pos += at + 1;
    std::size_t i = 0;
    while (i < tag.size() && IsNameChar(tag[i])) {
        ++i;
    }
    const std::string_view qualified = tag.substr(0, i);
    if (qualified.empty() || depth >= kMostDepth) {
        return Fail();
    }
    bool selfClosing = false;
    while (true) {
        // Shows whether a blank was passed: in a="1"b="2" the second round starts right at b, i
        // stays at before, and the tag is refused.
        const std::size_t before = i;
        while (i < tag.size() && IsSpace(tag[i])) {
            ++i;
        }
        if (i == tag.size()) {
            break;
        }
        // Tested ahead of the blank check, since a closing slash may follow a name or value
        // directly. It must be the tag's last character.
        if (tag[i] == '/') {
            if (i + 1 != tag.size()) {
                return Fail();
            }
            selfClosing = true;
            break;
        }
        if (i == before) {
            return Fail();  // attributes are set apart by blanks
        }
        const std::size_t nameStart = i;
        while (i < tag.size() && IsNameChar(tag[i])) {
            ++i;
        }
        const std::string_view attribute = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && IsSpace(tag[i])) {
            ++i;
        }
        if (attribute.empty() || i == tag.size() || tag[i] != '=') {
            return Fail();
        }
        ++i;
        while (i < tag.size() && IsSpace(tag[i])) {
            ++i;
        }
        if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
            return Fail();
        }
        std::size_t close = i + 1;
        while (close < tag.size() && tag[close] != tag[i]) {
            ++close;
        }
        if (close == tag.size()) {
            return Fail();
        }
        // An attribute may stand only once in a tag. Names are compared with their prefix, so a:id
        // and b:id can stand together.
        for (const RawAttribute& seen : attributes) {
            if (Same(seen.name, attribute)) {
                return Fail();
            }
        }
        const std::string_view value = tag.substr(i + 1, close - i - 1);
        // Decoded only to refuse a bad reference at once, whether or not the attribute is wanted.
        // The raw view is what is kept; Attribute decodes it again.
        if (value.find('&') != std::string_view::npos) {
            std::string check;
            if (!AppendXmlText(value, check)) {
                return Fail();
            }
        }
        attributes.push_back({attribute, value});
        i = close + 1;
    }
    // The stack never shrinks, so its strings are reused by later elements. The name is copied
    // because a refill would move the bytes under a view.
    if (open.size() <= depth) {
        open.resize(depth + 1);
    }
    open[depth].assign(qualified);
    ++depth;
    const std::size_t colon = qualified.find(':');
    name = colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    // depth already counts this element; Next takes it off again when it delivers the pending end.
    pendingEnd = selfClosing;
    return Token::StartElement;
}

// The name must be given as written in the tag, prefix included, unlike the element's name. If the
// tag has no such attribute the result is false and value keeps its old content. An empty
// attribute gives true and an empty value.
bool XmlScanner::Attribute(std::string_view attribute, std::string& value) const {
    for (const RawAttribute& a : attributes) {
        if (Same(a.name, attribute)) {
            value.clear();
            // Without any of these characters the raw bytes are already the value, and no second
            // string is needed.
            if (std::none_of(a.value.begin(), a.value.end(), [](char c) {
                    return c == '&' || c == '\r' || c == '\n' || c == '\t';
                })) {
                value.assign(a.value);
                return true;
            }
            // Blanks of an attribute value are spaces in XML.
            std::string decoded;
            if (!AppendXmlText(a.value, decoded)) {
                return false;
            }
            std::replace_if(
                decoded.begin(), decoded.end(), [](char c) { return c == '\n' || c == '\t'; }, ' ');
            value = std::move(decoded);
            return true;
        }
    }
    return false;
}

// Adds to out instead of replacing it, so the pieces of a split text can be collected. It belongs
// right after a Text token: decoded and text are reused by the next one.
void XmlScanner::AppendText(std::string& out) const {
    out.append(hasDecoded ? std::string_view(decoded) : text);
}

}  // namespace zmr
