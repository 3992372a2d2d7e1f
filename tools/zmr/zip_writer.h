#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A zip archive written front to back into a sink (a file being replaced, standard output),
// its parts deflated as they are written: sizes and checksums follow each part in a data
// descriptor, so nothing is sought back. A large part is deflated in pieces on two threads
// (each piece primed with the 32 KiB before it, the checksums combined), which is what keeps a
// workbook of a million orders within a few times a CSV's time.
namespace zmr {

class ZipWriter {
  public:
    using Sink = std::function<bool(std::string_view bytes)>;

    explicit ZipWriter(Sink sink);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts a part. mayExceed4GiB gives it the 64-bit sizes from its start (a streamed part
    // cannot change its header afterwards); parts and offsets past 4 GiB without it fail.
    bool Begin(const std::string& name, bool mayExceed4GiB);
    bool Write(std::string_view bytes);
    bool End();
    // The central directory; the archive is complete when this returns true.
    bool Finish();

    // A piece of a part, deflated in its slot: the deflater and buffers that the pieces take
    // in turn, kept so that no piece allocates (which cost page faults by the thousand).
    struct Slot;
    struct Piece {
        std::size_t packed = 0;
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        bool ok = false;
    };

  private:
    struct Entry {
        std::string name;
        std::uint64_t offset = 0, packed = 0, size = 0;
        std::uint32_t crc = 0;
        bool zip64 = false;
    };

    bool Put(std::string_view bytes);
    void Submit(bool last);
    bool Drain(std::size_t keep);

    Sink sink;
    std::uint64_t written = 0;
    bool failed = false;
    std::vector<Entry> entries;
    bool open = false;
    std::string pending;     // input of the piece being filled
    std::string dictionary;  // the last 32 KiB before it
    std::vector<std::unique_ptr<Slot>> deflaters;
    std::size_t nextSlot = 0;
    std::deque<std::pair<std::future<Piece>, Slot*>> inFlight;
};

}  // namespace zmr
