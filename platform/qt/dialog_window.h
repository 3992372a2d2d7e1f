#pragma once

#include <QDialog>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace platform {

// Selects an edit's whole text; a read-only one keeps its start in view (the cursor at the
// start), an editable one its end, where typing goes on.
void SelectAllFromStart(QLineEdit& edit);

// The window of a CDialog. Esc and the close box become the Cancel command, a letter typed
// outside an edit works as an access key without Alt, as dialog users expect, and Enter on a
// radio button presses the default button under every desktop theme (some themes let Enter
// press the focused radio button instead, which then swallows it). A read-only field that Tab
// reaches is selected whole for copying but keeps its start in view. The dialog watches its
// controls' events for that: CDialog installs the window as their event filter.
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
