/*
 * Both scans take "&" and the character after it as one pair: "A && &B" gives the key B and the
 * plain text "A & B".
 */
#include "platform/qt/access_keys.h"

namespace platform {

QChar AccessKeyOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) != QLatin1Char('&')) {
                return text.at(i + 1);
            }
            ++i;
        }
    }
    return QChar();
}

QString WithoutAccessKeys(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone "&" at the very end has no partner and stays in the text.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        plain += text.at(i);
    }
    return plain;
}

}  // namespace platform
