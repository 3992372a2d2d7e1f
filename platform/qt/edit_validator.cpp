#include "platform/qt/edit_validator.h"

#include "platform/core/cp1252.h"

namespace platform {

QValidator::State EditValidator::validate(QString& input, int& pos) const {
    (void)pos;
    return IsAcceptable(input) ? Acceptable : Invalid;
}

bool EditValidator::IsAcceptable(const QString& text) {
    for (const char32_t codePoint : text.toUcs4()) {
        if (!IsCp1252Representable(codePoint)) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
