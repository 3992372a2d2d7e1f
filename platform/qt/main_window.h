#pragma once

class QWidget;

namespace platform {

// The application's main window, the one place that knows it: the default owner of dialogs and
// message boxes created without an owner of their own, and the frame the application works
// with (CWinApp::GetMainWnd). Null until the frame exists (and in tests without a frame).
QWidget* AfxGetMainWnd();
void AfxSetMainWnd(QWidget* window);

}  // namespace platform
