// A minimal Qt main window started the same way as the program and ended at its first paint:
// what any Qt Widgets program pays to get a window of the program's size on the screen.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include "bench/first_paint.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    // The program's first size, so that both paint the same area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.resize(area.width() * 3 / 4, area.height() * 3 / 4);
    }
    window.show();
    bench::ExitAtFirstPaint(&window);
    return QApplication::exec();
}
