/*
 * Finds the parts of a zip archive held in memory and unpacks a part piece by piece as its bytes
 * are asked for. ZipArchive::Open turns the directory near the end of the bytes into a list of
 * entries; ZipPartReader::Open looks a name up there, checks the part's local header and sizes and
 * sets up the inflater, and Read then hands out data until it returns 0. Neither class copies the
 * archive: the reader keeps a pointer into the archive's entries and a view of its bytes, so both
 * must outlive it, and the archive must not be opened again meanwhile.
 */
#include "tools/zmr/zip_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zmr {

namespace {

// A part may unpack to a hundred times its packed size (spreadsheets' sheets reach about ten)
// and 16 MiB more.
constexpr std::uint64_t kMostExpansion = 100;
constexpr std::uint64_t kExpansionAllowance = std::uint64_t{16} << 20;
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;

// Reads a number stored low byte first by shifting bytes in from the highest down: 50 4B 03 04
// gives 0x04034b50. It checks no bounds, so the caller must know that at + width lies within
// bytes.
std::uint64_t Le(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Whether [at, at + length) lies within size, without overflow.
bool Within(std::uint64_t at, std::uint64_t length, std::uint64_t size) {
    // Subtracting keeps a huge length from wrapping: with at 10, size 100 and length 2^64 - 5, at
    // + length would come to 5 and pass, while size - at is 90 and refuses it.
    return at <= size && length <= size - at;
}

// Folds only the letters A to Z, whatever the locale; other bytes must be equal as they stand.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

}  // namespace

bool ZipArchive::Open(std::string_view all) {
    bytes = all;
    entries.clear();
    const std::size_t size = bytes.size();
    if (size < 22) {
        return false;
    }
    // The end record: the last signature in the final 64 KiB and its comment.
    std::size_t end = size - 22;
    // For 100000 bytes the search runs from 99978 down to 34443; up to 65557 bytes it may go down
    // to 0.
    const std::size_t lowest = size > 22 + 0xFFFF ? size - 22 - 0xFFFF : 0;
    while (Le(bytes, end, 4) != 0x06054b50) {
        if (end == lowest) {
            return false;
        }
        --end;
    }
    std::uint64_t count = Le(bytes, end + 10, 2);
    std::uint64_t directorySize = Le(bytes, end + 12, 4);
    std::uint64_t directoryAt = Le(bytes, end + 16, 4);
    // One full field is enough to need the 64-bit record, and all three values are then taken from
    // it.
    if (count == 0xFFFF || directorySize == kMax32 || directoryAt == kMax32) {
        // The 64-bit end record, found through its locator just before the end record.
        if (end < 20 || Le(bytes, end - 20, 4) != 0x07064b50) {
            return false;
        }
        const std::uint64_t record = Le(bytes, end - 20 + 8, 8);
        // The record's 56 bytes must end before its locator begins, so the reads below stay in
        // bounds.
        if (!Within(record, 56, end - 20) || Le(bytes, record, 4) != 0x06064b50) {
            return false;
        }
        count = Le(bytes, record + 32, 8);
        directorySize = Le(bytes, record + 40, 8);
        directoryAt = Le(bytes, record + 48, 8);
    }
    // The directory must end before the end record. Once this holds, directoryAt + directorySize
    // cannot wrap either.
    if (!Within(directoryAt, directorySize, end)) {
        return false;
    }
    std::uint64_t at = directoryAt;
    const std::uint64_t directoryEnd = directoryAt + directorySize;
    // The count is only a claim, but a false one cannot run on for long: each round needs at least
    // 46 more bytes of directory.
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!Within(at, 46, directoryEnd) || Le(bytes, at, 4) != 0x02014b50) {
            return false;
        }
        Entry entry;
        entry.flags = static_cast<std::uint16_t>(Le(bytes, at + 8, 2));
        entry.method = static_cast<std::uint16_t>(Le(bytes, at + 10, 2));
        entry.crc = static_cast<std::uint32_t>(Le(bytes, at + 16, 4));
        entry.packed = Le(bytes, at + 20, 4);
        entry.size = Le(bytes, at + 24, 4);
        const std::uint64_t nameLength = Le(bytes, at + 28, 2);
        const std::uint64_t extraLength = Le(bytes, at + 30, 2);
        const std::uint64_t commentLength = Le(bytes, at + 32, 2);
        entry.header = Le(bytes, at + 42, 4);
        if (!Within(at + 46, nameLength + extraLength + commentLength, directoryEnd)) {
            return false;
        }
        entry.name.assign(bytes.substr(at + 46, nameLength));
        // The 64-bit sizes and offset, each present only where its 32-bit field is full.
        std::uint64_t extra = at + 46 + nameLength;
        const std::uint64_t extraEnd = extra + extraLength;
        // Walks the extra field's records, each a 2-byte tag, a 2-byte length and its data. Fewer
        // than four bytes left over are ignored.
        while (extra + 4 <= extraEnd) {
            const std::uint64_t tag = Le(bytes, extra, 2);
            const std::uint64_t length = Le(bytes, extra + 2, 2);
            if (!Within(extra + 4, length, extraEnd)) {
                return false;
            }
            if (tag == 0x0001) {
                std::uint64_t field = extra + 4;
                const std::uint64_t fieldsEnd = field + length;
                // The order is the format's and must stay: values are packed with no gaps for
                // absent ones. If only the header offset is full, its eight bytes come first, not
                // after two unused places.
                for (std::uint64_t* value : {&entry.size, &entry.packed, &entry.header}) {
                    if (*value == kMax32) {
                        if (field + 8 > fieldsEnd) {
                            return false;
                        }
                        *value = Le(bytes, field, 8);
                        field += 8;
                    }
                }
            }
            extra += 4 + length;
        }
        entries.push_back(std::move(entry));
        at = extraEnd + commentLength;
    }
    return true;
}

// Searches in directory order, so the first of several equal names wins. The pointer lasts only
// until the entries change.
const ZipArchive::Entry* ZipArchive::Find(std::string_view name) const {
    for (const Entry& entry : entries) {
        if (SameName(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

ZipPartReader::~ZipPartReader() {
    if (inflating) {
        inflateEnd(&z);
    }
}

// Meant for one call on a fresh reader: the count, checksum and flags that Read advances are not
// set back here. Read may follow only when this gives Ok.
ZipPartReader::Opened ZipPartReader::Open(const ZipArchive& archive, std::string_view name) {
    entry = archive.Find(name);
    if (entry == nullptr) {
        return Opened::Missing;
    }
    const std::string_view bytes = archive.Bytes();
    // No packed part is larger than the whole file, whatever the directory says.
    const std::uint64_t packedAtMost = std::min<std::uint64_t>(entry->packed, bytes.size());
    // A part of 1000 packed bytes may claim up to 16877216. Bounding the packed size by the file's
    // also keeps the multiplication from wrapping.
    if (entry->size > kExpansionAllowance + kMostExpansion * packedAtMost) {
        return Opened::TooLarge;
    }
    const std::uint64_t header = entry->header;
    if (!Within(header, 30, bytes.size()) || Le(bytes, header, 4) != 0x04034b50) {
        return Opened::Broken;
    }
    // The name and extra lengths are read again from the local header, as they may differ from the
    // directory's; using the directory's could miss where the data starts.
    const std::uint64_t data = header + 30 + Le(bytes, header + 26, 2) + Le(bytes, header + 28, 2);
    const bool encrypted = (entry->flags & 1) != 0;
    // Stored parts must have equal sizes because Read copies them straight from packed, bounded
    // only by entry->size.
    if (encrypted || !Within(data, entry->packed, bytes.size()) ||
        (entry->method != 0 && entry->method != Z_DEFLATED) ||
        (entry->method == 0 && entry->packed != entry->size)) {
        return Opened::Broken;
    }
    packed = bytes.substr(data, entry->packed);
    if (entry->method == Z_DEFLATED) {
        // Negative window bits ask zlib for raw deflate, since a zip part has no zlib header or
        // trailer.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            return Opened::Broken;
        }
        inflating = true;
    }
    return Opened::Ok;
}

std::optional<int> ZipPartReader::Inflate() {
    // Input goes in by at most 1 MiB because zlib counts it in a uInt, which a large part could
    // exceed. The cast only meets zlib's non-const pointer; inflate does not write to its input.
    if (z.avail_in == 0) {
        const std::size_t take = std::min<std::size_t>(packed.size(), 1 << 20);
        if (take == 0) {
            return std::nullopt;
        }
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z.avail_in = static_cast<uInt>(take);
        packed.remove_prefix(take);
    }
    return inflate(&z, Z_NO_FLUSH);
}

// Since 0 means the end, capacity must be above 0. Size and checksum are judged only there, so a
// caller that stops earlier has data that was never checked against them.
std::ptrdiff_t ZipPartReader::Read(char* out, std::size_t capacity) {
    if (entry == nullptr || broken) {
        return -1;
    }
    // Cannot go below zero, as want never exceeds what is left.
    const std::uint64_t left = entry->size - produced;
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>({capacity, left, std::numeric_limits<uInt>::max()}));
    std::size_t got = 0;
    if (entry->method == 0) {
        std::memcpy(out, packed.data() + produced, want);
        got = want;
    } else if (want > 0) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = static_cast<uInt>(want);
        // One call may use up its input before the output is full, so this goes on until the room
        // is filled or the stream ends.
        while (z.avail_out > 0 && !ended) {
            const std::optional<int> result = Inflate();
            if (!result) {
                break;  // the data ends before the stream does
            }
            if (result == Z_STREAM_END) {
                ended = true;
            } else if (result != Z_OK) {
                broken = true;
                return -1;
            }
        }
        got = want - z.avail_out;
    }
    crc = static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(out), static_cast<uInt>(got)));
    produced += got;
    if (got == 0) {
        // The end: the stream must end where the directory says, with the checksum it says.
        if (entry->method == Z_DEFLATED && !ended) {
            // One byte of room lets the inflater come to the stream's end mark while showing up
            // surplus data: for a size of 10, an eleventh byte lands here, leaves avail_out at 0
            // and makes the part broken.
            char extra = 0;
            z.next_out = reinterpret_cast<Bytef*>(&extra);
            z.avail_out = 1;
            while (!ended && z.avail_out == 1) {
                const std::optional<int> result = Inflate();
                if (!result) {
                    break;
                }
                if (result == Z_STREAM_END) {
                    ended = true;
                } else if (result != Z_OK) {
                    break;
                }
            }
            if (!ended || z.avail_out != 1) {
                broken = true;
                return -1;
            }
        }
        // Also catches a stream that ended early, with fewer bytes than the directory promised.
        if (produced != entry->size || crc != entry->crc) {
            broken = true;
            return -1;
        }
    }
    return static_cast<std::ptrdiff_t>(got);
}

// Grows out by 64 KiB a round and trims it to what came, so the last round, with 0 bytes, leaves
// the exact size. After a failure the contents of out are not to be used.
bool ZipPartReader::ReadAll(std::string& out) {
    out.clear();
    while (true) {
        const std::size_t at = out.size();
        out.resize(at + (64 << 10));
        const std::ptrdiff_t got = Read(out.data() + at, 64 << 10);
        if (got < 0) {
            return false;
        }
        out.resize(at + static_cast<std::size_t>(got));
        if (got == 0) {
            return true;
        }
    }
}

}  // namespace zmr
