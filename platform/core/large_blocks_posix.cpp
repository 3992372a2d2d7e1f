#include "platform/core/large_blocks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// From this size on a block is a mapping of its own: the system hands out its pages zeroed
// as they are first written, and takes all of them back when it is freed. Smaller blocks come
// from the heap.
constexpr std::size_t kMappedFrom = 64 * 1024;

// From this size on a freed block is given back on a thread of its own: unmapping the small
// pages of ten million orders (some 190 000 of them) takes the kernel a tenth of a second or
// two, which New and closing the window need not wait for.
constexpr std::size_t kReleasedLaterFrom = 1024 * 1024;

// One thread, started by the first large block freed, that unmaps what it is handed (and
// closes the descriptors of replaced files it is handed). It is never destroyed (a block may be
// freed by another static's destructor at exit, and the process's end takes the thread with it). A
// forked child has no such thread: there the mutex may have been held at the fork, so a child never
// touches it and unmaps at once.
class Releaser {
  public:
    Releaser() = default;
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    // A block to unmap, or with fd >= 0 a descriptor to close.
    struct Job {
        void* block;
        std::size_t size;
        int fd;
    };

    void Release(void* block, std::size_t size) {
        if (!Queue({block, size, -1})) {
            ::munmap(block, size);
        }
    }

    void Close(int fd) {
        if (!Queue({nullptr, 0, fd})) {
            ::close(fd);
        }
    }

    void WaitIdle() {
        if (owner.load(std::memory_order_acquire) != ::getpid()) {
            return;
        }
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return queue.empty() && inFlight.empty(); });
    }

  private:
    // False in a forked child, which does the job itself.
    bool Queue(const Job& job) {
        const pid_t self = ::getpid();
        const pid_t started = owner.load(std::memory_order_acquire);
        if (started == 0 || started == self) {
            const std::lock_guard lock(mutex);
            if (owner.load(std::memory_order_relaxed) == 0) {
                thread = std::thread([this] { Run(); });
                owner.store(self, std::memory_order_release);
            }
            if (owner.load(std::memory_order_relaxed) == self) {
                queue.push_back(job);
                changed.notify_all();
                return true;
            }
        }
        return false;
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !queue.empty(); });
            // A member, not a local: what is being unmapped stays reachable from here, so a
            // child forked meanwhile does not see it as lost memory.
            inFlight.swap(queue);
            lock.unlock();
            for (const Job& job : inFlight) {
                if (job.fd >= 0) {
                    ::close(job.fd);
                } else {
                    UnmapInPieces(static_cast<char*>(job.block), job.size);
                }
            }
            lock.lock();
            inFlight.clear();
            changed.notify_all();
        }
    }

    // The system holds the process's map of its memory for itself while it unmaps, and every
    // other thread that touches fresh memory or frees a mapping of its own waits meanwhile: a
    // block of 64 MB at once kept the window's close (its own freeing) waiting for tens of
    // milliseconds. A piece at a time, the others get in between.
    static void UnmapInPieces(char* block, std::size_t size) {
        constexpr std::size_t kPiece = 2 * 1024 * 1024;
        for (std::size_t done = 0; done < size; done += kPiece) {
            ::munmap(block + done, std::min(kPiece, size - done));
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Job> queue;
    std::vector<Job> inFlight;
    std::atomic<pid_t> owner{0};
    std::thread thread;
};

std::atomic<bool> releaseLater{false};

Releaser& TheReleaser() {
    // Built in place and never destroyed, for the reasons above.
    alignas(Releaser) static unsigned char storage[sizeof(Releaser)];
    static Releaser* const releaser = ::new (static_cast<void*>(storage)) Releaser();
    return *releaser;
}

}  // namespace

void FreeLargeBlock::operator()(char* block) const {
    if (mapped == 0) {
        std::free(block);
    } else if (mapped >= kReleasedLaterFrom && releaseLater.load(std::memory_order_relaxed)) {
        TheReleaser().Release(block, mapped);
    } else {
        ::munmap(block, mapped);
    }
}

void GiveBackLargeBlocksLater() {
    releaseLater.store(true, std::memory_order_relaxed);
}

void GiveBackReplacedFile(int fd) {
    if (releaseLater.load(std::memory_order_relaxed)) {
        TheReleaser().Close(fd);
    } else {
        ::close(fd);
    }
}

void WaitForReleasedMemory() {
    TheReleaser().WaitIdle();
}

LargeBlock AllocateLargeBlock(std::size_t size) {
    if (size < kMappedFrom) {
        void* block = std::calloc(size == 0 ? 1 : size, 1);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return LargeBlock(static_cast<char*>(block));
    }
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        throw std::bad_alloc();
    }
#if defined(MADV_NOHUGEPAGE)
    // Small pages only, measured: a large page makes one order in a page of slots cost 2 MB,
    // and with ten million orders on a busy machine the kernel's search for free large pages
    // made the open two to three times slower than with small pages; at a million they gained
    // nothing against the noise. Said here so that a system that hands out large pages on its
    // own does not either.
    ::madvise(block, size, MADV_NOHUGEPAGE);
#endif
    return LargeBlock(static_cast<char*>(block), FreeLargeBlock{size});
}

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    // Freed blocks below the mapping threshold stay with the heap otherwise, and a dropped
    // document would keep its whole size resident.
    malloc_trim(0);
#endif
}

}  // namespace platform
