// Preloaded into zmr: changes the file named in ZELMORA_CHANGE_BEFORE_LOCK (one byte appended,
// as another writer would) right before the first exclusive lock taken on it, the moment a
// save has opened the file and not yet locked it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int flock(int fd, int operation) {
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    static bool changed = false;
    const char* target = std::getenv("ZELMORA_CHANGE_BEFORE_LOCK");
    struct stat locked {};
    struct stat named {};
    if (!changed && target != nullptr && (operation & LOCK_EX) != 0 && ::fstat(fd, &locked) == 0 &&
        ::stat(target, &named) == 0 && locked.st_dev == named.st_dev &&
        locked.st_ino == named.st_ino) {
        changed = true;
        const int writer = ::open(target, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (writer >= 0) {
            (void)!::write(writer, "x", 1);
            ::close(writer);
        }
    }
    return real(fd, operation);
}
