#pragma once

#include <string>

#include "platform/core/command_target.h"
#include "platform/core/file_facts.h"
#include "platform/core/services.h"

class QIODevice;

namespace platform {

class CArchive;
class SaveTarget;

// What a document tells the window that shows it.
class IDocumentHost {
  public:
    virtual ~IDocumentHost() = default;
    virtual void OnDocumentTitleChanged() {}
    virtual void AddToRecentFileList(const std::string& path) { (void)path; }
    // Owner window for the document's message boxes and file dialogs.
    virtual WindowHandle DialogOwner() { return nullptr; }
};

// The framework's document: path, title, modified flag, reading a file into Serialize and
// writing it back atomically. Every failure is reported through the services in German.
class CDocument : public CCmdTarget {
  public:
    static constexpr const char* kUntitled = "Unbenannt";

    CDocument();
    ~CDocument() override = default;

    // Clears the path and the modified flag; derived documents reset their data after calling it.
    virtual bool OnNewDocument();
    // Reads the file through Serialize; reports and returns false on any failure. A file of zero
    // length opens as a new, empty document.
    virtual bool OnOpenDocument(const std::string& path);
    // Writes only over a regular file (through links: the file they point to), keeping its
    // owner, group, mode, extended attributes and other names; on failure the old file stays as
    // it was and the document stays modified.
    virtual bool OnSaveDocument(const std::string& path);
    // Asked before a save writes anything; false cancels the save (the document has asked or
    // told the user why).
    virtual bool ConfirmSave(const std::string& path) {
        (void)path;
        return true;
    }
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar) = 0;
    // Takes over what read, a document of the same kind, read from a file, as if this one had
    // read it; only right after DeleteContents. False where it cannot: the file is read again.
    virtual bool AdoptRead(CDocument& read) {
        (void)read;
        return false;
    }

    // Reading and writing against any device, for the commands above and for tests with
    // failing devices. False with a German reason on failure; nothing is reported.
    bool ReadFrom(QIODevice& device, std::string& reason);
    bool WriteTo(QIODevice& device, std::string& reason);

    bool IsModified() const { return modified; }
    virtual void SetModifiedFlag(bool value = true);

    const std::string& GetPathName() const { return pathName; }
    void SetPathName(const std::string& path, bool addToRecentFiles = true);
    const std::string& GetTitle() const { return title; }
    void SetTitle(const std::string& value);

    void SetHost(IDocumentHost* value) { host = value; }
    // Filter of the file dialogs (e.g. "Aufträge (*.zmr)") and default extension without dot.
    void SetFileType(std::string filter, std::string extension);

    // The framework's save prompt: true when it is fine to go on (saved, or the user declined).
    bool SaveModified();
    // Save: asks for a name first when the document has none.
    bool DoFileSave();
    // Save under path, or under a name asked for when path is empty; replace takes it as the
    // document's new path.
    bool DoSave(const std::string& path, bool replace = true);

    // Save and Save As are the document's commands.
    bool OnCmdMsg(unsigned id) override;

    // The reason of the last failed open or save, for callers without a window.
    const std::string& LastError() const { return lastError; }
    // Messages name a file by its name alone (the window) or by the path as given to the
    // document (a command line, where the user typed that path).
    void SetNamesAsGiven(bool value) { namesAsGiven = value; }

  protected:
    // The window that dialogs of this document belong to; null without a host.
    WindowHandle DialogOwner() const;

  private:
    void OnFileSave();
    void OnFileSaveAs();
    void Report(const std::string& text);
    // A warning naming what interrupted saves left beside a file that opened.
    void ReportLeftovers(const std::string& path, const std::string& leftovers);
    // Before a save over the document's own file: asks when someone else changed the file
    // since this document opened or saved it, or the name now leads elsewhere (saying where
    // and whose); true to go on. path is the name as the save was given it.
    bool ConfirmOverwriteOfChangedFile(const std::string& path, const SaveTarget& target);
    std::string NameInMessages(const std::string& path) const;

    std::string pathName;
    std::string title;
    bool modified = false;
    IDocumentHost* host = nullptr;
    std::string fileFilter;
    std::string defaultExtension;
    std::string lastError;
    bool namesAsGiven = false;
    // The document's file as this document last read or wrote it.
    FileFacts diskFacts;
    // Where that file lies (the end of the name's links).
    std::string diskPlace;
    // The file the last successful OnSaveDocument wrote, and where.
    FileFacts savedFacts;
    std::string savedPlace;
};

// The file name of a path, without its folders.
std::string FileNameOf(const std::string& path);

// Name of the program for message-box captions; set once at start-up.
void SetAppName(std::string name);
const std::string& AppName();

}  // namespace platform
