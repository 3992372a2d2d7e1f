#pragma once

#include <string>

class QString;

namespace platform {

// Why a name could not be looked up, from the system's error number: a missing file or folder,
// a loop of symbolic links, a name too long, a folder on the way that may not be entered.
// Empty for an error number without a reason of its own.
std::string LookupFailureReason(int error, const QString& path);

// Why a file could not be opened for reading (the German sentence after "… konnte nicht
// geöffnet werden.").
std::string OpenFailureReason(const QString& path);

// Why a file could not be created or replaced at path (the file a link points to).
std::string SaveFailureReason(const QString& path);

}  // namespace platform
