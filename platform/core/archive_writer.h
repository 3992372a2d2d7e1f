#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

class QIODevice;

namespace platform {

// Writes buffers to a device on a thread of its own, one at a time, so that a storing archive
// fills its next buffer while the system copies the last one: on a fast disk a save then takes
// little more than the write itself. The device is touched only by this thread from Start
// until Wait returns.
class BackgroundWriter {
  public:
    explicit BackgroundWriter(QIODevice& device);
    // Waits for the write under way.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands the bytes over; they stay untouched until Wait returns. One write at a time.
    void Start(const char* data, std::size_t size);
    // Waits for the write under way, if any; false when it wrote fewer bytes than given.
    bool Wait();

  private:
    void Run();

    QIODevice& device;
    std::mutex mutex;
    std::condition_variable changed;
    const char* data = nullptr;
    std::size_t size = 0;
    bool busy = false;
    bool failed = false;
    bool stop = false;
    std::thread thread;
};

}  // namespace platform
