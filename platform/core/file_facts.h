#pragma once

#include <cstdint>

class QString;

namespace platform {

// What the file system tells about a file, as far as a save needs it: whether it is there and
// what kind it is, which file it is (device, inode), the version of its content (size and
// modification and change time to the nanosecond), and what belongs to it (mode, owner, group,
// links). The change time cannot be set by a user, so a rewrite that puts the modification time
// back still shows in it; where the system has none it stays 0.
struct FileFacts {
    bool exists = false;
    int error = 0;  // errno of a failed look-up (ENOENT when the name is free)
    bool regular = false;
    bool directory = false;
    bool link = false;  // only from FactsOfEntry
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    std::uint32_t mode = 0;  // permission bits with set-ID and sticky bits
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 0;
};

// Follows symbolic links.
FileFacts FactsOfPath(const QString& path);
// Of an open file descriptor.
FileFacts FactsOfHandle(int handle);
#ifndef _WIN32
// Of the entry name in the open folder, a symbolic link there as the link itself.
FileFacts FactsOfEntry(int folder, const char* name);
#endif

// The same file (device, inode) with the same size, modification and change time.
bool SameVersion(const FileFacts& a, const FileFacts& b);

}  // namespace platform
