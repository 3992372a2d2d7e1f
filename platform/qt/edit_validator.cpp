#include "platform/qt/edit_validator.h"

#include "platform/core/cp1252.h"

namespace platform {

CEditValidator::CEditValidator(bool digitsOnly, QObject* parent)
    : QValidator(parent), m_digitsOnly(digitsOnly) {}

QValidator::State CEditValidator::validate(QString& input, int& pos) const {
    (void)pos;
    return IsAcceptable(input, m_digitsOnly) ? Acceptable : Invalid;
}

bool CEditValidator::IsAcceptable(const QString& text, bool digitsOnly) {
    for (const char32_t codePoint : text.toUcs4()) {
        if (digitsOnly ? (codePoint < U'0' || codePoint > U'9')
                       : !IsCp1252Representable(codePoint)) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
