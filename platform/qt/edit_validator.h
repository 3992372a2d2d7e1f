#pragma once

#include <QValidator>

class QKeyEvent;
class QLineEdit;

namespace platform {

// Whether an edit takes this key's text as typed text: Qt's edits do for every key but those
// with Ctrl or Ctrl+Shift alone, so also with Alt, Alt+Ctrl (AltGr on Windows) and Meta when
// no access key or shortcut has claimed the key.
bool TypesText(const QKeyEvent& key);

// Keeps out of an edit any character that Windows-1252 cannot store (the document files are
// written in that code page), typed or pasted alike. The rest of the text stays: a paste of
// "Ä Ω €" gives "Ä  €". Each time something is dropped, the edit's window beeps and a tip at
// the edit names the dropped characters in German, so nothing vanishes without a sign.
// Installed as the edit's event filter too, it drops them from typed, composed and pasted text
// before the edit takes it in, so that the edit's undo keeps its steps (the edit forgets them
// all when a validator changes its text); validate() mends what comes any other way.
class EditValidator : public QValidator {
    Q_OBJECT
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
    static bool IsAcceptable(const QString& text);
    // The German sign for these dropped characters, each named once, the invisible ones as
    // escapes ("\u202E").
    static QString DroppedMessage(const QString& dropped);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Text by the middle button, the edit's menu or a drop.
    bool OtherWayIn(QLineEdit& edit, QEvent* event);
    void InsertKept(QLineEdit& edit, const QString& text, bool asPaste) const;
    void Report(const QString& dropped) const;
};

}  // namespace platform
