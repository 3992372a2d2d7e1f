#pragma once

#include <QString>

namespace platform {

// A text from a file or a file name made safe to show in a menu or a tip: control characters
// (C0, DEL, C1), line breaks and tabs (LF, CR, TAB, U+2028, U+2029) and the bidirectional
// controls (U+061C, U+200E/F, U+202A..U+202E, U+2066..U+2069) become visible escapes, "\x09"
// below U+0080 and "\u202E" above, as the command-line tool shows them on a terminal. Nothing
// in such a text can then move a menu's columns or turn the text round.
QString VisibleText(const QString& text);

// One character as its escape: "\x1B", "\u200B", "\u01F600".
QString EscapedCharacter(char32_t c);

}  // namespace platform
