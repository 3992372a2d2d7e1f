#include "platform/core/file_replace.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>

#include "platform/core/windows_file_attributes.h"
#endif
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <vector>

#include "platform/core/file_reasons.h"
#include "platform/core/system_file_reasons.h"

namespace platform {

namespace {

const char* const kIncomplete =
    "Die Datei konnte nicht fertig geschrieben werden (Datenträger voll oder nicht "
    "beschreibbar). Die bisherige Datei ist unverändert.";

bool IsLink(const QString& path, int& error) {
#ifdef _WIN32
    error = 0;
    return QFileInfo(path).isSymLink();
#else
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    return S_ISLNK(st.st_mode);
#endif
}

// Makes the renamed file's name durable as well as its content.
void SyncFolderOf(const QString& path) {
#ifndef _WIN32
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#else
    (void)path;
#endif
}

bool SyncHandle(int handle) {
#ifndef _WIN32
    return ::fsync(handle) == 0;
#else
    return ::_commit(handle) == 0;  // FlushFileBuffers
#endif
}

#ifdef __linux__
// The names of the file's extended attributes; false when they cannot be listed (no support
// on the file system counts as none).
bool AttributeNames(const QByteArray& path, std::vector<char>& names) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP || errno == ENOSYS;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::listxattr(path.constData(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    return false;
}
#endif

#ifndef _WIN32
// Gives the freshly written copy every extended attribute of the file it replaces; false when
// one cannot be carried over.
bool CopyAttributes(const QString& from, int handle) {
#ifdef __linux__
    const QByteArray path = QFile::encodeName(from);
    std::vector<char> names;
    if (!AttributeNames(path, names)) {
        return false;
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const ssize_t size = ::getxattr(path.constData(), name, nullptr, 0);
        if (size < 0) {
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path.constData(), name, value.data(), value.size());
        if (got < 0 ||
            ::fsetxattr(handle, name, value.data(), static_cast<std::size_t>(got), 0) != 0) {
            return false;
        }
    }
    return true;
#else
    (void)from;
    (void)handle;
    return true;
#endif
}
#endif

// Owner and group first (a change of owner clears set-ID bits), then the attributes (an ACL
// sets the group bits from its mask), then the exact mode. False when the saving user may not
// give the copy one of these.
bool KeepWhatBelongsToTheFile(const SaveTarget& target, int handle) {
#ifndef _WIN32
    const FileFacts copy = FactsOfHandle(handle);
    if (!copy.exists) {
        return false;
    }
    if ((copy.owner != target.facts.owner || copy.group != target.facts.group) &&
        ::fchown(handle, target.facts.owner, target.facts.group) != 0) {
        return false;
    }
    if (!CopyAttributes(target.path, handle)) {
        return false;
    }
    if (::fchmod(handle, static_cast<mode_t>(target.facts.mode)) != 0) {
        return false;
    }
    const FileFacts kept = FactsOfHandle(handle);
    return kept.owner == target.facts.owner && kept.group == target.facts.group &&
           kept.mode == target.facts.mode;
#else
    return CarryWindowsFileAttributes(target.path, handle);
#endif
}

enum class Outcome { Done, Failed, NeedsInPlace };

Outcome WriteThroughRename(const SaveTarget& target, const ContentWriter& write,
                           std::string& reason) {
    QSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = SaveFailureReason(target.path);
        return Outcome::Failed;
    }
    if (target.facts.exists && !KeepWhatBelongsToTheFile(target, file.handle())) {
        file.cancelWriting();
        return Outcome::NeedsInPlace;
    }
    if (!write(file, reason)) {
        file.cancelWriting();
        return Outcome::Failed;
    }
    // commit() syncs the temporary file before it renames it over the target.
    if (!file.commit()) {
        // The rename may be what failed: another program holds the file open.
        const std::string system = SystemFailureReason(target.path, true);
        reason = system.empty() ? kIncomplete : system + " Die bisherige Datei ist unverändert.";
        return Outcome::Failed;
    }
    SyncFolderOf(target.path);
    return Outcome::Done;
}

// Writes all of bytes at the start of file, cuts it there and syncs it.
bool OverwriteWhole(QFile& file, const QByteArray& bytes) {
    return file.seek(0) && file.write(bytes) == bytes.size() && file.flush() &&
           file.resize(bytes.size()) && SyncHandle(file.handle());
}

bool WriteInPlace(const SaveTarget& target, const ContentWriter& write, std::string& reason) {
    // The whole new content first: whatever can fail in producing it fails before the file
    // or its folder are touched.
    QByteArray content;
    {
        QBuffer buffer(&content);
        buffer.open(QIODevice::WriteOnly);
        if (!write(buffer, reason)) {
            return false;
        }
    }
    QFile file(target.path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        reason = SaveFailureReason(target.path);
        return false;
    }
    const QByteArray old = file.readAll();
    if (old.size() != FactsOfHandle(file.handle()).size) {
        reason = "Die bisherige Datei konnte nicht gelesen werden; sie bleibt unverändert.";
        return false;
    }
    const QString name = QFileInfo(target.path).fileName();
    QTemporaryFile backup(QFileInfo(target.path).absolutePath() + "/" + name + "~XXXXXX");
    if (!backup.open() || backup.write(old) != old.size() || !backup.flush() ||
        !SyncHandle(backup.handle())) {
        reason =
            "Die Datei hat mehrere Namen oder gehört einem anderen Benutzer und wird daher "
            "an Ort und Stelle überschrieben; dafür konnte daneben keine Sicherungskopie "
            "angelegt werden (Zugriff verweigert oder Datenträger voll). Die bisherige "
            "Datei ist unverändert.";
        return false;
    }
    SyncFolderOf(backup.fileName());
    if (OverwriteWhole(file, content)) {
        return true;  // the backup goes with the temporary file object
    }
    if (OverwriteWhole(file, old)) {
        reason = kIncomplete;
        return false;
    }
    backup.setAutoRemove(false);
    reason =
        "Die Datei konnte nicht fertig geschrieben werden (Datenträger voll oder nicht "
        "beschreibbar), und die bisherige Fassung ließ sich nicht zurückschreiben. Sie "
        "liegt unverändert in „" +
        QFileInfo(backup.fileName()).fileName().toStdString() + "“.";
    return false;
}

}  // namespace

SaveTarget::~SaveTarget() = default;

bool OpenSaveTarget(const QString& path, SaveTarget& target, std::string& reason) {
    target.name = QFileInfo(path).absoluteFilePath();
    // A name the system would take for a device or change silently is refused before anything
    // is written.
    reason = NameRefusalReason(path);
    if (!reason.empty()) {
        return false;
    }
    // The system's own links to open descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
    // name "pipe:[…]" or "socket:[…]" when read, a file that does not exist; only the look-up
    // through them finds what they stand for.
    if (const FileFacts whole = FactsOfPath(path); whole.exists && !whole.regular) {
        reason = SaveFailureReason(path);
        return false;
    }
    // Followed by hand rather than through the canonical path, so that a link to a file that
    // does not exist yet still leads to where that file will be.
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        int error = 0;
        if (IsLink(current, error)) {
            const QString next = QFile::symLinkTarget(current);
            if (next.isEmpty()) {
                break;
            }
            current = next;
            continue;
        }
        if (error != 0 && error != ENOENT) {
            reason = LookupFailureReason(error, current);
            if (reason.empty()) {
                reason = SaveFailureReason(current);
            }
            return false;
        }
        target.path = current;
        target.facts = FactsOfPath(current);
        if (target.facts.exists && !target.facts.regular) {
            reason = SaveFailureReason(current);
            return false;
        }
        return true;
    }
    reason = LookupFailureReason(ELOOP, current);
    return false;
}

namespace {

bool Replace(const SaveTarget& target, const ContentWriter& write, std::string& reason) {
    if (target.facts.exists && target.facts.links > 1) {
        return WriteInPlace(target, write, reason);
    }
    switch (WriteThroughRename(target, write, reason)) {
        case Outcome::Done:
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::NeedsInPlace:
            break;
    }
    return WriteInPlace(target, write, reason);
}

}  // namespace

bool ReplaceFileContent(SaveTarget& target, const ContentWriter& write, const SaveQuestion& ask,
                        std::string& reason, FileFacts& written) {
    (void)ask;
    if (!Replace(target, write, reason)) {
        return false;
    }
    written = FactsOfPath(target.path);
    return true;
}

QString PlaceOfHandle(int handle, const QString& openedAs) {
    (void)handle;
    // Resolved the way a save resolves the name, so that an unchanged name compares equal.
    SaveTarget target;
    std::string reason;
    return OpenSaveTarget(openedAs, target, reason) ? target.path
                                                    : QFileInfo(openedAs).absoluteFilePath();
}

std::string UserName(std::uint32_t uid) {
    return std::to_string(uid);
}

std::size_t NameLimitOf(const QString& folder) {
    (void)folder;
    return 255;
}

}  // namespace platform
