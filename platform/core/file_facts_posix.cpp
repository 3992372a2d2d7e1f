/*
 * Fills FileFacts from the POSIX stat calls. The three look-ups differ in how they name the file:
 * by path, by open descriptor, or by entry in an open folder. A success goes through FromStat, a
 * failure through Failed with the errno of the call.
 */
#include "platform/core/file_facts.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

namespace {

FileFacts FromStat(const struct stat& st) {
    FileFacts facts;
    facts.exists = true;
    facts.regular = S_ISREG(st.st_mode);
    facts.directory = S_ISDIR(st.st_mode);
    facts.link = S_ISLNK(st.st_mode);
    facts.device = static_cast<std::uint64_t>(st.st_dev);
    facts.inode = static_cast<std::uint64_t>(st.st_ino);
    facts.size = static_cast<std::int64_t>(st.st_size);
#if defined(__APPLE__)
    facts.mtimeNs =
        static_cast<std::int64_t>(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
    facts.ctimeNs =
        static_cast<std::int64_t>(st.st_ctimespec.tv_sec) * 1000000000 + st.st_ctimespec.tv_nsec;
#else
    // The seconds are widened before multiplying, so a 32-bit time_t does not overflow: 2 s and 5
    // ns give 2000000005.
    facts.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    facts.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#endif
    // The file type bits are dropped: 0100644 becomes 0644.
    facts.mode = static_cast<std::uint32_t>(st.st_mode) & 07777;
    facts.owner = static_cast<std::uint32_t>(st.st_uid);
    facts.group = static_cast<std::uint32_t>(st.st_gid);
    facts.links = static_cast<std::uint64_t>(st.st_nlink);
    return facts;
}

// exists stays false and the identity zero, so callers check exists before using the rest.
FileFacts Failed(int error) {
    FileFacts facts;
    facts.error = error;
    return facts;
}

}  // namespace

FileFacts FactsOfPath(const QString& path) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0) {
        return Failed(errno);
    }
    return FromStat(st);
}

FileFacts FactsOfHandle(int handle) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) {
        return Failed(errno);
    }
    return FromStat(st);
}

FileFacts FactsOfEntry(int folder, const char* name) {
    struct stat st {};
    // Without AT_SYMLINK_NOFOLLOW the link would be followed and link could not become true.
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return Failed(errno);
    }
    return FromStat(st);
}

}  // namespace platform
