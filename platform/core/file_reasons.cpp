/*
 * Turns a failed look-up, open or save into a German sentence for the user. Open and save examine
 * the path afresh: the system's own reason comes first, then the kind of file, then access, with a
 * general sentence when nothing more exact fits. The answer describes the path as it is now, which
 * may differ from the moment of the failure.
 */
#include "platform/core/file_reasons.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>

#include "platform/core/file_facts.h"
#include "platform/core/system_file_reasons.h"

namespace platform {

namespace {

// Only ENOENT and ENOTDIR count as missing; a folder that cannot be looked up for lack of rights
// does not.
bool FolderMissing(const QString& path) {
    const FileFacts folder = FactsOfPath(QFileInfo(path).absolutePath());
    return !folder.exists && (folder.error == ENOENT || folder.error == ENOTDIR);
}

}  // namespace

// Returns an empty string for an errno without its own wording, so callers supply a fallback.
std::string LookupFailureReason(int error, const QString& path) {
    switch (error) {
        case ENOENT:
            // ENOENT arises for a missing file and a missing folder alike: for /a/b/c, looking up
            // /a/b tells them apart.
            return FolderMissing(path) ? "Der Ordner existiert nicht."
                                       : "Die Datei existiert nicht.";
        case ENOTDIR:
            // A file where a folder of the path should be.
            return "Der Ordner existiert nicht.";
#ifdef ELOOP
        case ELOOP:
            return "Der Pfad enthält eine Schleife aus symbolischen Verknüpfungen.";
#endif
        case ENAMETOOLONG:
            return "Der Name ist länger, als das System erlaubt.";
        case EACCES:
            return "Zugriff verweigert: Ein Ordner auf dem Weg zur Datei darf nicht geöffnet "
                   "werden.";
        default:
            return std::string();
    }
}

std::string OpenFailureReason(const QString& path) {
    // What the system names in its own terms (a lock held by another program, a missing drive).
    if (std::string system = SystemFailureReason(path, false); !system.empty()) {
        return system;
    }
    const FileFacts facts = FactsOfPath(path);
    if (!facts.exists) {
        const std::string reason = LookupFailureReason(facts.error, path);
        return reason.empty() ? "Die Datei kann nicht gelesen werden." : reason;
    }
    if (facts.directory) {
        return "Der Name bezeichnet einen Ordner, keine Datei.";
    }
    if (!facts.regular) {
        return "Der Name bezeichnet keine gewöhnliche Datei.";
    }
    if (!QFileInfo(path).isReadable()) {
        return "Zugriff verweigert.";
    }
    return "Die Datei kann nicht gelesen werden.";
}

std::string SaveFailureReason(const QString& path) {
    if (std::string system = SystemFailureReason(path, true); !system.empty()) {
        return system;
    }
    const FileFacts facts = FactsOfPath(path);
    if (facts.directory) {
        return "Der Name bezeichnet einen Ordner, keine Datei.";
    }
    if (facts.exists && !facts.regular) {
        return "Der Name bezeichnet keine gewöhnliche Datei; nur gewöhnliche Dateien werden "
               "überschrieben.";
    }
    const QString folderPath = QFileInfo(path).absolutePath();
    const FileFacts folder = FactsOfPath(folderPath);
    if (!folder.exists) {
        const std::string reason = LookupFailureReason(folder.error, folderPath);
        // The path passed on is the folder itself, so for ENOENT the wording could speak of a
        // missing file; the folder sentence replaces it.
        if (folder.error == ENOENT || reason.empty()) {
            return "Der Ordner existiert nicht.";
        }
        return reason;
    }
    if (!folder.directory) {
        return "Der Ordner existiert nicht.";
    }
    // ENOENT is the normal case of a new file; another error, such as ENAMETOOLONG for an overlong
    // name in an existing folder, explains the failure.
    if (!facts.exists && facts.error != ENOENT) {
        const std::string reason = LookupFailureReason(facts.error, path);
        if (!reason.empty()) {
            return reason;
        }
    }
    if (facts.exists && !QFileInfo(path).isWritable()) {
        return "Die Datei ist schreibgeschützt.";
    }
    return "Die Datei kann dort nicht angelegt werden (Zugriff verweigert oder Datenträger "
           "schreibgeschützt).";
}

}  // namespace platform
