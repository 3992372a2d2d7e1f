#include "platform/qt/window_system.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

namespace platform {

QByteArray PreferredPlatform(const WindowSystemFacts& facts) {
    if (!facts.qpaPlatform.isEmpty() || facts.display.isEmpty()) {
        return {};
    }
    for (const std::string& argument : facts.arguments) {
        // Qt reads "-platform NAME" and "--platform NAME".
        if (argument == "-platform" || argument == "--platform") {
            return {};
        }
    }
    const bool wayland = !facts.waylandDisplay.isEmpty() || facts.sessionType == "wayland";
    return wayland ? QByteArray("xcb;wayland") : QByteArray();
}

WindowSystemFacts CurrentWindowSystemFacts(int argc, char** argv) {
    WindowSystemFacts facts;
    facts.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    facts.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    facts.display = qgetenv("DISPLAY");
    facts.sessionType = qgetenv("XDG_SESSION_TYPE");
    for (int i = 1; i < argc; ++i) {
        facts.arguments.emplace_back(argv[i]);
    }
    return facts;
}

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// The largest size a window had before it was maximized, kept on the widget.
constexpr char kLargestSize[] = "zelmoraLargestSize";
// Set on a window whose state changes are watched.
constexpr char kWatched[] = "zelmoraWatchedForMaximize";

constexpr Qt::WindowStates kScreenSized = Qt::WindowMaximized | Qt::WindowFullScreen;

// The largest size goes at the very moment the state is asked for (Qt's title bar asks the
// QWindow, which tells at once), before the compositor's answer arrives: Qt fits that answer
// into the largest size as it takes it.
void LetGrow(QWidget& widget, Qt::WindowState state) {
    if ((state & kScreenSized) == 0 || widget.property(kLargestSize).isValid()) {
        return;
    }
    const QSize largest = widget.maximumSize();
    if (largest == QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        return;
    }
    widget.setProperty(kLargestSize, largest);
    widget.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The largest size comes back only once the window is back in its own size: while the
// compositor still has it maximized, a smaller window is the same protocol error.
void FixAgainIfBack(QWidget& widget, QSize size) {
    const QVariant kept = widget.property(kLargestSize);
    if (!kept.isValid() || (widget.windowState() & kScreenSized) != 0) {
        return;
    }
    const QSize largest = kept.toSize();
    if (size.width() > largest.width() || size.height() > largest.height()) {
        return;
    }
    widget.setProperty(kLargestSize, QVariant());
    widget.setMaximumSize(largest);
}

class MaximizeGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize) || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) {
            return false;
        }
        if (type == QEvent::Resize) {
            FixAgainIfBack(*widget, static_cast<QResizeEvent*>(event)->size());
        } else {
            Watch(*widget);
        }
        return false;
    }

  private:
    static void Watch(QWidget& widget) {
        QWindow* window = widget.windowHandle();
        if (window == nullptr || window->property(kWatched).isValid()) {
            return;
        }
        window->setProperty(kWatched, true);
        QObject::connect(window, &QWindow::windowStateChanged, &widget,
                         [&widget](Qt::WindowState state) { LetGrow(widget, state); });
    }
};

}  // namespace

void LetFixedSizeWindowsMaximize() {
    if (qApp == nullptr || !OnWayland()) {
        return;
    }
    static QPointer<MaximizeGuard> guard;
    if (guard.isNull()) {
        guard = new MaximizeGuard(qApp);  // the application owns it
        qApp->installEventFilter(guard);
    }
}

}  // namespace platform
