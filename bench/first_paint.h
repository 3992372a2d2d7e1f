#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Whether the screen shows the widget painted, as the server's picture has it. With ink: in
// its top band of `band` pixels (the first rows of a list) most pixels have the widget's
// background colour and some are dark, the text of the rows. Without: a square at its middle
// is all of one colour of its palette's backgrounds (the window's or an empty list's).
inline bool ShownOnScreen(QWidget* widget, int band, bool ink) {
    QScreen* screen = widget->screen();
    if (screen == nullptr) {
        return false;
    }
    QRect area = ink ? QRect(0, 0, std::min(widget->width(), 480), std::min(widget->height(), band))
                     : QRect(widget->width() / 2 - 16, widget->height() / 2 - 16, 32, 32);
    area.moveTopLeft(widget->mapToGlobal(area.topLeft()));
    const QImage image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    const QPalette& palette = widget->palette();
    const QRgb background = palette.color(widget->backgroundRole()).rgb() | 0xFF000000u;
    const QRgb window = palette.color(QPalette::Window).rgb() | 0xFF000000u;
    const QRgb base = palette.color(QPalette::Base).rgb() | 0xFF000000u;
    long same = 0;
    long dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x] | 0xFF000000u;
            same += ink ? pixel == background : pixel == window || pixel == base;
            dark += qGray(pixel) < 100;
        }
    }
    const long all = static_cast<long>(image.width()) * image.height();
    return ink ? same * 2 > all && dark > 0 : same == all;
}

// Calls then once ShownOnScreen holds, asking the server after the first paint and every
// millisecond after it: the time until the user can see it.
inline void AtOnScreen(QWidget* widget, int band, bool ink, std::function<void()> then) {
    AtFirstPaint(widget, [widget, band, ink, then = std::move(then)] {
        auto* poll = new QTimer(widget);
        poll->setInterval(1);
        QObject::connect(poll, &QTimer::timeout, widget, [poll, widget, band, ink, then] {
            if (ShownOnScreen(widget, band, ink)) {
                poll->stop();
                then();
            }
        });
        poll->start();
    });
}

// The moment on the clock that every process of the machine shares, in seconds: a probe prints
// it when the window is there, and the benchmark takes from it the moment it started the probe,
// so that the figure leaves out the end of the program.
inline double SharedClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ends the program at the first paint of the window, or, with ZELMORA_PROBE_ON_SCREEN set,
// once it can be seen on the screen (ink: once text can be seen in its first rows); prints the
// moment (SharedClockSeconds) first.
inline void ExitAtFirstPaint(QWidget* window, int band = 64, bool ink = false) {
    const auto done = [] {
        std::printf("%.6f\n", SharedClockSeconds());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    if (std::getenv("ZELMORA_PROBE_ON_SCREEN") != nullptr) {
        AtOnScreen(window, band, ink, done);
        return;
    }
    AtFirstPaint(window, done);
}

}  // namespace bench
