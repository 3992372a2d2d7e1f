/*
 * One mutex and one condition variable carry a single buffer from the caller to a writer thread
 * and its result back. Start sets busy, Run writes the bytes and clears busy, and Wait then
 * collects the outcome.
 */
#include "platform/core/archive_writer.h"

#include <QIODevice>

namespace platform {

BackgroundWriter::BackgroundWriter(QIODevice& device) : device(device) {
    thread = std::thread([this] { Run(); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        stop = true;
    }
    changed.notify_all();
    thread.join();
}

void BackgroundWriter::Start(const char* bytes, std::size_t count) {
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        data = bytes;
        size = count;
        busy = true;
        failed = false;
    }
    changed.notify_all();
}

bool BackgroundWriter::Wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !busy; });
    const bool ok = !failed;
    // Reading the result clears it, so a failure is told once; a second Wait without a new Start
    // returns true.
    failed = false;
    return ok;
}

void BackgroundWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return busy || stop; });
        if (!busy) {
            return;
        }
        const char* const bytes = data;
        const auto count = static_cast<qint64>(size);
        // Unlocked for the slow write, so a caller can get as far as its own wait; busy keeps data
        // and size unchanged meanwhile.
        lock.unlock();
        // A short count without an error flag is what a full disk looks like: a failure too.
        const bool ok = device.write(bytes, count) == count;
        lock.lock();
        failed = !ok;
        busy = false;
        changed.notify_all();
    }
}

}  // namespace platform
