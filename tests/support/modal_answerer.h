#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace testsupport {

// Answers the modal windows (dialogs and message boxes) that a blocking call opens, one step
// per window, in the order the steps were queued. It polls the top-level widgets every 10 ms
// rather than relying on one timer, so it cannot fire before the window is up.
//
//     ModalAnswerer answer;
//     answer.Then([](QWidget* dialog) { TypeText(dialog, "Titel"); PressKey(dialog,
//     Qt::Key_Return); })
//           .Then(PressKeyAction(Qt::Key_Return), IsMessageBox());
//     dlg.DoModal();
//
// A step's action may open further modal windows (pressing OK shows a message box); the next
// step then answers that one while the action waits. A step that finds no window within the
// timeout fails the test and closes every modal window, so the blocking call returns; so does
// a modal window that opens when no step is left for it. Steps that never ran fail the test
// when the answerer is destroyed.
class ModalAnswerer {
  public:
    using Action = std::function<void(QWidget* window)>;
    using Match = std::function<bool(QWidget* window)>;

    // The timeout only bounds a failure; a slow, loaded machine (two cores under the
    // sanitizers) may take seconds to show and focus a window.
    explicit ModalAnswerer(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // Queues a step for the next modal window that match accepts (any, when empty).
    ModalAnswerer& Then(Action action, Match match = {});

    // True when every queued step has run to its end.
    bool Done() const;

  private:
    struct Step {
        Action action;
        Match match;
        bool finished = false;
    };

    void Poll();
    void CloseModalWindows();

    std::chrono::milliseconds m_timeout;
    std::vector<std::unique_ptr<Step>> m_steps;
    std::size_t m_next = 0;
    std::chrono::steady_clock::time_point m_waitingSince;
    std::vector<QPointer<QWidget>> m_busy;  // windows whose step is still running
    QPointer<QWidget> m_stray;              // a window no step wanted, and since when
    std::chrono::steady_clock::time_point m_straySince;
    QTimer m_timer;
    std::shared_ptr<bool> m_alive;
};

// Matches any QMessageBox, or a window whose title is the given one.
ModalAnswerer::Match IsMessageBox();
ModalAnswerer::Match HasTitle(const QString& title);

// Sends a real key press and release to the window's focus widget (the window without one).
void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text key by key into the window's focus widget.
void TypeText(QWidget* window, const QString& text);
// A real mouse click on the visible push button with this text (access keys ignored).
void ClickButton(QWidget* window, const QString& text);
// Actions for Then: press a key, click a button.
ModalAnswerer::Action PressKeyAction(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
ModalAnswerer::Action ClickButtonAction(const QString& text);

}  // namespace testsupport
