#include "platform/core/large_blocks.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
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

class Releaser {
  public:
    Releaser() = default;
    ~Releaser() {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        if (thread.joinable()) {
            // A forked child has no such thread: it leaves the rest to its end.
            if (owner == ::getpid()) {
                thread.join();
            } else {
                thread.detach();
            }
        }
        gone = true;
    }
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;

    void Release(void* block, std::size_t size) {
        {
            const std::lock_guard lock(mutex);
            if (!stop && (!thread.joinable() || owner == ::getpid())) {
                if (!thread.joinable()) {
                    owner = ::getpid();
                    thread = std::thread([this] { Run(); });
                }
                queue.emplace_back(block, size);
                changed.notify_all();
                return;
            }
        }
        ::munmap(block, size);
    }

    void WaitIdle() {
        std::unique_lock lock(mutex);
        if (owner == ::getpid()) {
            changed.wait(lock, [this] { return queue.empty() && !busy; });
        }
    }

    static inline std::atomic<bool> gone{false};

  private:
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || !queue.empty(); });
            if (queue.empty()) {
                return;
            }
            std::vector<std::pair<void*, std::size_t>> taken;
            taken.swap(queue);
            busy = true;
            lock.unlock();
            for (const auto& [block, size] : taken) {
                ::munmap(block, size);
            }
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<void*, std::size_t>> queue;
    bool busy = false;
    bool stop = false;
    pid_t owner = 0;
    std::thread thread;
};

Releaser& TheReleaser() {
    static Releaser releaser;
    return releaser;
}

}  // namespace

void FreeLargeBlock::operator()(char* block) const {
    if (mapped == 0) {
        std::free(block);
    } else if (mapped >= kReleasedLaterFrom && !Releaser::gone) {
        TheReleaser().Release(block, mapped);
    } else {
        ::munmap(block, mapped);
    }
}

void WaitForReleasedMemory() {
    if (!Releaser::gone) {
        TheReleaser().WaitIdle();
    }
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
