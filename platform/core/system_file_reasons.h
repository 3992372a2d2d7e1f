#pragma once

#include <string>

class QString;

namespace platform {

// Why the system does not take the name itself, before any file is touched: on Windows its
// reserved device names (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also with an
// extension), the characters it does not allow in names (< > : " | ? * and control
// characters) and a name that ends in a dot or a blank (which Windows would silently drop, so
// the file would get another name). Empty when the name is allowed, and always on POSIX, where
// the file system itself tells.
std::string NameRefusalReason(const QString& path);

// Why the file at path cannot be opened for reading (writing false) or replaced (writing true)
// right now, in the system's own terms where the errno-style reasons have no words for them: on
// Windows a file another program holds open and locked, a drive that does not exist or is not
// ready, a write-protected or full medium, a network path out of reach. Empty when the system
// names nothing of that kind, and always on POSIX.
std::string SystemFailureReason(const QString& path, bool writing);

}  // namespace platform
