/*
 * Walks a text by code point and copies each one unchanged unless it falls in a fixed set of
 * ranges, which get a hexadecimal escape.
 */
#include "platform/qt/visible_text.h"

#include <QList>
#include <QStringView>

namespace platform {

namespace {

bool NeedsEscape(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool lineBreak = c == 0x2028 || c == 0x2029;
    const bool bidi = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                      (c >= 0x2066 && c <= 0x2069);
    return control || lineBreak || bidi;
}

}  // namespace

QString EscapedCharacter(char32_t c) {
    const int digits = c < 0x80 ? 2 : c <= 0xFFFF ? 4 : 6;
    return (c < 0x80 ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
           QString::number(c, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString VisibleText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Decoding to UCS-4 joins surrogate pairs, so a character above U+FFFF is tested and copied
    // whole.
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (NeedsEscape(c)) {
            out += EscapedCharacter(c);
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

}  // namespace platform
