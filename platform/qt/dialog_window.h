#pragma once

#include <QDialog>
#include <functional>

class QKeyEvent;

namespace platform {

// The window of a CDialog. Esc and the close box become the Cancel command, and a letter typed
// outside an edit works as an access key without Alt, as dialog users expect.
class DialogWindow : public QDialog {
    Q_OBJECT
  public:
    DialogWindow(QWidget* parent, std::function<void()> onCancel,
                 std::function<bool(QChar)> onAccessKey);

    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::function<void()> onCancel;
    std::function<bool(QChar)> onAccessKey;
};

}  // namespace platform
