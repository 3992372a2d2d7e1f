/*
 * Reads the start of a file on a background thread and hands the bytes over once.
 * StartFilePrefetch puts a Prefetch in the single global slot; TakeFilePrefetch moves it out,
 * stops and joins its thread, and returns the bytes only if the facts before the read, after it
 * and of the opened file agree.
 */
#include "platform/core/file_prefetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/file_facts.h"

namespace platform {

namespace {

class Prefetch {
  public:
    explicit Prefetch(const std::string& path) : thread([this, path] { Run(path); }) {}
    ~Prefetch() { Finish(); }
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;

    QByteArray Take(const FileFacts& opened) {
        // The join comes first: the thread writes before, after and bytes without a lock.
        Finish();
        // Still the same file, and unchanged while it was read.
        if (!before.regular || !SameVersion(before, after) || !SameVersion(before, opened)) {
            return {};
        }
        return std::move(bytes);
    }

  private:
    void Finish() {
        stop = true;
        if (thread.joinable()) {
            thread.join();
        }
    }

    void Run(const std::string& path) {
        // Never waits: a named pipe or a device is opened without blocking and then left alone.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return;
        }
        before = FactsOfHandle(fd);
        if (before.regular && before.size > 0) {
            constexpr qsizetype kPiece = 1024 * 1024;
            const qsizetype wanted = std::min<qsizetype>(before.size, kPrefetchLimit);
            bytes.resize(wanted);
            qsizetype done = 0;
            // stop is checked between pieces, so Finish waits for the piece in progress, not the
            // whole file; what was read until then is kept.
            while (done < wanted && !stop) {
                const ssize_t n = ::read(fd, bytes.data() + done,
                                         static_cast<std::size_t>(std::min(kPiece, wanted - done)));
                if (n <= 0) {
                    break;
                }
                done += n;
            }
            bytes.resize(done);
            after = FactsOfHandle(fd);
        }
        ::close(fd);
    }

    std::atomic<bool> stop{false};
    FileFacts before;
    FileFacts after;
    QByteArray bytes;
    // Declared last: members are built in this order, and Run uses the others as soon as it
    // starts.
    std::thread thread;
};

std::mutex prefetchMutex;
std::unique_ptr<Prefetch> prefetch;

}  // namespace

void StartFilePrefetch(const std::string& path) {
    std::unique_ptr<Prefetch> started = path.empty() ? nullptr : std::make_unique<Prefetch>(path);
    const std::lock_guard lock(prefetchMutex);
    // One that was never taken (its file did not open) is ended.
    prefetch = std::move(started);
}

QByteArray TakeFilePrefetch(const FileFacts& opened) {
    // Moved out under the lock but joined outside it, so waiting for the read does not hold the
    // mutex.
    std::unique_ptr<Prefetch> taken;
    {
        const std::lock_guard lock(prefetchMutex);
        taken = std::move(prefetch);
    }
    return taken ? taken->Take(opened) : QByteArray();
}

}  // namespace platform
