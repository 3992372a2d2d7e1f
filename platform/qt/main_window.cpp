#include "platform/qt/main_window.h"

#include <QPointer>
#include <QWidget>

namespace platform {

namespace {
// A guarded pointer, so a destroyed frame never leaves a dangling owner behind.
QPointer<QWidget>& Storage() {
    static QPointer<QWidget> window;
    return window;
}
}  // namespace

QWidget* AfxGetMainWnd() {
    return Storage().data();
}

void AfxSetMainWnd(QWidget* window) {
    Storage() = window;
}

}  // namespace platform
