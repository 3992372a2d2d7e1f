#pragma once

#include <QValidator>

namespace platform {

// Keeps out of an edit any character that Windows-1252 cannot store (the document files are
// written in that code page), typed or pasted alike. The rest of the text stays: a paste of
// "Ä Ω €" gives "Ä  €". Each time something is dropped, the edit's window beeps and a tip at
// the edit names the dropped characters in German, so nothing vanishes without a sign.
class EditValidator : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
    static bool IsAcceptable(const QString& text);
    // The German sign for these dropped characters, each named once, the invisible ones as
    // escapes ("\u202E").
    static QString DroppedMessage(const QString& dropped);

  private:
    void Report(const QString& dropped) const;
};

}  // namespace platform
