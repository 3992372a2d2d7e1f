/*
 * Drives modal windows from a repeating timer while a blocking call spins the event loop. Each
 * tick compares the active modal window with the step at m_next; a match advances m_next, marks
 * the window busy and queues the action, which may itself block in a nested event loop while ticks
 * go on. Windows that fit no step are timed, reported as test failures and closed. The functions
 * at the end build matches and actions and send the input through QTest.
 */
#include "tests/support/modal_answerer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <algorithm>

namespace testsupport {

namespace {

// The innermost open modal window.
QWidget* TopModalWindow() {
    if (QWidget* modal = QApplication::activeModalWidget();
        modal != nullptr && modal->isVisible()) {
        return modal;
    }
    return nullptr;
}

// focusWidget() also names the child that would get the focus once the window is activated, so
// keys find their target in an inactive window too.
QWidget* KeyTarget(QWidget* window) {
    QWidget* focus = window->focusWidget();
    return focus != nullptr ? focus : window;
}

QString WithoutAccessKeys(QString text) {
    return text.remove(QLatin1Char('&'));
}

}  // namespace

ModalAnswerer::ModalAnswerer(std::chrono::milliseconds timeout)
    : m_timeout(timeout),
      m_waitingSince(std::chrono::steady_clock::now()),
      m_alive(std::make_shared<bool>(true)) {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() {
    m_timer.stop();
    *m_alive = false;
    // Starts at m_next, so a step whose action was already started is not reported, nor are steps
    // given up after a timeout.
    for (std::size_t i = m_next; i < m_steps.size(); ++i) {
        ADD_FAILURE() << "modal step " << i + 1 << " never found its window";
    }
}

ModalAnswerer& ModalAnswerer::Then(Action action, Match match) {
    // With no step pending the clock restarts, so idle time before this call does not count
    // against the new step.
    if (m_next == m_steps.size()) {
        m_waitingSince = std::chrono::steady_clock::now();
    }
    // Held by pointer so that a Step keeps its address when m_steps grows: a queued action refers
    // to its Step, and may call Then itself.
    auto step = std::make_unique<Step>();
    step->action = std::move(action);
    step->match = std::move(match);
    m_steps.push_back(std::move(step));
    return *this;
}

bool ModalAnswerer::Done() const {
    return std::all_of(m_steps.begin(), m_steps.end(),
                       [](const std::unique_ptr<Step>& step) { return step->finished; });
}

void ModalAnswerer::Poll() {
    const auto now = std::chrono::steady_clock::now();
    m_busy.erase(std::remove(m_busy.begin(), m_busy.end(), nullptr), m_busy.end());
    QWidget* window = TopModalWindow();
    // Looks at the topmost window alone: one nested above a busy window is free for the next step,
    // and when it closes the busy one is not answered twice.
    const bool busy =
        window != nullptr && std::find(m_busy.begin(), m_busy.end(), window) != m_busy.end();

    if (m_next < m_steps.size()) {
        Step& step = *m_steps[m_next];
        if (window != nullptr && !busy && (!step.match || step.match(window))) {
            // Must advance before the action runs, because polls during a nested window already
            // look for the following step.
            ++m_next;
            m_waitingSince = now;
            m_busy.emplace_back(window);
            // Run the action from the event queue, not inside this timer's slot: Qt does not
            // fire a timer again while its slot runs, and the action may open a nested window
            // that the next step has to answer.
            QPointer<QWidget> target(window);
            // With m_timer as context, a call still queued when the timer is destroyed is dropped.
            QMetaObject::invokeMethod(
                &m_timer,
                [this, alive = m_alive, &step, target] {
                    // The window may be gone by now; the action is then skipped, but the step
                    // still counts as finished.
                    if (target != nullptr) {
                        step.action(target.data());
                    }
                    // The action can outlive the answerer; the flag is shared, so it can still be
                    // read before touching members.
                    if (*alive) {
                        step.finished = true;
                        m_busy.erase(std::remove(m_busy.begin(), m_busy.end(), target),
                                     m_busy.end());
                    }
                },
                Qt::QueuedConnection);
            return;
        }
        if (now - m_waitingSince > m_timeout) {
            ADD_FAILURE() << "modal step " << m_next + 1 << " found no matching window"
                          << (window != nullptr
                                  ? " (open: \"" + window->windowTitle().toStdString() + "\")"
                                  : std::string());
            // Gives up the remaining steps too, so one timeout yields one failure and the
            // destructor adds none.
            m_next = m_steps.size();
            for (auto& left : m_steps) {
                left->finished = true;
            }
            CloseModalWindows();
        }
        return;
    }

    // Nothing left to answer: a window that stays open is one the test did not expect.
    if (window == nullptr || busy) {
        m_stray = nullptr;
        return;
    }
    // Another window on top restarts the clock; with 30 s, one first seen at 0 s fails at the
    // first poll past 30 s.
    if (m_stray != window) {
        m_stray = window;
        m_straySince = now;
    } else if (now - m_straySince > m_timeout) {
        ADD_FAILURE() << "unexpected modal window \"" << window->windowTitle().toStdString()
                      << "\"";
        CloseModalWindows();
    }
}

void ModalAnswerer::CloseModalWindows() {
    // Closing one window uncovers the one beneath, so nested windows close from the innermost
    // outwards.
    while (QWidget* window = TopModalWindow()) {
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->done(QDialog::Rejected);
        } else {
            window->hide();
        }
    }
}

ModalAnswerer::Match IsMessageBox() {
    return [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; };
}

ModalAnswerer::Match HasTitle(const QString& title) {
    return [title](QWidget* window) { return window->windowTitle() == title; };
}

void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(KeyTarget(window), static_cast<Qt::Key>(key), modifiers);
}

void TypeText(QWidget* window, const QString& text) {
    // QTest::keyClicks knows ASCII only; other characters go as key events carrying their text.
    for (const char32_t codePoint : text.toUcs4()) {
        // Looked up again for each character, since a key may move the focus.
        QWidget* target = KeyTarget(window);
        if (codePoint < 0x80) {
            QTest::keyClick(target, static_cast<char>(codePoint));
        } else {
            const QString character = QString::fromUcs4(&codePoint, 1);
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, character, Qt::NoModifier);
        }
    }
}

void ClickButton(QWidget* window, const QString& text) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Both sides lose their ampersands, so "&OK" matches "OK"; the first visible match is
        // clicked.
        if (button->isVisible() && WithoutAccessKeys(button->text()) == WithoutAccessKeys(text)) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in \""
                  << window->windowTitle().toStdString() << "\"";
}

ModalAnswerer::Action PressKeyAction(int key, Qt::KeyboardModifiers modifiers) {
    return [key, modifiers](QWidget* window) { PressKey(window, key, modifiers); };
}

ModalAnswerer::Action ClickButtonAction(const QString& text) {
    return [text](QWidget* window) { ClickButton(window, text); };
}

}  // namespace testsupport
