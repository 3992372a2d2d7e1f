/*
 * Builds the main window from resource tables and carries its commands to whoever handles them.
 * LoadFrame sets up title, menu and accelerators before OnCreate makes the view;
 * InitialUpdateFrame then gives the view its document and shows the window. Menu items and
 * accelerators meet in the actions map, so one QAction per number holds text, shortcuts and check
 * mark, and its trigger goes through SendCommand to OnCmdMsg. The marks of the bar commands are
 * derived from the bars' own hidden state and refreshed when a bar is registered, shown or hidden.
 */
#include "platform/qt/frame_wnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "platform/core/command_ids.h"
#include "platform/core/document.h"
#include "platform/core/qt_text.h"
#include "platform/qt/access_keys.h"
#include "platform/qt/accessible_check_item.h"
#include "platform/qt/control_bars.h"
#include "platform/qt/doc_template.h"
#include "platform/qt/drawn_icon.h"
#include "platform/qt/menu.h"
#include "platform/qt/win_app.h"

namespace platform {

CFrameWnd::CFrameWnd() {
    // The toolbar area offers no menu of its own; the bars are switched from "Ansicht".
    setContextMenuPolicy(Qt::NoContextMenu);
}

CFrameWnd::~CFrameWnd() = default;

bool CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    return (void)cs, true;
}

// Empty until LoadFrame has set the tables.
std::string CFrameWnd::LoadString(unsigned id) const {
    return resources != nullptr ? resources->LoadString(id) : std::string();
}

bool CFrameWnd::LoadFrame(unsigned resourceId, const ResourceTables& tables,
                          CCreateContext* context) {
    // Kept as a pointer and set first, since LoadString and through it CommandAction read it; the
    // tables must outlive the frame.
    resources = &tables;
    CREATESTRUCT cs;
    if (!PreCreateWindow(cs)) {
        return false;
    }
    title = DocStringField(LoadString(resourceId), 0);
    documentTypeName = DocStringField(LoadString(resourceId), CSingleDocTemplate::fileNewName);
    setWindowTitle(ToQt(title));
    if (tables.icon != nullptr) {
        setWindowIcon(DrawnIcon(tables.icon));
    }
    if (const auto menu = tables.menus.find(resourceId); menu != tables.menus.end()) {
        BuildMenu(menu->second);
    }
    if (const auto accel = tables.accelerators.find(resourceId);
        accel != tables.accelerators.end()) {
        BuildAccelerators(accel->second);
    }
    // The menu exists by now, so bars that a derived frame registers in its OnCreate find
    // checkable actions to mark.
    if (OnCreate(context) == -1) {
        return false;
    }
    // The platform's default first size: a good part of the screen, not the widgets' minimum.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Without the taskbar's share: an available area of 1920 x 1040 gives a window of 1440 x
        // 780.
        const QRect area = screen->availableGeometry();
        resize(area.width() * 3 / 4, area.height() * 3 / 4);
    }
    return true;
}

int CFrameWnd::OnCreate(CCreateContext* context) {
    // A frame without a view is valid and counts as success; the methods that use the view test
    // for it.
    if (context == nullptr || !context->newView) {
        return 0;
    }
    view = context->newView();
    if (!view) {
        return -1;
    }
    // The document is set before Create, so the view can already ask for it while its window is
    // being made.
    view->SetDocument(context->currentDoc);
    CREATESTRUCT cs;
    // The view shows the documents of the template: a screen reader calls it by their name.
    cs.name = documentTypeName;
    if (!view->PreCreateWindow(cs) || !view->Create(cs, this)) {
        // Drops the failed view, so that GetActiveView and GetActiveDocument return null instead
        // of one without a window.
        view.reset();
        return -1;
    }
    setCentralWidget(view->GetWindow());
    return 0;
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, bool makeVisible) {
    if (view) {
        // A null document leaves the view with the one it got in OnCreate.
        if (document != nullptr) {
            view->SetDocument(document);
        }
        view->OnInitialUpdate();
        if (QWidget* window = view->GetWindow()) {
            window->setFocus();
        }
    }
    OnUpdateFrameTitle();
    if (makeVisible) {
        show();
    }
}

void CFrameWnd::OnUpdateFrameTitle() {
    const CDocument* document = GetActiveDocument();
    if (document == nullptr) {
        setWindowTitle(ToQt(title));
        return;
    }
    setWindowTitle(ToQt(document->GetTitle() + " - " + title));
}

bool CFrameWnd::SendCommand(unsigned id) {
    return OnCmdMsg(id);
}

bool CFrameWnd::OnCmdMsg(unsigned id) {
    static const CommandMapEntry<CFrameWnd> kCommandMap[] = {
        {ID_VIEW_TOOLBAR, &CFrameWnd::OnViewToolbar},
        {ID_VIEW_STATUS_BAR, &CFrameWnd::OnViewStatusBar},
    };
    // The first taker ends the route: a view that handles ID_VIEW_TOOLBAR itself keeps
    // OnViewToolbar from running, and the application sees only what both view and frame declined.
    if (view && view->OnCmdMsg(id)) {
        return true;
    }
    if (DispatchCommand(*this, kCommandMap, id)) {
        return true;
    }
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id);
}

// The frame is the action's parent and deletes it; the map and recentActions hold plain pointers,
// so an action must not be deleted elsewhere.
QAction* CFrameWnd::CommandAction(unsigned id) {
    if (const auto found = actions.find(id); found != actions.end()) {
        return found->second;
    }
    auto* action = new QAction(this);
    action->setObjectName(QStringLiteral("command_%1").arg(id));
    const std::string text = LoadString(id);
    action->setStatusTip(ToQt(PromptOf(text)));
    // With no tip set, Qt makes the tooltip from the action's text.
    if (const std::string tip = TooltipOf(text); !tip.empty()) {
        action->setToolTip(ToQt(tip));
    }
    // Toolbar images stay on the toolbar; the menu shows texts only.
    action->setIconVisibleInMenu(false);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, id] { SendCommand(id); });
    // A QAction's shortcut works only once the action belongs to a widget; this lets an
    // accelerator fire even for a command that has no menu item.
    addAction(action);
    actions.emplace(id, action);
    return action;
}

void CFrameWnd::BuildMenu(const MenuResource& menu) {
    InstallAccessibleCheckItems();
    QMenuBar* bar = menuBar();
    for (const PopupResource& popup : menu.popups) {
        auto* submenu = new CMenu(ToQt(popup.text), bar);
        bar->addMenu(submenu);
        for (const MenuItemResource& item : popup.items) {
            if ((item.flags & MF_SEPARATOR) != 0) {
                submenu->addSeparator();
                continue;
            }
            QAction* action = CommandAction(item.command);
            action->setEnabled((item.flags & MF_GRAYED) == 0);
            if (item.command == ID_VIEW_TOOLBAR || item.command == ID_VIEW_STATUS_BAR) {
                action->setCheckable(true);
            }
            submenu->AddItem(action, ToQt(item.text));
            if (item.command == ID_FILE_MRU_FILE1) {
                // The placeholder's text is saved here because UpdateRecentFileMenu overwrites the
                // action's text with a file name.
                recentMenu = submenu;
                recentPlaceholder = item.text;
                recentActions.push_back(action);
            }
        }
    }
}

// An action made only for an accelerator has no text, so it gives an empty name just as an unknown
// number does.
std::string CFrameWnd::CommandName(unsigned id) const {
    const auto found = actions.find(id);
    return found == actions.end() ? std::string()
                                  : WithoutAccessKeys(found->second->text()).toStdString();
}

void CFrameWnd::BuildAccelerators(const std::vector<AccelResource>& table) {
    for (const AccelResource& accel : table) {
        QAction* action = CommandAction(accel.command);
        // Appends to the keys already there, so two table rows for one command both work; the
        // first stays the primary shortcut, the one a menu shows.
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(
            QKeySequence::fromString(QString::fromLatin1(accel.keys), QKeySequence::PortableText));
        action->setShortcuts(keys);
    }
}

void CFrameWnd::UpdateRecentFileMenu(const std::vector<std::string>& displayNames) {
    if (recentMenu == nullptr || recentActions.empty()) {
        return;
    }
    // Enough actions for every entry, right after the first one.
    while (recentActions.size() < displayNames.size()) {
        // Numbers run on from the first entry: with one action and three names, the loop adds
        // ID_FILE_MRU_FILE1 + 1 and + 2. That many numbers after the first must stay free for
        // recent files.
        const unsigned id = ID_FILE_MRU_FILE1 + static_cast<unsigned>(recentActions.size());
        QAction* action = CommandAction(id);
        const auto position = recentMenu->actions().indexOf(recentActions.back());
        // Null when the last recent entry ends the menu; insertAction then appends.
        const auto following = recentMenu->actions().value(position + 1, nullptr);
        recentMenu->insertAction(following, action);
        recentActions.push_back(action);
    }
    // Surplus actions are hidden, not removed, and serve again when the list grows. With three
    // actions and one name, the first shows the name and the others vanish; with no names, the
    // first goes back to the grayed placeholder.
    for (std::size_t i = 0; i < recentActions.size(); ++i) {
        QAction* action = recentActions[i];
        if (i < displayNames.size()) {
            action->setText(ToQt(displayNames[i]));
            action->setEnabled(true);
            action->setVisible(true);
        } else if (i == 0) {
            action->setText(ToQt(recentPlaceholder));
            action->setEnabled(false);
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
}

QFont CFrameWnd::RecentFileMenuFont() const {
    // Before the menu is built, the application's font for QMenu stands in.
    return recentMenu != nullptr ? recentMenu->font() : QApplication::font("QMenu");
}

int CFrameWnd::RecentFileMenuTextWidth() const {
    const QScreen* shown = screen();
    if (shown == nullptr) {
        shown = QGuiApplication::primaryScreen();
    }
    // A screen 1920 wide allows 960 pixels; 640 applies only when there is no screen at all.
    return shown != nullptr ? shown->availableGeometry().width() / 2 : 640;
}

void CFrameWnd::RegisterControlBar(unsigned id, QWidget* bar) {
    controlBars[id] = bar;
    // Lets eventFilter notice a bar that is shown or hidden without ShowControlBar. The bar must
    // not be null, and a second one under the same number replaces the first in the map.
    bar->installEventFilter(this);
    UpdateBarChecks();
}

QWidget* CFrameWnd::GetControlBar(unsigned id) const {
    const auto found = controlBars.find(id);
    // The map holds a QPointer, so a bar that has been destroyed comes back as null, like one
    // never registered.
    return found == controlBars.end() ? nullptr : found->second.data();
}

void CFrameWnd::ShowControlBar(QWidget* bar, bool show) {
    if (bar != nullptr) {
        bar->setVisible(show);
    }
    UpdateBarChecks();
}

void CFrameWnd::EnableDocking(unsigned alignment) {
    // Only stored here; DockControlBar passes it on, so this call has to come first.
    dockingAlignment = alignment;
}

void CFrameWnd::DockControlBar(CToolBar* bar) {
    if (bar != nullptr) {
        bar->DockAtTop(dockingAlignment);
    }
}

void CFrameWnd::OnViewToolbar() {
    OnBarCheck(AFX_IDW_TOOLBAR);
}

void CFrameWnd::OnViewStatusBar() {
    OnBarCheck(AFX_IDW_STATUS_BAR);
}

void CFrameWnd::OnBarCheck(unsigned id) {
    if (QWidget* bar = GetControlBar(id)) {
        // isHidden tells the bar's own state even while the frame is not on screen, where
        // isVisible would be false for every bar.
        ShowControlBar(bar, bar->isHidden());
    }
    // Qt flips a checkable action's mark before it emits triggered. This sets it from the bar
    // again, which matters when no bar is registered and nothing was toggled.
    UpdateBarChecks();
}

// The check marks follow the bars, however they were shown or hidden.
void CFrameWnd::UpdateBarChecks() {
    const std::pair<unsigned, unsigned> toggles[] = {{ID_VIEW_TOOLBAR, AFX_IDW_TOOLBAR},
                                                     {ID_VIEW_STATUS_BAR, AFX_IDW_STATUS_BAR}};
    for (const auto& [command, barId] : toggles) {
        const auto action = actions.find(command);
        if (action == actions.end()) {
            continue;
        }
        const QWidget* bar = GetControlBar(barId);
        action->second->setChecked(bar != nullptr && !bar->isHidden());
    }
}

bool CFrameWnd::eventFilter(QObject* watched, QEvent* event) {
    // These two events follow the bar's own show and hide, also under a hidden frame. The event is
    // only observed and goes on to the base class.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        UpdateBarChecks();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CFrameWnd::OnQueryEndSession() {
    CWinApp* app = AfxGetApp();
    // Only the application's main window asks about unsaved documents; another frame agrees at
    // once.
    return app == nullptr || app->GetMainWnd() != this || app->SaveAllModified();
}

void CFrameWnd::closeEvent(QCloseEvent* event) {
    CDocument* document = GetActiveDocument();
    // When SaveModified returns false, the ignored event keeps the window open; without a document
    // it closes unasked.
    if (document != nullptr && !document->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace platform
