#pragma once

#include <QValidator>

namespace platform {

// Refuses any text holding a character that Windows-1252 cannot store (the document files are
// written in that code page) and, for digits-only edits, any character other than 0 to 9.
class CEditValidator : public QValidator {
    Q_OBJECT
  public:
    CEditValidator(bool digitsOnly, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    static bool IsAcceptable(const QString& text, bool digitsOnly);

  private:
    bool m_digitsOnly;
};

}  // namespace platform
