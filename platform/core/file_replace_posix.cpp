#include "platform/core/file_replace.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "platform/core/file_reasons.h"
#include "platform/core/large_blocks.h"
#include "platform/core/save_leftovers.h"

namespace platform {

namespace {

const char* const kIncomplete =
    "Die Datei konnte nicht fertig geschrieben werden (Datenträger voll oder nicht "
    "beschreibbar). Die bisherige Datei ist unverändert.";
const char* const kMoved =
    "Die Datei wurde während des Speicherns ersetzt oder verschoben. Es wurde nichts "
    "geschrieben.";
const char* const kBusy =
    "Die Datei wird gerade von einem anderen Speichervorgang geschrieben (in einem anderen "
    "Fenster oder von zmr). Sie bleibt, wie dieser sie hinterlässt; hier wurde nichts "
    "geschrieben.";
const char* const kCreatedMeanwhile =
    "Die Datei wurde inzwischen von einem anderen Programm angelegt und wird nicht "
    "überschrieben. Es wurde nichts geschrieben.";

// A descriptor closed when it goes out of scope.
class Handle {
  public:
    explicit Handle(int value = -1) : fd(value) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Reset(); }
    int Get() const { return fd; }
    int Release() {
        const int value = fd;
        fd = -1;
        return value;
    }
    void Reset(int value = -1) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = value;
    }

  private:
    int fd;
};

QByteArray Encoded(const QString& text) {
    return QFile::encodeName(text);
}

bool SameFile(const FileFacts& a, const FileFacts& b) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// What the system does for a link in a folder that everyone may write and where only owners
// may delete (as /tmp): it follows the link only for the link's owner or the folder's. A save
// never does through a link what the system would refuse, whether that rule is switched on
// or not.
bool LinkNotToBeFollowed(const FileFacts& folder, const FileFacts& link) {
    return (folder.mode & S_ISVTX) != 0 && (folder.mode & S_IWOTH) != 0 &&
           link.owner != ::geteuid() && link.owner != folder.owner;
}

std::string ForeignLinkReason(const QString& link, std::uint32_t owner) {
    return "„" + link.toStdString() + "“ ist eine symbolische Verknüpfung des Benutzers „" +
           UserName(owner) +
           "“ in einem Ordner, in dem jeder Dateien anlegen darf. Ihr wird nicht gefolgt, so wie "
           "das System es auch nicht tut. Es wurde nichts geschrieben.";
}

// The system's like rule for files there: a file of another user is not opened for writing
// by a create, or the document would land in a file that user may read and change.
std::string ForeignFileReason(const QString& file, std::uint32_t owner) {
    return "„" + file.toStdString() + "“ gehört dem Benutzer „" + UserName(owner) +
           "“ und liegt in einem Ordner, in dem jeder Dateien anlegen darf. Sie wird nicht "
           "überschrieben, so wie das System es auch nicht tut. Es wurde nichts geschrieben.";
}

// The same rule for the folders on the way to a file: true with the reason when one of them
// is reached through such a link.
bool ForeignLinkOnTheWay(const QString& folder, std::string& reason) {
    const QByteArray path = Encoded(folder);
    for (qsizetype end = path.indexOf('/', 1); end != 0; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        const QByteArray last = part.mid(part.lastIndexOf('/') + 1);
        if (!last.isEmpty() && last != "." && last != "..") {
            struct stat link {};
            struct stat parent {};
            const qsizetype cut = part.lastIndexOf('/');
            const QByteArray up = cut <= 0 ? QByteArray("/") : part.left(cut);
            if (::lstat(part.constData(), &link) == 0 && S_ISLNK(link.st_mode) &&
                ::stat(up.constData(), &parent) == 0) {
                FileFacts where;
                where.mode = static_cast<std::uint32_t>(parent.st_mode) & 07777;
                where.owner = static_cast<std::uint32_t>(parent.st_uid);
                FileFacts entry;
                entry.owner = static_cast<std::uint32_t>(link.st_uid);
                if (LinkNotToBeFollowed(where, entry)) {
                    reason = ForeignLinkReason(QFile::decodeName(part), entry.owner);
                    return true;
                }
            }
        }
        if (end < 0) {
            break;
        }
    }
    return false;
}

int OpenFolder(int at, const QByteArray& path) {
    int fd = ::openat(at, path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) {
        // A folder that may be entered but not listed still takes new files.
        fd = ::openat(at, path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
#endif
    return fd;
}

std::string FolderReason(int error, const QString& name) {
    std::string reason = LookupFailureReason(error, name);
    return reason.empty() ? SaveFailureReason(name) : reason;
}

// Opens the file at (folder, base) for the save and checks that it is the one found there.
bool OpenFile(SaveTarget& target, const QByteArray& base, const FileFacts& entry,
              std::string& reason) {
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = ::openat(target.folder, base.constData(), O_RDWR | flags);
    target.writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const int error = errno;
        fd = ::openat(target.folder, base.constData(), O_RDONLY | flags);
        if (fd < 0) {
            fd = ::openat(target.folder, base.constData(), O_WRONLY | flags);
            target.writable = fd >= 0;
        }
        if (fd < 0) {
            errno = error;
        }
    }
    if (fd < 0) {
        reason = errno == ELOOP ? kMoved : SaveFailureReason(target.path);
        return false;
    }
    target.handle = fd;
    const FileFacts opened = FactsOfHandle(fd);
    if (!SameFile(opened, entry) || !opened.regular) {
        reason = kMoved;
        return false;
    }
    if (!target.writable) {
        reason = SaveFailureReason(target.path);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        reason = kBusy;
        return false;
    }
    // The version as it is under the lock: a save that ended between the open and the lock
    // has changed it.
    target.facts = FactsOfHandle(fd);
    return true;
}

bool SyncHandle(int handle) {
    return ::fsync(handle) == 0;
}

void SyncFolder(int folder) {
    ::fsync(folder);  // fails harmlessly on a folder open only as a place (O_PATH)
}

bool WriteAllAt(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool ReadAll(int fd, std::int64_t size, QByteArray& bytes) {
    bytes.resize(static_cast<qsizetype>(size));
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<std::size_t>(size - done),
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    // Nothing behind what fstat said.
    char extra = 0;
    return ::pread(fd, &extra, 1, static_cast<off_t>(size)) == 0;
}

#ifdef __linux__
// The names of the file's extended attributes; false when they cannot be listed (no support
// on the file system counts as none).
bool AttributeNames(int handle, std::vector<char>& names) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::flistxattr(handle, nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP || errno == ENOSYS;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(handle, names.data(), names.size());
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

// Gives the freshly written copy every extended attribute of the file it replaces; false when
// one cannot be carried over.
bool CopyAttributes(int from, int to) {
#ifdef __linux__
    std::vector<char> names;
    if (!AttributeNames(from, names)) {
        return false;
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0) {
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0) != 0) {
            return false;
        }
    }
    return true;
#else
    (void)from;
    (void)to;
    return true;
#endif
}

// Owner and group first (a change of owner clears set-ID bits), then the attributes (an ACL
// sets the group bits from its mask), then the exact mode. False when the saving user may not
// give the copy one of these.
bool KeepWhatBelongsToTheFile(const SaveTarget& target, int handle) {
    const FileFacts copy = FactsOfHandle(handle);
    if (!copy.exists) {
        return false;
    }
    if ((copy.owner != target.facts.owner || copy.group != target.facts.group) &&
        ::fchown(handle, target.facts.owner, target.facts.group) != 0) {
        return false;
    }
    if (!CopyAttributes(target.handle, handle)) {
        return false;
    }
    if (::fchmod(handle, static_cast<mode_t>(target.facts.mode)) != 0) {
        return false;
    }
    const FileFacts kept = FactsOfHandle(handle);
    return kept.owner == target.facts.owner && kept.group == target.facts.group &&
           kept.mode == target.facts.mode;
}

std::size_t NameLimit(int folder) {
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

bool NoRoomOrNoRight(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC ||
           error == EDQUOT;
}

// A file of this program's own beside the target, locked as in use while it is written.
// Where the file system has them it starts without a name (a kill then leaves nothing
// behind), otherwise under a recognisable temporary name.
class OwnFile {
  public:
    OwnFile(const SaveTarget& target, mode_t mode) : folder(target.folder) {
        base = Encoded(QFileInfo(target.path).fileName()).toStdString();
        limit = NameLimit(folder);
#ifdef O_TMPFILE
        handle.Reset(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        if (handle.Get() >= 0) {
            ::flock(handle.Get(), LOCK_EX);
            return;
        }
        if (NoRoomOrNoRight(errno)) {
            return;  // a named file would meet the same refusal
        }
#endif
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = LeftoverName(base, Leftover::Temporary, limit);
            handle.Reset(::openat(folder, name.c_str(),
                                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (handle.Get() >= 0) {
                ::flock(handle.Get(), LOCK_EX);
                return;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        name.clear();
    }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    int Get() const {
        return handle.Get();
    }

    // Removes the file's name, if it has one.
    void Discard() {
        if (!name.empty()) {
            ::unlinkat(folder, name.c_str(), 0);
            name.clear();
        }
    }

    // Gives the file the name wanted (a new name: never over an existing file); false with
    // errno.
    bool NameAs(const std::string& wanted) {
        if (name.empty()) {
            if (!LinkUnnamed(wanted)) {
                return false;
            }
        } else {
            int done = -1;
#ifdef RENAME_NOREPLACE
            done = ::renameat2(folder, name.c_str(), folder, wanted.c_str(), RENAME_NOREPLACE);
            if (done != 0 && errno != EINVAL && errno != ENOSYS) {
                return false;
            }
#endif
            if (done != 0) {
                if (::linkat(folder, name.c_str(), folder, wanted.c_str(), 0) != 0) {
                    return false;
                }
                ::unlinkat(folder, name.c_str(), 0);
            }
        }
        name = wanted;
        return true;
    }

    // Puts the file over the existing entry target by rename; false with errno.
    bool ReplaceEntry(const char* target) {
        if (name.empty() && !NameAs(LeftoverName(base, Leftover::Temporary, limit))) {
            return false;
        }
        if (::renameat(folder, name.c_str(), folder, target) != 0) {
            return false;
        }
        name.clear();  // the name is the target's now
        return true;
    }

    // After the file got a name of its own that it is to keep.
    void Keep() {
        name.clear();
    }

  private:
    bool LinkUnnamed(const std::string& wanted) {
        const std::string self = "/proc/self/fd/" + std::to_string(handle.Get());
        if (::linkat(AT_FDCWD, self.c_str(), folder, wanted.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        // Without /proc; this form needs a privilege most users lack.
        return errno == ENOENT &&
               ::linkat(handle.Get(), "", folder, wanted.c_str(), AT_EMPTY_PATH) == 0;
    }

    int folder;
    std::string base;
    std::size_t limit = 255;
    std::string name;  // empty while the file has none
    Handle handle;
};

// Temporary files of earlier saves of this name whose save is gone (no process holds their
// lock any more).
void RemoveStaleTemporaries(const SaveTarget& target) {
    const int listing = ::openat(target.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    const std::string base = Encoded(QFileInfo(target.path).fileName()).toStdString();
    const std::size_t limit = NameLimit(target.folder);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsLeftoverOf(entry->d_name, base, Leftover::Temporary, limit)) {
            stale.push_back(entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        Handle fd(::openat(target.folder, name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (fd.Get() < 0 || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // Only this program's own: made by the saver, or given the file's owner by a save of
        // it; never another user's file that merely looks like one.
        const FileFacts open = FactsOfHandle(fd.Get());
        const bool ours =
            open.owner == ::geteuid() || (target.facts.exists && open.owner == target.facts.owner);
        if (open.regular && ours && SameFile(open, FactsOfEntry(target.folder, name.c_str()))) {
            ::unlinkat(target.folder, name.c_str(), 0);
        }
    }
    SyncFolder(target.folder);
}

enum class Outcome { Done, Failed, NeedsInPlace, FolderNotWritable };

Outcome WriteThroughRename(SaveTarget& target, const ContentWriter& write, std::string& reason,
                           FileFacts& written) {
    const bool existing = target.facts.exists;
    OwnFile temp(target, existing ? 0600 : 0666);
    if (temp.Get() < 0) {
        if (existing && NoRoomOrNoRight(errno) && errno != ENOSPC && errno != EDQUOT) {
            return Outcome::FolderNotWritable;
        }
        reason = errno == ENOSPC || errno == EDQUOT ? kIncomplete : SaveFailureReason(target.path);
        return Outcome::Failed;
    }
    if (existing && !KeepWhatBelongsToTheFile(target, temp.Get())) {
        temp.Discard();
        return Outcome::NeedsInPlace;
    }
    {
        QFile device;
        if (!device.open(temp.Get(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::DontCloseHandle)) {
            temp.Discard();
            reason = kIncomplete;
            return Outcome::Failed;
        }
        if (!write(device, reason)) {
            temp.Discard();
            return Outcome::Failed;
        }
    }
    if (!SyncHandle(temp.Get())) {
        temp.Discard();
        reason = kIncomplete;
        return Outcome::Failed;
    }
    // The name must still lead to the file the save was checked against.
    const QByteArray base = Encoded(QFileInfo(target.path).fileName());
    const FileFacts now = FactsOfEntry(target.folder, base.constData());
    if (existing ? !SameFile(now, target.facts) : (now.exists || now.error != ENOENT)) {
        temp.Discard();
        reason = existing ? kMoved : kCreatedMeanwhile;
        return Outcome::Failed;
    }
    const bool named =
        existing ? temp.ReplaceEntry(base.constData()) : temp.NameAs(base.toStdString());
    if (!named) {
        const int error = errno;
        temp.Discard();
        reason = error == EEXIST ? kCreatedMeanwhile : kIncomplete;
        return Outcome::Failed;
    }
    if (!existing) {
        temp.Keep();
    }
    SyncFolder(target.folder);
    written = FactsOfHandle(temp.Get());
    return Outcome::Done;
}

// Puts the old content back after a failed in-place write; true when that worked.
bool WriteBack(int fd, const QByteArray& old) {
    return WriteAllAt(fd, old.constData(), static_cast<std::size_t>(old.size()), 0) &&
           ::ftruncate(fd, old.size()) == 0 && SyncHandle(fd);
}

// The new content over the old in an order that never leaves a file that opens as a
// document: first a mark the reader refuses over the first bytes (synced), then the rest of
// the new content and the new length (synced), and only then the new first bytes (synced).
// Until that last write lands, the file opens as "unfinished".
bool WriteGuarded(int fd, const QByteArray& content) {
    const QByteArray mark = UnfinishedSaveMark();
    const auto size = static_cast<std::size_t>(content.size());
    const auto head = std::min(size, static_cast<std::size_t>(mark.size()));
    return WriteAllAt(fd, mark.constData(), static_cast<std::size_t>(mark.size()), 0) &&
           ::fdatasync(fd) == 0 && ::ftruncate(fd, content.size()) == 0 &&
           WriteAllAt(fd, content.constData() + head, size - head, static_cast<off_t>(head)) &&
           SyncHandle(fd) && WriteAllAt(fd, content.constData(), head, 0) && SyncHandle(fd);
}

// Why a save writes in place, for the question when it cannot keep a backup.
enum class InPlaceBecause { SeveralNames, OwnerOrAttributes, FolderNotWritable };

bool WriteInPlace(SaveTarget& target, InPlaceBecause because, const ContentWriter& write,
                  const SaveQuestion& ask, std::string& reason, FileFacts& written) {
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
    // The name must still lead to the file the save was checked against.
    const QByteArray name = Encoded(QFileInfo(target.path).fileName());
    if (!SameFile(FactsOfEntry(target.folder, name.constData()), target.facts)) {
        reason = kMoved;
        return false;
    }
    const int fd = target.handle;
    QByteArray old;
    if (!ReadAll(fd, FactsOfHandle(fd).size, old)) {
        reason = "Die bisherige Datei konnte nicht gelesen werden; sie bleibt unverändert.";
        return false;
    }
    // The copy is written under a temporary name and only then named as a backup, so that a
    // name of a backup always holds a whole copy.
    OwnFile copy(target, 0600);
    std::string backupName;
    bool backedUp = false;
    const auto dropBackup = [&] {
        if (backedUp) {
            ::unlinkat(target.folder, backupName.c_str(), 0);
            SyncFolder(target.folder);
        }
    };
    if (copy.Get() >= 0) {
        // Readable by whoever may read the file, where the copy can have the file's group.
        mode_t mode = target.facts.mode & 0600;
        if (::fchown(copy.Get(), static_cast<uid_t>(-1), target.facts.group) == 0) {
            mode = target.facts.mode & 0660;
        }
        ::fchmod(copy.Get(), mode);
        const std::string base = Encoded(QFileInfo(target.path).fileName()).toStdString();
        backupName = LeftoverName(base, Leftover::Backup, NameLimit(target.folder));
        backedUp =
            WriteAllAt(copy.Get(), old.constData(), static_cast<std::size_t>(old.size()), 0) &&
            SyncHandle(copy.Get()) && copy.NameAs(backupName);
        if (backedUp) {
            copy.Keep();
            SyncFolder(target.folder);
        } else {
            copy.Discard();
        }
    }
    if (!backedUp) {
        const char* why =
            because == InPlaceBecause::SeveralNames
                ? "hat mehrere Namen"
                : (because == InPlaceBecause::FolderNotWritable
                       ? "liegt in einem Ordner, in dem keine Datei angelegt werden darf"
                       : "gehört einem anderen Benutzer");
        const std::string question =
            "Die Datei „" + QFileInfo(target.path).fileName().toStdString() + "“ " + why +
            " und kann nur an Ort und Stelle überschrieben werden; daneben lässt sich keine "
            "Sicherungskopie anlegen (Zugriff verweigert oder Datenträger voll). Wird das "
            "Speichern unterbrochen (Absturz, Stromausfall), ist die Datei danach "
            "unbrauchbar.\nTrotzdem ohne Sicherungskopie speichern?";
        if (!ask || !ask(question)) {
            reason.clear();  // the user was asked and said no: nothing more to say
            return false;
        }
    }
    if (WriteGuarded(fd, content)) {
        dropBackup();
        written = FactsOfHandle(fd);
        return true;
    }
    if (WriteBack(fd, old)) {
        dropBackup();
        reason = kIncomplete;
        return false;
    }
    reason =
        "Die Datei konnte nicht fertig geschrieben werden (Datenträger voll oder nicht "
        "beschreibbar), und die bisherige Fassung ließ sich nicht zurückschreiben.";
    if (backedUp) {
        reason += " Sie liegt unverändert in „" +
                  QFile::decodeName(backupName.c_str()).toStdString() + "“.";
    }
    return false;
}

}  // namespace

SaveTarget::~SaveTarget() {
    if (handle >= 0) {
        ::close(handle);
    }
    if (folder >= 0) {
        ::close(folder);
    }
}

bool OpenSaveTarget(const QString& path, SaveTarget& target, std::string& reason) {
    target.name = QFileInfo(path).absoluteFilePath();
    // The name as the system looks it up: a ".." after a link leaves the link's target, so it
    // is kept, not struck out with the word before it as the tidied name above does.
    QString given = path;
    if (QDir::isRelativePath(path)) {
        const QString here = QDir::currentPath();
        if (here.isEmpty()) {  // the current folder was removed
            reason = LookupFailureReason(ENOTDIR, path);
            return false;
        }
        given = here + "/" + path;
    }
    const qsizetype slash = given.lastIndexOf('/');
    QString folderPath = slash == 0 ? QStringLiteral("/") : given.left(slash);
    QByteArray base = Encoded(given.mid(slash + 1));
    if (base.isEmpty() || base == "." || base == "..") {
        reason = "Der Name bezeichnet einen Ordner, keine Datei.";
        return false;
    }
    if (ForeignLinkOnTheWay(folderPath, reason)) {
        return false;
    }
    // The system's own links to open descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N)
    // name "pipe:[…]" or "socket:[…]" when read, a file that does not exist; only the look-up
    // through them finds what they stand for.
    if (const FileFacts whole = FactsOfPath(path); whole.exists && !whole.regular) {
        reason = SaveFailureReason(path);
        return false;
    }
    Handle folder(OpenFolder(AT_FDCWD, Encoded(folderPath)));
    if (folder.Get() < 0) {
        reason = FolderReason(errno, target.name);
        return false;
    }
    // The name's links, link by link, each under the rule the system follows links by; the
    // system's own open of the name below must then reach the same file.
    FileFacts entry;
    for (int depth = 0;; ++depth) {
        const QString current = folderPath + "/" + QFile::decodeName(base);
        entry = FactsOfEntry(folder.Get(), base.constData());
        if (!entry.exists) {
            if (entry.error != ENOENT) {
                reason = FolderReason(entry.error, current);
                return false;
            }
            break;
        }
        if (!entry.link) {
            break;
        }
        if (depth == 40) {
            reason = LookupFailureReason(ELOOP, current);
            return false;
        }
        if (LinkNotToBeFollowed(FactsOfHandle(folder.Get()), entry)) {
            reason = ForeignLinkReason(current, entry.owner);
            return false;
        }
        std::vector<char> text(static_cast<std::size_t>(entry.size) + 2);
        const ssize_t length =
            ::readlinkat(folder.Get(), base.constData(), text.data(), text.size());
        if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
            reason = kMoved;
            return false;
        }
        const QByteArray link(text.data(), length);
        const qsizetype slash = link.lastIndexOf('/');
        const QByteArray nextFolder =
            slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : link.left(slash));
        base = slash < 0 ? link : link.mid(slash + 1);
        folderPath = link.startsWith('/') ? QFile::decodeName(nextFolder)
                                          : folderPath + "/" + QFile::decodeName(nextFolder);
        if (ForeignLinkOnTheWay(folderPath, reason)) {
            return false;
        }
        const int next = OpenFolder(folder.Get(), nextFolder);
        if (next < 0) {
            reason = FolderReason(errno, folderPath + "/" + QFile::decodeName(base));
            return false;
        }
        folder.Reset(next);
        if (base.isEmpty()) {
            reason = "Der Name bezeichnet einen Ordner, keine Datei.";
            return false;
        }
    }
    target.folder = folder.Release();
    // Where the folder really is (its own links resolved), as an open of the file tells it.
    QString place = PlaceOfHandle(target.folder, folderPath);
    if (!place.endsWith('/')) {
        place += '/';
    }
    target.path = place + QFile::decodeName(base);
    if (entry.exists && !entry.regular) {
        reason = SaveFailureReason(target.path);
        return false;
    }
    if (entry.exists && LinkNotToBeFollowed(FactsOfHandle(target.folder), entry)) {
        reason = ForeignFileReason(target.path, entry.owner);
        return false;
    }
    // The system's own way along the name: where it refuses a link, so does the save.
#ifdef O_PATH
    Handle reached(::open(Encoded(given).constData(), O_PATH | O_CLOEXEC));
#else
    Handle reached(::open(Encoded(given).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
#endif
    if (reached.Get() < 0 && !(errno == ENOENT && !entry.exists)) {
        reason = errno == EACCES ? std::string(
                                       "Zugriff verweigert: Das System folgt einer symbolischen "
                                       "Verknüpfung auf dem Weg nicht oder ein Ordner darf nicht "
                                       "geöffnet werden. Es wurde nichts geschrieben.")
                                 : FolderReason(errno, target.name);
        return false;
    }
    if (entry.exists != (reached.Get() >= 0) ||
        (entry.exists && !SameFile(FactsOfHandle(reached.Get()), entry))) {
        reason = kMoved;
        return false;
    }
    if (!entry.exists) {
        target.facts = entry;
        return true;
    }
    return OpenFile(target, base, entry, reason);
}

bool ReplaceFileContent(SaveTarget& target, const ContentWriter& write, const SaveQuestion& ask,
                        std::string& reason, FileFacts& written) {
    RemoveStaleTemporaries(target);
    if (target.facts.exists && target.facts.links > 1) {
        return WriteInPlace(target, InPlaceBecause::SeveralNames, write, ask, reason, written);
    }
    switch (WriteThroughRename(target, write, reason, written)) {
        case Outcome::Done:
            if (target.facts.exists) {
                // The handle is on the replaced file, which has no name now: the system frees
                // its content when the last handle closes, which the save need not wait for.
                GiveBackReplacedFile(target.handle);
                target.handle = -1;
            }
            return true;
        case Outcome::Failed:
            return false;
        case Outcome::NeedsInPlace:
            return WriteInPlace(target, InPlaceBecause::OwnerOrAttributes, write, ask, reason,
                                written);
        case Outcome::FolderNotWritable:
            break;
    }
    return WriteInPlace(target, InPlaceBecause::FolderNotWritable, write, ask, reason, written);
}

QString PlaceOfHandle(int handle, const QString& openedAs) {
#ifdef __linux__
    char text[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(handle);
    const ssize_t length = ::readlink(link.c_str(), text, sizeof text);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof text && text[0] == '/') {
        return QFile::decodeName(QByteArray(text, length));
    }
#else
    (void)handle;
#endif
    const QString canonical = QFileInfo(openedAs).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(openedAs).absoluteFilePath() : canonical;
}

std::string UserName(std::uint32_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

std::size_t NameLimitOf(const QString& folder) {
    const long limit = ::pathconf(Encoded(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

}  // namespace platform
