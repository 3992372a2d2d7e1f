#pragma once

#include <QString>

#include <functional>
#include <string>

#include "platform/core/file_facts.h"

class QIODevice;

namespace platform {

// Where a save writes: the file at the end of the path's symbolic links, and what the file
// system told about it just before.
struct SaveTarget {
    QString path;
    FileFacts facts;  // facts.exists is false for a new file
};

// Follows the symbolic links of path. False with a German reason when the save must not go
// there: a name the system cannot look up (a loop of links, a name too long, a folder that may
// not be entered) or anything but a regular file (folder, pipe, device, socket).
bool ResolveSaveTarget(const QString& path, SaveTarget& target, std::string& reason);

// Produces the new content on a device; false with a German reason.
using ContentWriter = std::function<bool(QIODevice& device, std::string& reason)>;

// Replaces the target's content with what write produces and keeps what belongs to the file:
// owner and group, the exact mode, extended attributes (ACLs, security labels) and its other
// names (hard links).
// - A new file, or one whose owner, group, mode and attributes a fresh copy can carry, is
//   written to a temporary file beside it that replaces it by rename once complete and synced.
// - A file with several names, or one the saving user could not give its owner, group or
//   attributes back, is written in place: after a synced backup copy beside it, with every
//   write checked and the result synced; on failure the old content is written back. The
//   backup is removed once the new content is safe (kept, and named, only if even writing
//   back failed).
// False with a German reason; the old content is then intact.
bool ReplaceFileContent(const SaveTarget& target, const ContentWriter& write, std::string& reason);

}  // namespace platform
