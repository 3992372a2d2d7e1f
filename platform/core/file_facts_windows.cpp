#include "platform/core/file_facts.h"

#include <QDir>
#include <QString>

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <string>

namespace platform {

namespace {

// 100-nanosecond ticks since 1601 to nanoseconds since 1970.
std::int64_t Nanoseconds(const FILETIME& time) {
    const auto ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) |
                       static_cast<std::int64_t>(time.dwLowDateTime);
    return (ticks - 116444736000000000LL) * 100;
}

// The errno values the reasons are worded for.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
#ifdef ELOOP
        case ERROR_CANT_RESOLVE_FILENAME:
            return ELOOP;
#endif
        default:
            return EIO;
    }
}

FileFacts Failed(int error) {
    FileFacts facts;
    facts.error = error;
    return facts;
}

std::uint32_t ModeOf(DWORD attributes) {
    const std::uint32_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? (mode | 0111) : mode;
}

// The file's identity is the volume's serial number with the file index, what stat's device
// and inode are on POSIX; the C library's stat leaves the index at 0.
FileFacts FromHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        // Consoles, pipes and devices have no such record: they are there, but not files.
        const DWORD type = GetFileType(handle);
        if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
            return Failed(ErrnoOf(GetLastError()));
        }
        FileFacts facts;
        facts.exists = true;
        return facts;
    }
    FileFacts facts;
    facts.exists = true;
    facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.regular = !facts.directory && GetFileType(handle) == FILE_TYPE_DISK;
    facts.device = info.dwVolumeSerialNumber;
    facts.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                           info.nFileSizeLow);
    facts.mtimeNs = Nanoseconds(info.ftLastWriteTime);
    facts.mode = ModeOf(info.dwFileAttributes);
    facts.links = info.nNumberOfLinks;
    return facts;
}

}  // namespace

FileFacts FactsOfPath(const QString& path) {
    if (path.isEmpty()) {
        return Failed(ENOENT);
    }
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // No access asked for and every kind of sharing allowed: only the file's record is read,
    // even of a file another program holds open. Backup semantics open folders too; links
    // are followed.
    HANDLE handle =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A file that cannot be opened at all (in use by the system): its attributes still say
        // what it is, without an identity.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (error == ERROR_SHARING_VIOLATION &&
            GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
            FileFacts facts;
            facts.exists = true;
            facts.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            facts.regular = !facts.directory;
            facts.size = static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
            facts.mtimeNs = Nanoseconds(data.ftLastWriteTime);
            facts.mode = ModeOf(data.dwFileAttributes);
            facts.links = 1;
            return facts;
        }
        return Failed(ErrnoOf(error));
    }
    const FileFacts facts = FromHandle(handle);
    CloseHandle(handle);
    return facts;
}

FileFacts FactsOfHandle(int handle) {
    const auto native = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    if (native == INVALID_HANDLE_VALUE) {
        return Failed(EBADF);
    }
    return FromHandle(native);
}

}  // namespace platform
