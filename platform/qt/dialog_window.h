#pragma once

#include <QDialog>
#include <functional>

class QKeyEvent;

namespace platform {

// The window of a CDialog. Esc and the close box become the Cancel command, a letter typed
// outside an edit works as an access key without Alt, as dialog users expect, and Enter on a
// radio button presses the default button under every desktop theme (some themes let Enter
// press the focused radio button instead, which then swallows it). The dialog watches its
// controls' keys for that: CDialog installs the window as their event filter.
class DialogWindow : public QDialog {
    Q_OBJECT
  public:
    DialogWindow(QWidget* parent, std::function<void()> onCancel,
                 std::function<bool(QChar)> onAccessKey);

    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void()> onCancel;
    std::function<bool(QChar)> onAccessKey;
};

}  // namespace platform
