#include "app/zelmora_app.h"

#include <QGuiApplication>

#include <memory>

#include "app/about_dlg.h"
#include "app/main_frm.h"
#include "app/resources/app_resources.h"
#include "app/resources/resource.h"
#include "document/zelmora_doc.h"
#include "platform/core/command_ids.h"
#include "ui/zelmora_view.h"

namespace {

// The window's document shows the first budget refusal of a load as the table issues it and
// counts the rest in one box, instead of one modal box per refused record.
std::unique_ptr<CZelmoraDoc> WindowDocument() {
    auto doc = std::make_unique<CZelmoraDoc>();
    doc->SetRefusalMessages(CZelmoraDoc::RefusalMessages::FirstAndSummary);
    return doc;
}

}  // namespace

CZelmoraApp::CZelmoraApp() : CWinApp(app::Resources()) {}

CZelmoraApp::~CZelmoraApp() = default;

bool CZelmoraApp::InitInstance() {
    // Before the window exists: docks, task switchers and Wayland shells find the desktop
    // entry, and with it the program's name and icon, by this ID.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(app::kDesktopFileId));
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);
    AddDocTemplate(std::make_unique<platform::CSingleDocTemplate>(
        IDR_MAINFRAME, [] { return WindowDocument(); },
        [] { return std::make_unique<CMainFrame>(); },
        [] { return std::make_unique<CZelmoraView>(); }));
    platform::CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) {
        return false;
    }
    GetMainWnd()->show();
    GetMainWnd()->update();
    return true;
}

std::unique_ptr<platform::CDocument> CZelmoraApp::NewDocumentToPreload() {
    return WindowDocument();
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
