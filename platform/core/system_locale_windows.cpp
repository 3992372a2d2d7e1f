#include "platform/core/system_locale.h"

#include <windows.h>

namespace platform {

char ListSeparator() {
    wchar_t text[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SLIST, text, 8);
    // One character and its terminator; the quote and line breaks belong to CSV's quoting.
    if (length != 2 || text[0] <= L' ' || text[0] >= 0x7F || text[0] == L'"') {
        return ',';
    }
    return static_cast<char>(text[0]);
}

}  // namespace platform
