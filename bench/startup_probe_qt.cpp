// A minimal Qt main window started the same way as the program and ended at its first paint:
// what any Qt Widgets program pays to get a window on the screen.
#include <QApplication>
#include <QMainWindow>

#include "bench/first_paint.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.show();
    bench::ExitAtFirstPaint(&window);
    return QApplication::exec();
}
