#pragma once

#include <QPointer>
#include <QRect>
#include <QStatusBar>
#include <QToolBar>

class QLabel;

namespace platform {

class CFrameWnd;

// Toolbar and bar styles.
constexpr unsigned TBSTYLE_FLAT = 0x0800;
constexpr unsigned CBRS_BORDER_BOTTOM = 0x0800;
constexpr unsigned CBRS_BORDER_TOP = 0x0200;
constexpr unsigned CBRS_TOOLTIPS = 0x0010;
constexpr unsigned CBRS_FLYBY = 0x0020;
constexpr unsigned CBRS_GRIPPER = 0x00400000;
constexpr unsigned CBRS_SIZE_DYNAMIC = 0x0040;
constexpr unsigned CBRS_TOP = 0x2000 | CBRS_BORDER_BOTTOM;
constexpr unsigned CBRS_BOTTOM = 0x8000 | CBRS_BORDER_TOP;
constexpr unsigned WS_CHILD_VISIBLE = 0x50000000;

// A toolbar of the frame, filled from a toolbar resource with the frame's command actions.
class CToolBar {
  public:
    CToolBar();
    ~CToolBar();
    CToolBar(const CToolBar&) = delete;
    CToolBar& operator=(const CToolBar&) = delete;

    bool CreateEx(CFrameWnd* parent, unsigned ctrlStyle, unsigned style, QRect borders,
                  unsigned id);
    bool LoadToolBar(unsigned resourceId);
    void EnableDocking(unsigned alignment);
    // Docks the bar at the top of its frame, movable to the sides both the bar and the frame
    // allow. Called by the frame's DockControlBar.
    void DockAtTop(unsigned frameAlignment);

    QToolBar* Widget() const { return bar.data(); }

  private:
    CFrameWnd* frame = nullptr;
    QPointer<QToolBar> bar;
    unsigned dockAlignment = 0;
};

// The status bar: the message pane (prompts, or the idle text) and indicator panes that show
// their text while their lock key is on.
class CStatusBar {
  public:
    CStatusBar();
    ~CStatusBar();
    CStatusBar(const CStatusBar&) = delete;
    CStatusBar& operator=(const CStatusBar&) = delete;

    bool Create(CFrameWnd* parent, unsigned style, unsigned id);
    bool SetIndicators(const unsigned* ids, int count);

    int GetCount() const { return static_cast<int>(panes.size()); }
    unsigned GetItemID(int index) const;
    // What the pane shows now: for the message pane a prompt, or else the idle text.
    std::string GetPaneText(int index) const;
    // Reads the lock keys again and updates the indicator panes.
    void UpdateIndicators();

    QStatusBar* Widget() const { return bar.data(); }

  private:
    struct Pane {
        unsigned id;
        std::string text;
        QLabel* label;
    };

    CFrameWnd* frame = nullptr;
    QPointer<QStatusBar> bar;
    std::vector<Pane> panes;
};

}  // namespace platform
