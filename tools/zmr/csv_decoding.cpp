#include "tools/zmr/csv_decoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/core/cp1252.h"
#include "platform/core/utf8_text.h"

namespace zmr {

namespace {

constexpr std::size_t kChunk = std::size_t{64} << 10;

// The length of the UTF-8 sequence that begins with lead, or 0 for a byte that begins none.
std::size_t SequenceLength(unsigned char lead) {
    return lead < 0x80                    ? 1
           : lead >= 0xC2 && lead <= 0xDF ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 0;
}

// Whether bytes[0..n) is one valid, shortest-form UTF-8 character.
bool ValidSequence(const unsigned char* b, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        if ((b[i] & 0xC0) != 0x80) {
            return false;
        }
    }
    if (n == 3) {
        return !(b[0] == 0xE0 && b[1] < 0xA0) && !(b[0] == 0xED && b[1] >= 0xA0);
    }
    if (n == 4) {
        return !(b[0] == 0xF0 && b[1] < 0x90) && !(b[0] == 0xF4 && b[1] >= 0x90);
    }
    return true;
}

// Reads the whole source and tells whether it is UTF-8, where it first is not (as a line), and
// whether it holds a character of more than one byte that Windows-1252 text would hardly hold.
struct Utf8Scan {
    bool readFailed = false;
    bool valid = true;
    bool multiByte = false;
    int badLine = 0;
};

Utf8Scan ScanUtf8(const CsvSource& read, std::vector<char>& buffer, std::size_t have) {
    Utf8Scan scan;
    int line = 1;
    bool lastWasCr = false;
    std::size_t carry = 0;  // bytes of an unfinished sequence at the front of the buffer
    while (true) {
        const std::size_t end = have;
        std::size_t i = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        while (i < end) {
            const unsigned char b = bytes[i];
            if (b < 0x80) {
                if (b == '\n') {
                    line += lastWasCr ? 0 : 1;
                } else if (b == '\r') {
                    ++line;
                }
                lastWasCr = b == '\r';
                ++i;
                continue;
            }
            lastWasCr = false;
            const std::size_t n = SequenceLength(b);
            if (n != 0 && i + n > end) {
                break;  // finished with the next chunk
            }
            if (n == 0 || !ValidSequence(bytes + i, n)) {
                if (scan.valid) {
                    scan.valid = false;
                    scan.badLine = line;
                }
                ++i;
            } else {
                // Two bytes from C4 on are in Windows-1252 a capital letter or ß and a sign
                // ("ß“" is DF 93): no sign of UTF-8. Latin letters in UTF-8 begin with C2 or
                // C3, € and the quotes take three bytes.
                scan.multiByte = scan.multiByte || n > 2 || b <= 0xC3;
                i += n;
            }
            if (!scan.valid && scan.multiByte) {
                return scan;
            }
        }
        carry = end - i;
        std::memmove(buffer.data(), buffer.data() + i, carry);
        const std::ptrdiff_t got = read(buffer.data() + carry, buffer.size() - carry);
        if (got < 0) {
            scan.readFailed = true;
            return scan;
        }
        if (got == 0) {
            if (carry > 0 && scan.valid) {
                scan.valid = false;  // the file ends inside a character
                scan.badLine = line;
            }
            return scan;
        }
        have = carry + static_cast<std::size_t>(got);
    }
}

// What a decoding source keeps between reads.
struct Decoder {
    CsvSource raw;
    TextEncoding encoding;
    std::shared_ptr<std::string> error;
    std::vector<char> in = std::vector<char>(kChunk);
    std::size_t inHave = 0;  // undecoded bytes at the front of in (an odd byte, a half pair)
    std::string out;         // decoded, not yet handed out
    std::size_t outPos = 0;
    bool started = false;
    bool ended = false;
    int line = 1;

    std::ptrdiff_t Read(char* buffer, std::size_t size) {
        if (encoding == TextEncoding::Utf8) {
            return raw(buffer, size);
        }
        while (outPos == out.size()) {
            if (ended) {
                return 0;
            }
            out.clear();
            outPos = 0;
            const std::ptrdiff_t got = raw(in.data() + inHave, in.size() - inHave);
            if (got < 0) {
                return -1;
            }
            if (got == 0) {
                ended = true;
                if (inHave > 0) {
                    *error = encoding == TextEncoding::Windows1252
                                 ? "Die Datei kann nicht gelesen werden."
                                 : "Die Datei ist nicht gültiges UTF-16: Sie endet mitten in "
                                   "einem Zeichen.";
                    return -1;
                }
                return 0;
            }
            inHave += static_cast<std::size_t>(got);
            if (!Decode()) {
                return -1;
            }
        }
        const std::size_t n = std::min(size, out.size() - outPos);
        std::memcpy(buffer, out.data() + outPos, n);
        outPos += n;
        return static_cast<std::ptrdiff_t>(n);
    }

    bool Decode() {
        if (encoding == TextEncoding::Windows1252) {
            platform::AppendCp1252AsUtf8(std::string_view(in.data(), inHave), out);
            inHave = 0;
            return true;
        }
        const bool big = encoding == TextEncoding::Utf16Be;
        const auto* b = reinterpret_cast<const unsigned char*>(in.data());
        const auto unit = [&](std::size_t i) {
            return static_cast<char32_t>(big ? (b[i] << 8 | b[i + 1]) : (b[i + 1] << 8 | b[i]));
        };
        std::size_t i = 0;
        if (!started && inHave >= 2) {
            started = true;
            if (unit(0) == 0xFEFF) {
                i = 2;
            }
        }
        for (; i + 1 < inHave; i += 2) {
            char32_t c = unit(i);
            if (c >= 0xD800 && c <= 0xDFFF) {
                if (c <= 0xDBFF && i + 3 >= inHave) {
                    break;  // its second half comes with the next chunk
                }
                if (c > 0xDBFF || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF) {
                    *error = "Zeile " + std::to_string(line) +
                             ": Die Datei ist nicht gültiges UTF-16 (ein halbes Zeichenpaar).";
                    return false;
                }
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                i += 2;
            }
            if (c == '\n' && !(out.empty() ? false : out.back() == '\r')) {
                ++line;
            } else if (c == '\r') {
                ++line;
            }
            platform::AppendUtf8(c, out);
        }
        std::memmove(in.data(), in.data() + i, inHave - i);
        inHave -= i;
        return true;
    }
};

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

std::optional<TextEncoding> ResolveEncoding(const CsvSource& read, TextEncoding requested,
                                            std::string& error) {
    if (requested != TextEncoding::Detect && requested != TextEncoding::Utf16) {
        return requested;
    }
    std::vector<char> buffer(kChunk);
    std::size_t have = 0;
    // The first bytes, for the mark.
    while (have < 3) {
        const std::ptrdiff_t got = read(buffer.data() + have, buffer.size() - have);
        if (got < 0) {
            error = "Die Datei kann nicht gelesen werden.";
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    const std::string_view start(buffer.data(), have);
    if (start.substr(0, 2) == "\xFE\xFF") {
        return TextEncoding::Utf16Be;
    }
    if (start.substr(0, 2) == "\xFF\xFE" || requested == TextEncoding::Utf16) {
        return TextEncoding::Utf16Le;
    }
    if (start.substr(0, 3) == "\xEF\xBB\xBF") {
        return TextEncoding::Utf8;
    }
    const Utf8Scan scan = ScanUtf8(read, buffer, have);
    if (scan.readFailed) {
        error = "Die Datei kann nicht gelesen werden.";
        return std::nullopt;
    }
    if (scan.valid) {
        return TextEncoding::Utf8;
    }
    // Not UTF-8 throughout: a spreadsheet's own code page, in which every byte is a character;
    // unless UTF-8 characters stand beside such bytes.
    if (!scan.multiByte) {
        return TextEncoding::Windows1252;
    }
    error = "Zeile " + std::to_string(scan.badLine) +
            ": Die Datei ist nicht gültiges UTF-8, enthält aber UTF-8-Zeichen; --encoding "
            "windows-1252 liest sie Byte für Byte als Windows-1252.";
    return std::nullopt;
}

CsvSource DecodingSource(CsvSource raw, TextEncoding encoding, std::shared_ptr<std::string> error) {
    auto decoder = std::make_shared<Decoder>();
    decoder->raw = std::move(raw);
    decoder->encoding = encoding == TextEncoding::Utf16 ? TextEncoding::Utf16Le : encoding;
    decoder->error = std::move(error);
    return [decoder](char* buffer, std::size_t size) { return decoder->Read(buffer, size); };
}

}  // namespace zmr
