#include "platform/qt/win_app.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSessionManager>
#include <QSettings>

#include <algorithm>
#include <optional>

#include "platform/core/command_ids.h"
#include "platform/core/document.h"
#include "platform/core/document_preload.h"
#include "platform/core/qt_text.h"
#include "platform/core/services.h"
#include "platform/core/utf8_text.h"
#include "platform/qt/accessible_style.h"
#include "platform/qt/frame_wnd.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/session_end.h"
#include "platform/qt/settings_file.h"
#include "platform/qt/translations.h"
#include "platform/qt/window_system.h"

namespace platform {

namespace {

CWinApp*& CurrentApp() {
    static CWinApp* app = nullptr;
    return app;
}

// Set while the event loop runs. Qt and Xlib end the process with exit() from inside it when
// the display connection is lost; the application object is then destroyed among the static
// objects, after Qt's own, when its windows can no longer be taken down safely.
bool eventLoopRunning = false;

// What is abandoned then stays reachable from here, so leak checkers do not report it.
CSingleDocTemplate* abandonedTemplate = nullptr;

}  // namespace

CWinApp* AfxGetApp() {
    return CurrentApp();
}

void CCommandLineInfo::ParseParam(const std::string& param, bool flag, bool last) {
    (void)last;
    if (flag || !m_strFileName.empty()) {
        return;
    }
    m_strFileName = param;
    m_nShellCommand = FileOpen;
}

CWinApp::CWinApp(const ResourceTables& tables) : resources(tables) {
    CurrentApp() = this;
    SetAppName(AppTitle());
}

CWinApp::~CWinApp() {
    if (eventLoopRunning) {
        // The process is ending inside the event loop: leave the windows to it.
        abandonedTemplate = docTemplate.release();
    } else {
        CloseAllDocuments();
    }
    if (CurrentApp() == this) {
        CurrentApp() = nullptr;
    }
}

bool CWinApp::InitInstance() {
    return true;
}

int CWinApp::ExitInstance() {
    SaveStdProfileSettings();
    return 0;
}

std::string CWinApp::AppTitle() const {
    return resources.LoadString(AFX_IDS_APP_TITLE);
}

void CWinApp::SetRegistryKey(const std::string& key) {
    registryKey = key;
}

void CWinApp::LoadStdProfileSettings(unsigned maxRecentFiles) {
    recentFiles = std::make_unique<CRecentFileList>("Recent File List", "File%d", maxRecentFiles);
    settingsUsable = false;
    std::string problem;
    if (const auto settings =
            OpenUserSettings(registryKey, AppTitle(), recentFiles->StoredKeys(), problem)) {
        recentFiles->ReadList(*settings);
        settingsUsable = true;
        problem = SettingsWriteProblem(*settings);
    }
    ReportSettingsProblem(problem);
    UpdateRecentFileMenu();
}

void CWinApp::SaveStdProfileSettings() {
    if (!recentFiles || !settingsUsable) {
        return;
    }
    std::string problem;
    const auto settings =
        OpenUserSettings(registryKey, AppTitle(), recentFiles->StoredKeys(), problem);
    if (settings) {
        recentFiles->WriteList(*settings);
        settings->sync();
        problem = SettingsWriteProblem(*settings);
    }
    ReportSettingsProblem(problem);
}

void CWinApp::ReportSettingsProblem(const std::string& problem) {
    if (problem.empty() || settingsProblemReported) {
        return;
    }
    settingsProblemReported = true;
    Services().MessageBox(
        {problem, AppTitle(), MessageIcon::Warning, MessageButtons::Ok, GetMainWnd()});
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> added) {
    docTemplate = std::move(added);
    docTemplate->Attach(this, &resources);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const std::string& argument = commandLine[i];
        const bool flag = argument.size() > 1 && argument.front() == '-';
        info.ParseParam(flag ? argument.substr(1) : argument, flag, i + 1 == commandLine.size());
    }
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            OnCmdMsg(ID_FILE_NEW);
            return GetMainWnd() != nullptr;
        case CCommandLineInfo::FileOpen:
            return OpenDocumentFile(info.m_strFileName) != nullptr;
        case CCommandLineInfo::FileNothing:
            return true;
    }
    return false;
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path) {
    if (!docTemplate) {
        return nullptr;
    }
    return docTemplate->OpenDocumentFile(&path);
}

void CWinApp::AddToRecentFileList(const std::string& path) {
    if (recentFiles) {
        recentFiles->Add(path);
        UpdateRecentFileMenu();
    }
}

void CWinApp::RemoveFromRecentFileList(const std::string& path) {
    if (recentFiles) {
        recentFiles->Remove(QFileInfo(ToQt(path)).absoluteFilePath().toStdString());
        recentFiles->Remove(path);
        UpdateRecentFileMenu();
    }
}

void CWinApp::UpdateRecentFileMenu() {
    CFrameWnd* frame = GetMainWnd();
    if (frame == nullptr) {
        return;
    }
    std::vector<std::string> names;
    if (recentFiles) {
        const std::string here = QDir::currentPath().toStdString();
        const QFontMetrics metrics(frame->RecentFileMenuFont());
        const int width = frame->RecentFileMenuTextWidth();
        for (std::size_t i = 0; i < recentFiles->Entries().size(); ++i) {
            names.push_back(recentFiles->MenuText(i, here, metrics, width));
        }
    }
    frame->UpdateRecentFileMenu(names);
}

bool CWinApp::OnCmdMsg(unsigned id) {
    static const CommandMapEntry<CWinApp> kCommandMap[] = {
        {ID_FILE_NEW, &CWinApp::OnFileNew},
        {ID_FILE_OPEN, &CWinApp::OnFileOpen},
        {ID_APP_EXIT, &CWinApp::OnAppExit},
    };
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE16) {
        OnOpenRecentFile(id);
        return true;
    }
    return DispatchCommand(*this, kCommandMap, id);
}

void CWinApp::OnFileNew() {
    if (docTemplate) {
        docTemplate->OpenDocumentFile(nullptr);
    }
}

void CWinApp::OnFileOpen() {
    const FileDialogRequest request = DocumentFileRequest(
        "Öffnen", docTemplate ? docTemplate->GetDocString(CSingleDocTemplate::filterName) : "",
        docTemplate ? docTemplate->DefaultExtension() : "", GetMainWnd());
    const auto path = Services().GetOpenFileName(request);
    if (!path || path->empty()) {
        return;
    }
    OpenDocumentFile(*path);
}

void CWinApp::OnOpenRecentFile(unsigned id) {
    if (!recentFiles) {
        return;
    }
    const std::size_t index = id - ID_FILE_MRU_FILE1;
    if (index >= recentFiles->Entries().size()) {
        return;
    }
    // A copy: a failed open removes the entry from the list.
    const std::string path = recentFiles->Entries()[index];
    OpenDocumentFile(path);
}

void CWinApp::OnAppExit() {
    if (CFrameWnd* frame = GetMainWnd()) {
        frame->close();
    }
}

bool CWinApp::SaveAllModified() {
    CDocument* document = docTemplate ? docTemplate->GetDocument() : nullptr;
    return document == nullptr || document->SaveModified();
}

void CWinApp::CloseAllDocuments() {
    if (docTemplate) {
        docTemplate->CloseAllDocuments();
    }
}

CFrameWnd* CWinApp::GetMainWnd() const {
    return qobject_cast<CFrameWnd*>(AfxGetMainWnd());
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
#ifndef _WIN32
    // Started with one file, as a file manager or a desktop entry starts it: that file is read
    // while Qt starts and the window is built; its open then takes what was read. Only here,
    // where the argument Qt leaves is the same bytes (on Windows the name comes from Qt).
    std::optional<ScopedDocumentPreload> preload;
    if (argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0' && IsUtf8(argv[1])) {
        preload.emplace(app->NewDocumentToPreload(), argv[1]);
    }
#endif
    // Only for the start of Qt: a program started from this one makes its own choice.
    const QByteArray platform = PreferredPlatform(CurrentWindowSystemFacts(argc, argv));
    if (!platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", platform);
    }
    QApplication qapp(argc, argv);
    if (!platform.isEmpty()) {
        qunsetenv("QT_QPA_PLATFORM");
    }
    QApplication::setApplicationName(ToQt(app->AppTitle()));
    AccessibleStyle::Install();
    LetFixedSizeWindowsMaximize();
    const auto translations = LoadQtTranslations();
    QtServices services;
    const ScopedServices installed(services);
    QObject::connect(&qapp, &QGuiApplication::commitDataRequest,
                     [app](QSessionManager& manager) { OnSessionEnd(*app, manager); });

    // What Qt left of the arguments once it took its own options. On POSIX the bytes as given:
    // a name that is not UTF-8 reaches the document as it is, which refuses it, instead of
    // with replacement characters as another name.
#ifdef Q_OS_WIN
    std::vector<std::string> arguments;
    const QStringList all = QApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) {
        arguments.push_back(all[i].toStdString());
    }
#else
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
#endif
    app->SetCommandLine(std::move(arguments));

    int code = 0;
    if (!app->InitInstance()) {
        app->ExitInstance();
        code = 1;
    } else {
        eventLoopRunning = true;
        QApplication::exec();
        eventLoopRunning = false;
        code = app->ExitInstance();
    }
    app->CloseAllDocuments();
    return code;
}

}  // namespace platform
