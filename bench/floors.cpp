/*
 * Decodes a document file held in memory at the lowest cost a reader could manage, and writes one
 * back, to give timings a lower bound. WalkRecords and DecodeAndStore each run a Walker over the
 * bytes, whose single cursor moves forward through a record count and then each record's fields in
 * fixed order. While the Walker's sink is null, texts go to a scratch buffer and are dropped;
 * DecodeAndStore sets it before the first text, so its texts are kept.
 */
#include "bench/floors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace bench {

namespace {

// UTF-8 of one of the bytes 0x80..0xFF of Windows-1252: two or three bytes.
struct Utf8Of {
    std::array<char, 3> bytes;
    std::size_t size;
};

// Indexed by byte minus 0x80, for 0x80 to 0x9F. The five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to themselves, so no byte is refused.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::array<Utf8Of, 128> MakeTable() {
    std::array<Utf8Of, 128> table{};
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        // From 0xA0 up the byte is its own code point: 0xE4 becomes C3 A4, while 0x80 goes through
        // kHigh to 0x20AC and becomes E2 82 AC.
        const char32_t cp = byte < 0xA0 ? kHigh[byte - 0x80] : byte;
        Utf8Of& entry = table[byte - 0x80];
        if (cp < 0x800) {
            entry = {
                {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
        } else {
            entry = {
                {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (cp & 0x3F))},
                3};
        }
    }
    return table;
}

const std::array<Utf8Of, 128> kTable = MakeTable();

// Holds bare pointers into the caller's vector, which must outlive it unchanged. After a false
// return the cursor may stand inside a field, so the walk cannot be resumed.
class Walker {
  public:
    explicit Walker(const std::vector<char>& bytes)
        : p(reinterpret_cast<const unsigned char*>(bytes.data())), end(p + bytes.size()) {}

    bool Int(std::int64_t& fold) {
        if (end - p < 4) {
            return false;
        }
        std::uint32_t v;
        // Copied because texts of varying length leave p at unaligned addresses. The value is
        // added to fold, so a caller that wants the number itself passes a variable set to 0.
        std::memcpy(&v, p, 4);
        p += 4;
        fold += static_cast<std::int32_t>(v);
        return true;
    }

    bool Text(std::int64_t& fold) {
        if (p == end) {
            return false;
        }
        // One byte holds lengths up to 254; 0xFF announces two more bytes, low one first, and
        // 0xFFFF in those announces four more. A length of 300 is stored as FF 2C 01.
        std::size_t length = *p++;
        if (length == 0xFF) {
            if (end - p < 2) {
                return false;
            }
            length = p[0] | (p[1] << 8);
            p += 2;
            if (length == 0xFFFF) {
                if (end - p < 4) {
                    return false;
                }
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                p += 4;
                length = v;
            }
        }
        if (static_cast<std::size_t>(end - p) < length) {
            return false;
        }
        if (sink != nullptr) {
            const char* const start = sink;
            for (std::size_t i = 0; i < length; ++i) {
                if (p[i] < 0x80) {
                    *sink++ = static_cast<char>(p[i]);
                } else {
                    // Three bytes are copied whatever the size, and the next character overwrites
                    // any surplus. The target therefore needs three bytes of room per source byte.
                    const Utf8Of& u = kTable[p[i] - 0x80];
                    sink[0] = u.bytes[0];
                    sink[1] = u.bytes[1];
                    sink[2] = u.bytes[2];
                    sink += u.size;
                }
            }
            lastLength = static_cast<std::uint32_t>(sink - start);
            fold += lastLength;
            p += length;
            return true;
        }
        // Decoded piecewise into a fixed buffer: the least any reader has to do per text.
        const unsigned char* q = p;
        const unsigned char* const stop = p + length;
        while (q != stop) {
            // A text of 600 bytes is decoded in pieces of 256, 256 and 88, each of which fits utf8
            // even if every byte becomes three.
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(stop - q), kPiece);
            char* o = utf8.data();
            for (std::size_t i = 0; i < n; ++i) {
                if (q[i] < 0x80) {
                    *o++ = static_cast<char>(q[i]);
                } else {
                    const Utf8Of& u = kTable[q[i] - 0x80];
                    o[0] = u.bytes[0];
                    o[1] = u.bytes[1];
                    o[2] = u.bytes[2];
                    o += u.size;
                }
            }
            fold += (o - utf8.data()) + utf8[0];
            q += n;
        }
        p += length;
        return true;
    }

    // Where Text decodes to, when it keeps the texts; the length of the last one kept.
    char* sink = nullptr;
    std::uint32_t lastLength = 0;

  private:
    const unsigned char* p;
    const unsigned char* end;
    static constexpr std::size_t kPiece = 256;
    std::array<char, kPiece * 3> utf8{};
};

}  // namespace

std::vector<char> ReadFileBytes(const std::string& path) {
    std::vector<char> bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return bytes;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // A read may deliver less than asked, so this goes on until the size is reached, the file
        // ends or an error occurs. The vector is then cut to what arrived.
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(fd);
    return bytes;
}

std::int64_t WalkRecords(const std::vector<char>& bytes) {
    Walker walk(bytes);
    std::int64_t fold = 0;
    std::int64_t count = 0;
    if (!walk.Int(count)) {
        return -1;
    }
    for (std::int64_t i = 0; i < count; ++i) {
        // id, title, cost centre, effort, employee, cost, company, status
        if (!walk.Int(fold) || !walk.Text(fold) || !walk.Text(fold) || !walk.Int(fold) ||
            !walk.Int(fold) || !walk.Int(fold) || !walk.Text(fold) || !walk.Int(fold)) {
            return -1;
        }
    }
    return fold;
}

std::int64_t DecodeAndStore(const std::vector<char>& bytes) {
    // As the table keeps an order: its numbers and where its texts lie, 32 bytes.
    struct Kept {
        const char* texts;
        std::uint32_t lengths[3];
        std::int32_t effort;
        std::int32_t employeeOrCost;
    };
    static_assert(sizeof(Kept) == 32);
    Walker walk(bytes);
    std::int64_t fold = 0;
    std::int64_t count = 0;
    // A record takes at least 23 bytes (five integers, three length bytes), so a count above the
    // number of bytes cannot be true. Refusing it here keeps a damaged count from sizing the
    // allocation.
    if (!walk.Int(count) || count < 0 || static_cast<std::size_t>(count) > bytes.size()) {
        return -1;
    }
    // Fresh memory from the system, written once: what any reader that keeps the orders pays.
    const std::unique_ptr<Kept[]> kept(new Kept[static_cast<std::size_t>(count)]);
    const std::unique_ptr<char[]> texts(new char[bytes.size() * 3]);
    walk.sink = texts.get();
    for (std::int64_t i = 0; i < count; ++i) {
        Kept& k = kept[static_cast<std::size_t>(i)];
        std::int64_t id = 0, effort = 0, employee = 0, cost = 0, status = 0;
        // Taken before Text moves sink. The second text starts at texts + lengths[0], the third at
        // lengths[1] beyond that.
        k.texts = walk.sink;
        // id, title, cost centre, effort, employee, cost, company, status
        if (!walk.Int(id) || !walk.Text(fold)) {
            return -1;
        }
        k.lengths[0] = walk.lastLength;
        if (!walk.Text(fold)) {
            return -1;
        }
        k.lengths[1] = walk.lastLength;
        if (!walk.Int(effort) || !walk.Int(employee) || !walk.Int(cost) || !walk.Text(fold) ||
            !walk.Int(status)) {
            return -1;
        }
        k.lengths[2] = walk.lastLength;
        k.effort = static_cast<std::int32_t>(effort);
        // A company name marks an external order, which has a cost; without one the employee is
        // kept in the same field.
        k.employeeOrCost = static_cast<std::int32_t>(k.lengths[2] != 0 ? cost : employee);
        fold += id + status;
    }
    return count > 0 ? fold + kept[static_cast<std::size_t>(count - 1)].effort : fold;
}

bool WriteInOneGo(const std::string& path, const std::vector<char>& bytes) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    // A short write counts as failure; with no commit the target keeps its former contents.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace bench
