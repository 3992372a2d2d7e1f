#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace bench {

// Calls then when the window is painted for the first time, before the paint itself: ending
// the event loop there still lets the paint finish.
inline void AtFirstPaint(QWidget* window, std::function<void()> then) {
    class Filter : public QObject {
      public:
        Filter(QWidget* window, std::function<void()> then)
            : QObject(window), window(window), then(std::move(then)) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window && event->type() == QEvent::Paint && then) {
                std::exchange(then, nullptr)();
            }
            return false;
        }

      private:
        QWidget* window;
        std::function<void()> then;
    };
    window->installEventFilter(new Filter(window, std::move(then)));
    // A window that is never painted must not hang the benchmark.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
}

inline void ExitAtFirstPaint(QWidget* window) {
    AtFirstPaint(window, [] { QCoreApplication::exit(0); });
}

}  // namespace bench
