#pragma once

#include "platform/qt/control_bars.h"
#include "platform/qt/frame_wnd.h"

// The main window: the framework's frame with the program's toolbar and status bar.
class CMainFrame : public platform::CFrameWnd {
    Q_OBJECT

  public:
    CMainFrame();
    ~CMainFrame() override;

    bool PreCreateWindow(platform::CREATESTRUCT& cs) override;
    int OnCreate(platform::CCreateContext* context) override;

    platform::CStatusBar& StatusBar() { return m_wndStatusBar; }
    platform::CToolBar& ToolBar() { return m_wndToolBar; }

  private:
    platform::CStatusBar m_wndStatusBar;
    platform::CToolBar m_wndToolBar;
};
