#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/file_facts.h"

class QIODevice;

namespace platform {

// Where a save writes, as an open of the name reached it: the kernel follows the name's
// symbolic links (and refuses what it refuses), and the save then works on that file and its
// folder by descriptor, so that a name swapped after the check cannot redirect the write.
class SaveTarget {
  public:
    SaveTarget() = default;
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;
    ~SaveTarget();

    QString name;           // the name given, absolute
    QString path;           // where the file is or will be: the end of the name's links
    FileFacts facts;        // of the file reached; facts.exists is false for a new file
    int handle = -1;        // that file, open and locked against other saves (POSIX)
    int folder = -1;        // the folder it lies in (POSIX)
    bool writable = false;  // handle is open for writing
};

// Opens what path leads to for a save. False with a German reason when the save must not go
// there: a name the system cannot look up (a loop of links, a name too long, a folder that may
// not be entered), a link the system would not follow for this user (another user's link in a
// folder where everyone may create files and only owners delete them), anything but a regular
// file (folder, pipe, device, socket), or a file another save of this program is writing.
bool OpenSaveTarget(const QString& path, SaveTarget& target, std::string& reason);

// Produces the new content on a device; false with a German reason.
using ContentWriter = std::function<bool(QIODevice& device, std::string& reason)>;
// Asks the user a yes/no question before a save goes on without a safety net; true for yes.
using SaveQuestion = std::function<bool(const std::string& question)>;

// Replaces the target's content with what write produces and keeps what belongs to the file:
// owner and group, the exact mode, extended attributes (ACLs, security labels) and its other
// names (hard links).
// - A new file, or one whose owner, group, mode and attributes a fresh copy can carry, is
//   written to a temporary file beside it that replaces it by rename once complete and synced,
//   unless the file at the name changed in the meantime.
// - A file with several names, one the saving user could not give its owner, group or
//   attributes back, or one in a folder where no new file may be made, is written in place:
//   after a synced backup copy beside it (or, where none can be made, after ask said yes), and
//   in an order that never leaves a file that opens as a document half old, half new. The
//   backup is removed once the new content is safe.
// Stale temporary files of earlier saves of this name are removed. False with a German reason;
// the old content is then intact. written holds the facts of the file written.
bool ReplaceFileContent(SaveTarget& target, const ContentWriter& write, const SaveQuestion& ask,
                        std::string& reason, FileFacts& written);

// Where the file open as handle lies (opened under the name openedAs), for telling whether a
// name still leads to the same place.
QString PlaceOfHandle(int handle, const QString& openedAs);

// The login name of a user, or the number where it has none.
std::string UserName(std::uint32_t uid);

// The longest file name the folder takes.
std::size_t NameLimitOf(const QString& folder);

}  // namespace platform
