#include "platform/core/document.h"

#include <QFile>
#include <QFileInfo>

#include <new>

#include "platform/core/archive.h"
#include "platform/core/command_ids.h"
#include "platform/core/document_preload.h"
#include "platform/core/file_reasons.h"
#include "platform/core/file_replace.h"
#include "platform/core/path_rules.h"
#include "platform/core/qt_text.h"
#include "platform/core/save_leftovers.h"
#include "platform/core/services.h"
#include "platform/core/utf8_text.h"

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
    diskPlace.clear();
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
    const std::string failure =
        "Die Datei „" + NameInMessages(path) + "“ konnte nicht geöffnet werden.";
    // Qt would read the name with replacement characters: another file, or none.
    if (!IsUtf8(path)) {
        Report(failure + "\n" + kNameNotUtf8);
        return false;
    }
    const QString qpath = ToQt(path);
    QFile file(qpath);
    // Only regular files: opening a named pipe would wait for a writer for ever, and a device
    // reports size 0 whatever it holds.
    const FileFacts before = FactsOfPath(qpath);
    if (!before.regular || !file.open(QIODevice::ReadOnly)) {
        Report(failure + "\n" + OpenFailureReason(qpath));
        return false;
    }
    // The version read and where it lies, so that a later save notices when someone else
    // changed the file or the name now leads elsewhere.
    const FileFacts opened = FactsOfHandle(file.handle());
    const QString place = PlaceOfHandle(file.handle(), qpath);
    // An in-place save that did not finish: the file says so, and where the old content is.
    if (IsUnfinishedSave(file.peek(UnfinishedSaveMark().size()))) {
        Report(failure + "\n" + UnfinishedSaveReason(place, qpath));
        return false;
    }
    const std::string leftovers = LeftoversNote(place, qpath);
    if (file.size() == 0) {
        // Nothing to read: an empty document, never the orders of the one before.
        const bool ready = OnNewDocument();
        diskFacts = opened;
        diskPlace = place.toStdString();
        ReportLeftovers(path, leftovers);
        return ready;
    }
    DeleteContents();
    // Stays set when the read fails, so a partly read document is never taken as saved.
    SetModifiedFlag(true);
    std::string reason;
    // The program may have read this file already while its window was being built.
    if (!ScopedDocumentPreload::AdoptInto(path, opened, *this) && !ReadFrom(file, reason)) {
        // A damaged file beside a backup of an interrupted save: where the old content is.
        Report(failure + "\n" + reason + (leftovers.empty() ? "" : "\n" + leftovers));
        return false;
    }
    diskFacts = opened;
    diskPlace = place.toStdString();
    SetModifiedFlag(false);
    ReportLeftovers(path, leftovers);
    return true;
}

void CDocument::ReportLeftovers(const std::string& path, const std::string& leftovers) {
    if (!leftovers.empty()) {
        Services().MessageBox({"„" + NameInMessages(path) + "“: " + leftovers, AppName(),
                               MessageIcon::Warning, MessageButtons::Ok, DialogOwner()});
    }
}

bool CDocument::OnSaveDocument(const std::string& path) {
    const std::string failure =
        "Die Datei „" + NameInMessages(path) + "“ konnte nicht gespeichert werden.";
    if (!IsUtf8(path)) {
        Report(failure + "\n" + kNameNotUtf8);
        return false;
    }
    SaveTarget target;
    std::string reason;
    if (!OpenSaveTarget(ToQt(path), target, reason)) {
        Report(failure + "\n" + reason);
        return false;
    }
    if (!ConfirmOverwriteOfChangedFile(path, target) || !ConfirmSave(path)) {
        lastError = failure;
        return false;
    }
    const auto write = [this](QIODevice& device, std::string& why) { return WriteTo(device, why); };
    const auto ask = [this](const std::string& question) {
        return Services().MessageBox({question, AppName(), MessageIcon::Warning,
                                      MessageButtons::YesNo, DialogOwner()}) == IDYES;
    };
    FileFacts written;
    if (!ReplaceFileContent(target, write, ask, reason, written)) {
        if (reason.empty()) {
            lastError = failure;  // asked, and the answer was no
        } else {
            Report(failure + "\n" + reason);
        }
        return false;
    }
    savedFacts = written;
    savedPlace = target.path.toStdString();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::ConfirmOverwriteOfChangedFile(const std::string& path, const SaveTarget& target) {
    // The same name by the system's rules (on Windows whatever its case and separators).
    if (pathName.empty() || !diskFacts.exists || !SamePath(target.name.toStdString(), pathName)) {
        return true;
    }
    const bool samePlace = target.path.toStdString() == diskPlace;
    // A file that is gone loses nothing when it is written again where it was.
    if ((!target.facts.exists && samePlace) ||
        (target.facts.exists && samePlace && SameVersion(target.facts, diskFacts))) {
        return true;
    }
    std::string question = "Die Datei „" + NameInMessages(namesAsGiven ? path : pathName) +
                           "“ wurde geändert, seit sie hier geöffnet oder gespeichert wurde (von "
                           "einem anderen Fenster oder Programm).";
    if (!samePlace) {
        question += " Der Name führt jetzt an einen anderen Ort: „" + target.path.toStdString() +
                    "“ (bisher „" + diskPlace + "“).";
    }
    if (target.facts.exists && target.facts.owner != diskFacts.owner) {
        question += " Die Datei dort gehört jetzt dem Benutzer „" + UserName(target.facts.owner) +
                    "“ (bisher „" + UserName(diskFacts.owner) + "“).";
    }
    question += "\nSoll sie trotzdem überschrieben werden? Die Änderungen dort gingen verloren.";
    return Services().MessageBox({question, AppName(), MessageIcon::Warning, MessageButtons::YesNo,
                                  DialogOwner()}) == IDYES;
}

std::string CDocument::NameInMessages(const std::string& path) const {
    if (IsUtf8(path)) {
        return namesAsGiven ? path : FileNameOf(path);
    }
    if (namesAsGiven) {
        return ShownUtf8(path);
    }
    const std::size_t slash = path.find_last_of("/\\");
    return ShownUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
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
    if (!OnSaveDocument(target)) {
        return false;
    }
    if (replace) {
        SetPathName(target);
        diskFacts = savedFacts;
        diskPlace = savedPlace;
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
