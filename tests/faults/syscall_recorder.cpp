// Preloaded into a program under test (LD_PRELOAD): records every call that changes files
// (create, write, truncate, sync, rename, link, unlink) as one line of a log, so that a test
// can rebuild the state of the file system after any prefix of them. Files are named by
// device and inode, names by absolute path. Nothing is recorded unless ZELMORA_RECORD_LOG
// names the log file. With ZELMORA_NO_UNNAMED_FILES set, unnamed files (O_TMPFILE) are refused
// as on a file system without them (FUSE, for one).
//
//   C <dev> <ino> <path>       a file made under path ("-" for one without a name)
//   W <dev> <ino> <offset> <hex bytes>
//   T <dev> <ino> <length>
//   S <dev> <ino>              fsync or fdatasync of a file or folder
//   R <from> <to>              rename
//   L <dev> <ino> <to>         a new name for a file
//   U <path>                   unlink
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace {

// Stands in for the C library's file calls: each exported wrapper finds the real function through
// Real, lets it work, then logs the outcome if it succeeded. The open variants and creat meet in
// OpenAt; most others share a helper such as Written or Renamed. Some facts must be taken before
// the real call: whether a file existed, and where a write will land. LogHandle is the shared
// state and the switch for recording. The log itself is opened and written by raw system calls,
// which bypass the wrappers. Apart from a refused O_TMPFILE, the caller gets the real result
// unchanged.
int LogHandle() {
    // -2 means the environment has not been read yet, -1 that recording is off. A failed open also
    // gives -1, so it is not tried again.
    static int handle = -2;
    if (handle == -2) {
        const char* path = getenv("ZELMORA_RECORD_LOG");
        // O_APPEND without O_TRUNC lets several processes add to one log, and O_CLOEXEC keeps the
        // descriptor from passing to a program started by exec.
        handle = path == nullptr
                     ? -1
                     : static_cast<int>(syscall(SYS_openat, AT_FDCWD, path,
                                                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    }
    return handle;
}

void Log(const std::string& line) {
    const int handle = LogHandle();
    if (handle < 0) {
        return;
    }
    // The newline is joined on first so that a line goes out in one write; with two, another
    // thread or process could put its line in between.
    const std::string text = line + "\n";
    // A call to write() here would land in the wrapper below, which would log the write to the
    // log, and so on without end.
    syscall(SYS_write, handle, text.data(), text.size());
}

// RTLD_NEXT starts the search after this library; a plain lookup could find the wrapper of the
// same name, which would then call itself. F has to match the real signature, as the cast checks
// nothing.
template <class F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string FdPath(int fd) {
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // failure gives an empty string.
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Joins text only: ".." stays and links are not resolved. With the working folder /a/b, "../x"
// becomes "/a/b/../x", while "/x" is returned as it stands.
std::string Absolute(int dirfd, const char* path) {
    if (path == nullptr) {
        return std::string();
    }
    if (path[0] == '/') {
        return path;
    }
    std::string folder;
    if (dirfd == AT_FDCWD) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer) != nullptr) {
            folder = buffer;
        }
    } else {
        folder = FdPath(dirfd);
    }
    return folder + "/" + path;
}

// False means there is nothing to log: recording is off, fstat failed, or fd is something like a
// pipe, socket or terminal. The log is checked first, which spares the fstat when recording is
// off.
bool Key(int fd, std::string& key) {
    struct stat st {};
    if (LogHandle() < 0 || fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        return false;
    }
    key = std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
    return true;
}

std::string Hex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    // Unsigned bytes keep the shift from giving a negative index for values above 127: 0xe4 splits
    // into 14 and 4 and gives "e4".
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

// n is what the real call returned, so a short write logs just the bytes that were taken. Testing
// n first also leaves errno alone after a failed write, because the fstat in Key is not reached.
void Written(int fd, off_t offset, const void* data, ssize_t n) {
    std::string key;
    if (n > 0 && Key(fd, key)) {
        Log("W " + key + " " + std::to_string(offset) + " " +
            Hex(data, static_cast<std::size_t>(n)));
    }
}

// What an open did to the file system: a new file, or an existing one cut to nothing.
void Opened(int fd, int dirfd, const char* path, int flags, bool existed) {
    std::string key;
    if (fd < 0 || !Key(fd, key)) {
        return;
    }
#ifdef O_TMPFILE
    // On Linux O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared; a non-zero
    // test would match a plain folder open. The path is left out because it names only the folder.
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        Log("C " + key + " -");
        return;
    }
#endif
    // A new file gets C alone even with O_TRUNC, since it is empty already.
    if ((flags & O_CREAT) != 0 && !existed) {
        Log("C " + key + " " + Absolute(dirfd, path));
    } else if ((flags & O_TRUNC) != 0 && (flags & O_ACCMODE) != O_RDONLY) {
        Log("T " + key + " 0");
    }
}

// Follows symbolic links, as open does by default. A link whose target is missing counts as not
// existing, so an open that creates the target is logged as C under the link's path.
bool Exists(int dirfd, const char* path) {
    struct stat st {};
    return path != nullptr && fstatat(dirfd, path, &st, 0) == 0;
}

int OpenAt(const char* real, int dirfd, const char* path, int flags, mode_t mode) {
    using Fn = int (*)(int, const char*, int, ...);
    static Fn fn = Real<Fn>("openat");
    (void)real;
#ifdef O_TMPFILE
    // This refusal does not depend on the log: it applies with recording off too.
    if ((flags & O_TMPFILE) == O_TMPFILE && getenv("ZELMORA_NO_UNNAMED_FILES") != nullptr) {
        errno = EOPNOTSUPP;
        return -1;
    }
#endif
    bool watch = LogHandle() >= 0 && (flags & (O_CREAT | O_TRUNC)) != 0;
#ifdef O_TMPFILE
    watch = watch || (LogHandle() >= 0 && (flags & O_TMPFILE) == O_TMPFILE);
#endif
    // Has to be asked before the real open; afterwards a file made by O_CREAT would look as if it
    // had been there.
    const bool existed = watch && Exists(dirfd, path);
    const int fd = fn(dirfd, path, flags, mode);
    if (watch) {
        Opened(fd, dirfd, path, flags, existed);
    }
    return fd;
}

// The mode may be read only if flags say that the caller passed one; va_arg on a missing argument
// is undefined. Afterwards the caller may only hand args to va_end.
mode_t ModeOf(int flags, va_list args) {
    bool takes = (flags & O_CREAT) != 0;
#ifdef O_TMPFILE
    takes = takes || (flags & O_TMPFILE) == O_TMPFILE;
#endif
    return takes ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt("openat64", dirfd, path, flags, mode);
}

// In fortified builds glibc's headers can turn a two-argument open into this call, and likewise
// for the three variants below. Without these wrappers such opens would pass by the recorder.
int __open_2(const char* path, int flags) {
    return OpenAt("open", AT_FDCWD, path, flags, 0);
}

int __open64_2(const char* path, int flags) {
    return OpenAt("open", AT_FDCWD, path, flags, 0);
}

int __openat_2(int dirfd, const char* path, int flags) {
    return OpenAt("openat", dirfd, path, flags, 0);
}

int __openat64_2(int dirfd, const char* path, int flags) {
    return OpenAt("openat", dirfd, path, flags, 0);
}

int creat(const char* path, mode_t mode) {
    return OpenAt("open", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode) {
    return OpenAt("open", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    static auto fn = Real<ssize_t (*)(int, const void*, size_t)>("write");
    // Stays -1 if Key refuses fd, and then nothing is logged.
    off_t offset = -1;
    std::string key;
    if (Key(fd, key)) {
        // Read before the write moves the position. In append mode the bytes go to the end
        // wherever the position is: with 10 bytes in the file and the position at 0, new bytes are
        // logged at offset 10.
        offset =
            (fcntl(fd, F_GETFL) & O_APPEND) != 0 ? lseek(fd, 0, SEEK_END) : lseek(fd, 0, SEEK_CUR);
    }
    const ssize_t n = fn(fd, data, size);
    if (offset >= 0) {
        Written(fd, offset, data, n);
    }
    return n;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static auto fn = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const ssize_t n = fn(fd, data, size, offset);
    Written(fd, offset, data, n);
    return n;
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    static auto fn = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    const ssize_t n = fn(fd, data, size, offset);
    Written(fd, offset, data, n);
    return n;
}

// The callers make the real call while building the arguments, so it has finished by now. Testing
// result first keeps errno as a failed call left it.
static int Truncated(int fd, off_t length, int result) {
    std::string key;
    if (result == 0 && Key(fd, key)) {
        Log("T " + key + " " + std::to_string(length));
    }
    return result;
}

int ftruncate(int fd, off_t length) {
    static auto fn = Real<int (*)(int, off_t)>("ftruncate");
    return Truncated(fd, length, fn(fd, length));
}

int ftruncate64(int fd, off_t length) {
    static auto fn = Real<int (*)(int, off_t)>("ftruncate64");
    return Truncated(fd, length, fn(fd, length));
}

// A failed sync leaves no S line, so a test does not take the data as having reached the disk.
static int Synced(int fd, int result) {
    std::string key;
    if (result == 0 && Key(fd, key)) {
        Log("S " + key);
    }
    return result;
}

int fsync(int fd) {
    static auto fn = Real<int (*)(int)>("fsync");
    return Synced(fd, fn(fd));
}

int fdatasync(int fd) {
    static auto fn = Real<int (*)(int)>("fdatasync");
    return Synced(fd, fn(fd));
}

static int Renamed(int fromDir, const char* from, int toDir, const char* to, int result) {
    if (result == 0 && LogHandle() >= 0) {
        Log("R " + Absolute(fromDir, from) + " " + Absolute(toDir, to));
    }
    return result;
}

int rename(const char* from, const char* to) {
    static auto fn = Real<int (*)(const char*, const char*)>("rename");
    return Renamed(AT_FDCWD, from, AT_FDCWD, to, fn(from, to));
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static auto fn = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return Renamed(fromDir, from, toDir, to, fn(fromDir, from, toDir, to));
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static auto fn = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return Renamed(fromDir, from, toDir, to, fn(fromDir, from, toDir, to, flags));
}

// Runs after the link was made and looks the file up by its old name, which still exists. Device
// and inode then match those of the file's earlier lines, even if it was created without a name.
static int Linked(int fromDir, const char* from, int toDir, const char* to, int flags, int result) {
    if (result != 0 || LogHandle() < 0) {
        return result;
    }
    struct stat st {};
    // With AT_EMPTY_PATH and an empty name, fromDir is itself the file to be linked, so it is
    // asked directly.
    const bool empty = (flags & AT_EMPTY_PATH) != 0 && from != nullptr && from[0] == '\0';
    // The lookup treats a symbolic link as linkat did: without AT_SYMLINK_FOLLOW the link itself
    // got the new name, so its own inode is logged.
    const int got = empty ? fstat(fromDir, &st)
                          : fstatat(fromDir, from, &st,
                                    (flags & AT_SYMLINK_FOLLOW) != 0 ? 0 : AT_SYMLINK_NOFOLLOW);
    if (got == 0) {
        Log("L " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
            Absolute(toDir, to));
    }
    return result;
}

int link(const char* from, const char* to) {
    static auto fn = Real<int (*)(const char*, const char*)>("link");
    return Linked(AT_FDCWD, from, AT_FDCWD, to, 0, fn(from, to));
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static auto fn = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return Linked(fromDir, from, toDir, to, flags, fn(fromDir, from, toDir, to, flags));
}

int unlink(const char* path) {
    static auto fn = Real<int (*)(const char*)>("unlink");
    const int result = fn(path);
    if (result == 0 && LogHandle() >= 0) {
        Log("U " + Absolute(AT_FDCWD, path));
    }
    return result;
}

int unlinkat(int dirfd, const char* path, int flags) {
    static auto fn = Real<int (*)(int, const char*, int)>("unlinkat");
    // Built before the real call, so that errno after a failure is still the one unlinkat set.
    const std::string name = Absolute(dirfd, path);
    const int result = fn(dirfd, path, flags);
    if (result == 0 && LogHandle() >= 0) {
        Log("U " + name);
    }
    return result;
}

}  // extern "C"
