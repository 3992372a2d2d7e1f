#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

// The parts of a zip archive held in memory (a workbook), each unpacked as it is read. Whatever
// the archive says is checked against the bytes there are: sizes, offsets, the 64-bit forms,
// the checksum at the end of each part; a part that would unpack to more than a hundred times
// its packed size and 16 MiB is not opened at all, so a few kilobytes cannot become gigabytes.
namespace zmr {

class ZipArchive {
  public:
    struct Entry {
        std::string name;
        std::uint64_t packed = 0, size = 0, header = 0;
        std::uint32_t crc = 0;
        std::uint16_t method = 0, flags = 0;
    };

    // False when bytes hold no zip directory that can be read.
    bool Open(std::string_view bytes);
    // The part of that name (as the package format wants, letters in any case), or nullptr.
    const Entry* Find(std::string_view name) const;
    std::string_view Bytes() const { return bytes; }

  private:
    std::string_view bytes;
    std::vector<Entry> entries;
};

class ZipPartReader {
  public:
    enum class Opened { Ok, Missing, TooLarge, Broken };

    ZipPartReader() = default;
    ~ZipPartReader();
    ZipPartReader(const ZipPartReader&) = delete;
    ZipPartReader& operator=(const ZipPartReader&) = delete;

    Opened Open(const ZipArchive& archive, std::string_view name);
    // Up to capacity bytes of the part; 0 at its end (its size and checksum then checked), -1
    // when its data is broken.
    std::ptrdiff_t Read(char* out, std::size_t capacity);
    // The whole part (small ones: a workbook's list of sheets and its relations).
    bool ReadAll(std::string& out);

  private:
    // Hands the inflater the next piece of the packed bytes once it has taken the last, then
    // inflates what it can; nothing once the packed bytes are all taken.
    std::optional<int> Inflate();

    const ZipArchive::Entry* entry = nullptr;
    std::string_view packed;
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    z_stream z{};
    bool inflating = false;
    bool ended = false;
    bool broken = false;
};

}  // namespace zmr
