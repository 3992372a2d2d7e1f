#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/command_target.h"
#include "platform/qt/doc_template.h"
#include "platform/qt/recent_file_list.h"
#include "platform/qt/resources.h"

namespace platform {

class CDocument;
class CFrameWnd;

// What the command line asks for.
class CCommandLineInfo {
  public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };

    // One argument; flags start with "-" and none is known to this program.
    virtual void ParseParam(const std::string& param, bool flag, bool last);
    virtual ~CCommandLineInfo() = default;

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
};

// The application: settings key, recent files, the document template, the command line and
// the file commands New, Open, recent file and Exit. Exactly one exists while the program
// runs; it is created before the Qt application and does nothing with Qt until InitInstance.
class CWinApp : public CCmdTarget {
  public:
    explicit CWinApp(const ResourceTables& resources);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual bool InitInstance();
    // Writes the recent-file list back; returns the program's exit code.
    virtual int ExitInstance();
    // A document as the template makes it, for reading the file the program was started with
    // while Qt and the window start (before InitInstance, without Qt); none reads nothing ahead.
    virtual std::unique_ptr<CDocument> NewDocumentToPreload() { return nullptr; }

    // Settings go to organisation `key`, application AppTitle().
    void SetRegistryKey(const std::string& key);
    // Reads the recent-file list; a settings file that cannot be read safely (a pipe, no
    // access, damaged) is left alone, and a problem with the settings is reported once a run.
    void LoadStdProfileSettings(unsigned maxRecentFiles = 4);
    void SaveStdProfileSettings();

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);

    // The arguments after the program's name (set by AfxWinMain, or by tests).
    void SetCommandLine(std::vector<std::string> arguments) { commandLine = std::move(arguments); }
    void ParseCommandLine(CCommandLineInfo& info) const;
    // Carries out the command line: false when the program cannot go on.
    bool ProcessShellCommand(CCommandLineInfo& info);

    CDocument* OpenDocumentFile(const std::string& path);
    void AddToRecentFileList(const std::string& path);
    void RemoveFromRecentFileList(const std::string& path);
    const CRecentFileList* RecentFileList() const { return recentFiles.get(); }
    // Puts the recent files into the main window's menu.
    void UpdateRecentFileMenu();

    const ResourceTables& Resources() const { return resources; }
    // The program's name (string AFX_IDS_APP_TITLE).
    std::string AppTitle() const;

    bool OnCmdMsg(unsigned id) override;

    void OnFileNew();
    void OnFileOpen();
    void OnOpenRecentFile(unsigned id);
    void OnAppExit();

    // The save question for every modified document; false when the user cancelled it (or a
    // save failed), so that whatever was about to end everything stops.
    bool SaveAllModified();

    // Destroys the windows and the document while the Qt application still exists.
    void CloseAllDocuments();

    // The main window (AfxGetMainWnd) as the frame it is; null without a frame.
    CFrameWnd* GetMainWnd() const;

  private:
    void ReportSettingsProblem(const std::string& problem);

    const ResourceTables& resources;
    std::string registryKey;
    std::unique_ptr<CRecentFileList> recentFiles;
    std::unique_ptr<CSingleDocTemplate> docTemplate;
    std::vector<std::string> commandLine;
    bool settingsUsable = false;
    bool settingsProblemReported = false;
};

// The one application object, or null.
CWinApp* AfxGetApp();

// The program's main: Qt application, German translations, message boxes and file dialogs on
// Qt, then InitInstance, the event loop and ExitInstance. Non-zero when start-up failed. A
// program started with one file reads it meanwhile (NewDocumentToPreload).
int AfxWinMain(int argc, char** argv);

}  // namespace platform
