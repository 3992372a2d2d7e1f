#pragma once

#include <string>

namespace platform {

// The name a file goes by, by the system's rules, in Qt's form ("/" between the parts):
// absolute, and on Windows with each part that exists spelt as the file system spells it (its
// long name, its case) and the dots and blanks that Windows drops at the end of a part
// dropped. The parts that do not exist yet stay as given. On POSIX the absolute path.
std::string CanonicalPath(const std::string& path);

// Whether two names are the same file's by the system's rules: on Windows whatever the case
// and separators, after CanonicalPath; on POSIX byte for byte once both are absolute.
bool SamePath(const std::string& a, const std::string& b);

}  // namespace platform
