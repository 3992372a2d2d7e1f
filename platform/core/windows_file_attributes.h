#pragma once

class QString;

namespace platform {

// Windows only. Gives the freshly written copy (an open C runtime handle) what belongs to the
// file it will replace: the hidden, system and not-indexed attributes (the archive attribute is
// set, the content being new) and, where the file carries access rules of its own rather than
// only those it inherits from its folder, its access control list. False when one of them
// cannot be carried over; the caller then writes the file in place, which keeps them all.
bool CarryWindowsFileAttributes(const QString& from, int handle);

}  // namespace platform
