#include "platform/core/document.h"

#include <QFile>
#include <QFileInfo>

#include <new>

#include "platform/core/archive.h"
#include "platform/core/command_ids.h"
#include "platform/core/file_reasons.h"
#include "platform/core/file_replace.h"
#include "platform/core/path_rules.h"
#include "platform/core/qt_text.h"
#include "platform/core/services.h"

namespace platform {

namespace {

std::string& AppNameStorage() {
    static std::string name;
    return name;
}

}  // namespace

void SetAppName(std::string name) {
    AppNameStorage() = std::move(name);
}

const std::string& AppName() {
    return AppNameStorage();
}

std::string FileNameOf(const std::string& path) {
    return QFileInfo(ToQt(path)).fileName().toStdString();
}

CDocument::CDocument() : title(kUntitled) {}

bool CDocument::OnNewDocument() {
    DeleteContents();
    pathName.clear();
    diskFacts = FileFacts();
    SetTitle(kUntitled);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::ReadFrom(QIODevice& device, std::string& reason) {
    try {
        CArchive ar(device, CArchive::load);
        Serialize(ar);
        return true;
    } catch (const CArchiveException& e) {
        reason = e.Reason();
    } catch (const std::bad_alloc&) {
        reason = "Nicht genügend Arbeitsspeicher.";
    }
    return false;
}

bool CDocument::WriteTo(QIODevice& device, std::string& reason) {
    try {
        CArchive ar(device, CArchive::store);
        Serialize(ar);
        ar.Flush();
        return true;
    } catch (const CArchiveException& e) {
        reason = e.Reason();
    } catch (const std::bad_alloc&) {
        reason = "Nicht genügend Arbeitsspeicher.";
    }
    return false;
}

bool CDocument::OnOpenDocument(const std::string& path) {
    const QString qpath = ToQt(path);
    const std::string failure =
        "Die Datei „" + FileNameOf(path) + "“ konnte nicht geöffnet werden.";
    QFile file(qpath);
    // Only regular files: opening a named pipe would wait for a writer for ever, and a device
    // reports size 0 whatever it holds.
    const FileFacts before = FactsOfPath(qpath);
    if (!before.regular || !file.open(QIODevice::ReadOnly)) {
        Report(failure + "\n" + OpenFailureReason(qpath));
        return false;
    }
    // The version read, so that a later save notices when someone else changed the file.
    const FileFacts opened = FactsOfHandle(file.handle());
    if (file.size() == 0) {
        // Nothing to read: an empty document, never the orders of the one before.
        const bool ready = OnNewDocument();
        diskFacts = opened;
        return ready;
    }
    DeleteContents();
    // Stays set when the read fails, so a partly read document is never taken as saved.
    SetModifiedFlag(true);
    std::string reason;
    if (!ReadFrom(file, reason)) {
        Report(failure + "\n" + reason);
        return false;
    }
    diskFacts = opened;
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
    const std::string failure =
        "Die Datei „" + FileNameOf(path) + "“ konnte nicht gespeichert werden.";
    SaveTarget target;
    std::string reason;
    if (!ResolveSaveTarget(ToQt(path), target, reason)) {
        Report(failure + "\n" + reason);
        return false;
    }
    if (!ConfirmSave(path)) {
        lastError = failure;
        return false;
    }
    const auto write = [this](QIODevice& device, std::string& why) { return WriteTo(device, why); };
    if (!ReplaceFileContent(target, write, reason)) {
        Report(failure + "\n" + reason);
        return false;
    }
    savedFacts = FactsOfPath(target.path);
    SetModifiedFlag(false);
    return true;
}

bool CDocument::ConfirmOverwriteOfChangedFile(const std::string& target) {
    if (pathName.empty() || !diskFacts.exists || !SamePath(target, pathName)) {
        return true;
    }
    // A file that is gone loses nothing when it is written again.
    const FileFacts now = FactsOfPath(ToQt(pathName));
    if (!now.exists || SameVersion(now, diskFacts)) {
        return true;
    }
    const std::string question =
        "Die Datei „" + FileNameOf(pathName) +
        "“ wurde geändert, seit sie hier geöffnet oder gespeichert wurde (von einem anderen "
        "Fenster oder Programm).\nSoll sie trotzdem überschrieben werden? Die Änderungen dort "
        "gingen verloren.";
    return Services().MessageBox({question, AppName(), MessageIcon::Warning, MessageButtons::YesNo,
                                  DialogOwner()}) == IDYES;
}

void CDocument::SetModifiedFlag(bool value) {
    modified = value;
}

void CDocument::SetPathName(const std::string& path, bool addToRecentFiles) {
    // The file's own name, as the system spells it: the caption and the recent files show it.
    pathName = CanonicalPath(path);
    SetTitle(FileNameOf(pathName));
    if (addToRecentFiles && host != nullptr) {
        host->AddToRecentFileList(pathName);
    }
}

void CDocument::SetTitle(const std::string& value) {
    title = value;
    if (host != nullptr) {
        host->OnDocumentTitleChanged();
    }
}

void CDocument::SetFileType(std::string filter, std::string extension) {
    fileFilter = std::move(filter);
    defaultExtension = std::move(extension);
}

WindowHandle CDocument::DialogOwner() const {
    return host != nullptr ? host->DialogOwner() : nullptr;
}

void CDocument::Report(const std::string& text) {
    lastError = text;
    Services().MessageBox({text, AppName(), MessageIcon::Error, MessageButtons::Ok, DialogOwner()});
}

bool CDocument::SaveModified() {
    if (!IsModified()) {
        return true;
    }
    const std::string name = pathName.empty() ? title : FileNameOf(pathName);
    const int answer =
        Services().MessageBox({"Änderungen in " + name + " speichern?", AppName(),
                               MessageIcon::Warning, MessageButtons::YesNoCancel, DialogOwner()});
    if (answer == IDCANCEL) {
        return false;
    }
    if (answer == IDYES) {
        return DoFileSave();
    }
    return true;
}

bool CDocument::DoFileSave() {
    return DoSave(pathName);
}

bool CDocument::DoSave(const std::string& path, bool replace) {
    std::string target = path;
    if (target.empty()) {
        FileDialogRequest request =
            DocumentFileRequest("Speichern unter", fileFilter, defaultExtension, DialogOwner());
        request.initialName = pathName.empty() ? title : pathName;
        auto chosen = Services().GetSaveFileName(request);
        if (!chosen || chosen->empty()) {
            return false;
        }
        target = *chosen;
    }
    if (!ConfirmOverwriteOfChangedFile(target) || !OnSaveDocument(target)) {
        return false;
    }
    if (replace) {
        SetPathName(target);
        diskFacts = savedFacts;
    }
    return true;
}

void CDocument::OnFileSave() {
    DoFileSave();
}

void CDocument::OnFileSaveAs() {
    DoSave(std::string());
}

bool CDocument::OnCmdMsg(unsigned id) {
    static const CommandMapEntry<CDocument> kCommandMap[] = {
        {ID_FILE_SAVE, &CDocument::OnFileSave},
        {ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs},
    };
    return DispatchCommand(*this, kCommandMap, id);
}

}  // namespace platform
