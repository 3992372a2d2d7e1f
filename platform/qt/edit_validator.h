#pragma once

#include <QValidator>

namespace platform {

// Refuses any text holding a character that Windows-1252 cannot store (the document files are
// written in that code page), typed or pasted alike.
class EditValidator : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
    static bool IsAcceptable(const QString& text);
};

}  // namespace platform
