#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/command_target.h"
#include "platform/qt/resources.h"
#include "platform/qt/view.h"

class QAction;
class QMenu;

namespace platform {

class CDocument;
class CToolBar;

// What the frame needs to create its view.
struct CCreateContext {
    std::function<std::unique_ptr<CView>()> newView;
    CDocument* currentDoc = nullptr;
};

// Docking sides (CBRS_ALIGN_*).
constexpr unsigned CBRS_ALIGN_LEFT = 0x1000;
constexpr unsigned CBRS_ALIGN_TOP = 0x2000;
constexpr unsigned CBRS_ALIGN_RIGHT = 0x4000;
constexpr unsigned CBRS_ALIGN_BOTTOM = 0x8000;
constexpr unsigned CBRS_ALIGN_ANY = 0xF000;

// The main window: menu, accelerators, bars and the one view, built from the resource tables.
// Every command of the menu, the toolbar and the accelerators is one QAction named
// "command_<number>"; triggering it sends the command along the route view, document, frame,
// application.
class CFrameWnd : public QMainWindow, public CCmdTarget {
    Q_OBJECT

  public:
    CFrameWnd();
    ~CFrameWnd() override;

    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    // Builds the window from resource resourceId (menu, accelerators, title, icon), runs
    // OnCreate and creates the view. False when any of it fails.
    bool LoadFrame(unsigned resourceId, const ResourceTables& resources, CCreateContext* context);
    // The base creates the view; derived frames add their bars after calling it. -1 fails.
    virtual int OnCreate(CCreateContext* context);

    CView* GetActiveView() const { return view.get(); }
    CDocument* GetActiveDocument() const;
    // The view's initial update and the caption, after New and Open.
    void InitialUpdateFrame(CDocument* document, bool makeVisible);
    // "<document title> - <title>".
    virtual void OnUpdateFrameTitle();

    // Sends a command along the route; false when nobody handles it.
    bool SendCommand(unsigned id);
    bool OnCmdMsg(unsigned id) override;

    // The action of a command, created on first use.
    QAction* CommandAction(unsigned id);
    const ResourceTables& Resources() const { return *resources; }
    std::string LoadString(unsigned id) const;
    // The command's name as its menu item gives it, without access key or key text
    // ("Symbolleiste"); empty for a command without a menu item.
    std::string CommandName(unsigned id) const;

    // Control bars by child ID (AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR).
    void RegisterControlBar(unsigned id, QWidget* bar);
    QWidget* GetControlBar(unsigned id) const;
    void ShowControlBar(QWidget* bar, bool show);
    void EnableDocking(unsigned alignment);
    void DockControlBar(CToolBar* bar);

    // The recent files in the menu in place of its first entry (ID_FILE_MRU_FILE1): "&1 name"
    // and so on, or the grayed placeholder while the list is empty.
    void UpdateRecentFileMenu(const std::vector<std::string>& displayNames);
    // The font of that menu, and the widest text an entry may have in it: half the screen, so
    // that no file name makes the menu wider than the screen.
    QFont RecentFileMenuFont() const;
    int RecentFileMenuTextWidth() const;

    const std::string& GetTitle() const { return title; }

    // The desktop session is about to end: true when it may (see CWinApp::SaveAllModified).
    virtual bool OnQueryEndSession();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu(const MenuResource& menu);
    void BuildAccelerators(const std::vector<AccelResource>& table);
    void OnViewToolbar();
    void OnViewStatusBar();
    void OnBarCheck(unsigned id);
    void UpdateBarChecks();

    const ResourceTables* resources = nullptr;
    std::string title;
    std::string documentTypeName;
    std::unique_ptr<CView> view;
    std::map<unsigned, QAction*> actions;
    std::map<unsigned, QPointer<QWidget>> controlBars;
    unsigned dockingAlignment = 0;
    // The recent-file entries: the placeholder's place in its menu and one action per entry.
    QMenu* recentMenu = nullptr;
    std::vector<QAction*> recentActions;
    std::string recentPlaceholder;
};

}  // namespace platform
