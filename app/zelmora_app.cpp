#include "app/zelmora_app.h"

#include <QGuiApplication>

#include "app/about_dlg.h"
#include "app/main_frm.h"
#include "app/resources/app_resources.h"
#include "app/resources/resource.h"
#include "document/zelmora_doc.h"
#include "platform/core/command_ids.h"
#include "ui/zelmora_view.h"

CZelmoraApp::CZelmoraApp() : CWinApp(app::Resources()) {}

CZelmoraApp::~CZelmoraApp() = default;

bool CZelmoraApp::InitInstance() {
    // Before the window exists: docks, task switchers and Wayland shells find the desktop
    // entry, and with it the program's name and icon, by this ID.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(app::kDesktopFileId));
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);
    AddDocTemplate(
        platform::CSingleDocTemplate::Make<CZelmoraDoc, CMainFrame, CZelmoraView>(IDR_MAINFRAME));
    platform::CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) {
        return false;
    }
    m_pMainWnd->show();
    m_pMainWnd->update();
    return true;
}

bool CZelmoraApp::OnCmdMsg(unsigned id) {
    static const platform::CommandMapEntry<CZelmoraApp> kCommandMap[] = {
        {platform::ID_APP_ABOUT, &CZelmoraApp::OnAppAbout},
    };
    return platform::DispatchCommand(*this, kCommandMap, id) || CWinApp::OnCmdMsg(id);
}

void CZelmoraApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
