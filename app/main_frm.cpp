/*
 * Sets up the main window when the framework creates it: first the frame itself, then the toolbar
 * with its buttons, then the status bar, and last the docking. Failure at any creation step makes
 * OnCreate return -1, and 0 means that the window is ready.
 */
#include "app/main_frm.h"

#include <iterator>

#include "app/resources/resource.h"
#include "platform/core/command_ids.h"

namespace {

// The panes of the status bar: the message pane, then the lock indicators.
const unsigned kIndicators[] = {
    platform::ID_SEPARATOR,
    platform::ID_INDICATOR_CAPS,
    platform::ID_INDICATOR_NUM,
    platform::ID_INDICATOR_SCRL,
};

}  // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

bool CMainFrame::PreCreateWindow(platform::CREATESTRUCT& cs) {
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(platform::CCreateContext* context) {
    using namespace platform;
    // The base class goes first, because both bars take this frame as their parent.
    if (CFrameWnd::OnCreate(context) == -1) {
        return -1;
    }
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                   CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                               QRect(), AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this, WS_CHILD_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) {
        return -1;
    }
    // Docking has to be allowed on the bar and on the frame before DockControlBar can place one in
    // the other.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}
