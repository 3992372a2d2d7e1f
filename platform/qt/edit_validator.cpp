#include "platform/qt/edit_validator.h"

#include <QApplication>
#include <QPoint>
#include <QStringList>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

#include "platform/core/cp1252.h"
#include "platform/qt/visible_text.h"

namespace platform {

namespace {

// The character at text[i] (a surrogate pair counts as one), with its length in UTF-16 units.
char32_t CharAt(const QString& text, qsizetype i, qsizetype& length) {
    const QChar first = text.at(i);
    if (first.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(first, text.at(i + 1));
    }
    length = 1;
    return first.unicode();
}

}  // namespace

QValidator::State EditValidator::validate(QString& input, int& pos) const {
    if (IsAcceptable(input)) {
        return Acceptable;
    }
    QString kept;
    QString dropped;
    kept.reserve(input.size());
    int cursor = pos;
    for (qsizetype i = 0; i < input.size();) {
        qsizetype length = 1;
        const char32_t c = CharAt(input, i, length);
        if (IsCp1252Representable(c)) {
            kept += input.mid(i, length);
        } else {
            dropped += input.mid(i, length);
            if (i < pos) {
                cursor -= static_cast<int>(std::min<qsizetype>(length, pos - i));
            }
        }
        i += length;
    }
    input = kept;
    pos = cursor;
    Report(dropped);
    return Acceptable;
}

bool EditValidator::IsAcceptable(const QString& text) {
    for (const char32_t codePoint : text.toUcs4()) {
        if (!IsCp1252Representable(codePoint)) {
            return false;
        }
    }
    return true;
}

QString EditValidator::DroppedMessage(const QString& dropped) {
    QStringList names;
    for (const char32_t c : dropped.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const QString shown = QChar::isPrint(c) ? VisibleText(one) : EscapedCharacter(c);
        if (!names.contains(shown)) {
            names << shown;
        }
    }
    return QStringLiteral(
               "Diese Zeichen können nicht gespeichert werden und wurden weggelassen: ") +
           names.join(QLatin1Char(' '));
}

void EditValidator::Report(const QString& dropped) const {
    auto* edit = qobject_cast<QWidget*>(parent());
    if (edit == nullptr) {
        return;
    }
    QApplication::beep();
    // A tip, not a box: typing goes on, and the next key or a moment takes it away.
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), DroppedMessage(dropped), edit);
}

}  // namespace platform
