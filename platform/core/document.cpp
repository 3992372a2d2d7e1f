#include "platform/core/document.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

#include "platform/core/archive.h"
#include "platform/core/command_ids.h"
#include "platform/core/qt_text.h"
#include "platform/core/services.h"

namespace platform {

namespace {

std::string& AppNameStorage() {
    static std::string name;
    return name;
}

std::string OpenFailureReason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return "Die Datei existiert nicht.";
    }
    if (info.isDir()) {
        return "Der Name bezeichnet einen Ordner, keine Datei.";
    }
    if (!info.isFile()) {
        return "Der Name bezeichnet keine gewöhnliche Datei.";
    }
    if (!info.isReadable()) {
        return "Zugriff verweigert.";
    }
    return "Die Datei kann nicht gelesen werden.";
}

std::string SaveOpenFailureReason(const QString& path) {
    QFileInfo info(path);
    if (info.isSymLink()) {
        // The save goes to the file the link points to; name what is wrong there.
        info = QFileInfo(info.symLinkTarget());
    }
    const QFileInfo folder(info.absolutePath());
    if (info.isDir()) {
        return "Der Name bezeichnet einen Ordner, keine Datei.";
    }
    if (!folder.exists() || !folder.isDir()) {
        return "Der Ordner existiert nicht.";
    }
    if (info.exists() && !info.isWritable()) {
        return "Die Datei ist schreibgeschützt.";
    }
    return "Die Datei kann dort nicht angelegt werden (Zugriff verweigert oder Datenträger "
           "schreibgeschützt).";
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
        reason = e.reason();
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
        reason = e.reason();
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
    const QFileInfo info(qpath);
    if ((info.exists() && !info.isFile()) || !file.open(QIODevice::ReadOnly)) {
        Report(failure + "\n" + OpenFailureReason(qpath));
        return false;
    }
    if (file.size() == 0) {
        // Nothing to read: an empty document, never the orders of the one before.
        return OnNewDocument();
    }
    DeleteContents();
    // Stays set when the read fails, so a partly read document is never taken as saved.
    SetModifiedFlag(true);
    std::string reason;
    if (!ReadFrom(file, reason)) {
        Report(failure + "\n" + reason);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
    const QString qpath = ToQt(path);
    const std::string failure =
        "Die Datei „" + FileNameOf(path) + "“ konnte nicht gespeichert werden.";
    QSaveFile file(qpath);
    if (QFileInfo(qpath).isDir() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Report(failure + "\n" + SaveOpenFailureReason(qpath));
        return false;
    }
    std::string reason;
    if (!WriteTo(file, reason)) {
        file.cancelWriting();
        Report(failure + "\n" + reason);
        return false;
    }
    if (!file.commit()) {
        Report(failure + "\n" +
               "Die Datei konnte nicht fertig geschrieben werden (Datenträger voll oder nicht "
               "beschreibbar). Die bisherige Datei ist unverändert.");
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CDocument::SetModifiedFlag(bool value) {
    modified = value;
}

void CDocument::SetPathName(const std::string& path, bool addToRecentFiles) {
    pathName = QFileInfo(ToQt(path)).absoluteFilePath().toStdString();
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

void* CDocument::DialogOwner() const {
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
        FileDialogRequest request;
        request.title = "Speichern unter";
        request.initialName = pathName.empty() ? title : pathName;
        if (!fileFilter.empty()) {
            request.filters.push_back(fileFilter);
        }
        request.filters.push_back("Alle Dateien (*)");
        request.defaultSuffix = defaultExtension;
        request.owner = DialogOwner();
        auto chosen = Services().GetSaveFileName(request);
        if (!chosen || chosen->empty()) {
            return false;
        }
        target = *chosen;
    }
    if (!OnSaveDocument(target)) {
        return false;
    }
    if (replace) {
        SetPathName(target);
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
