#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace bench {

// Ends the event loop once the window has been painted for the first time.
inline void ExitAtFirstPaint(QWidget* window) {
    class Filter : public QObject {
      public:
        explicit Filter(QWidget* window) : QObject(window), window(window) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == window && event->type() == QEvent::Paint) {
                QCoreApplication::exit(0);
            }
            return false;
        }

      private:
        QWidget* window;
    };
    window->installEventFilter(new Filter(window));
    // A window that is never painted must not hang the benchmark.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
}

}  // namespace bench
