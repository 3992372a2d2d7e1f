/*
 * Writes a zip archive front to back into a sink, deflating each part in pieces on up to two
 * threads. Write gathers bytes in pending; Submit hands a full piece to a slot with the 32 KiB
 * before it as dictionary; Drain takes results in order, joins their checksums and passes the
 * packed bytes to Put. Sizes and checksum follow each part's data, so nothing already written is
 * changed. The order of calls is Begin, any number of Write, End, for each part in turn, then
 * Finish once; after a failure these calls return false.
 */
#include "tools/zmr/zip_writer.h"

#include <zlib.h>
#if ZELMORA_WITH_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <limits>
#include <vector>

namespace zmr {

namespace {

// Pieces of 1 MiB keep two threads busy with little held in memory; level 1 packs a sheet's
// repetitive XML to about a tenth at several times the default level's speed.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// Deflate matches reach back at most 32 KiB, so a longer dictionary would gain nothing.
constexpr std::size_t kWindow = std::size_t{32} << 10;
// Both the number of slots and the most pieces in flight; Submit relies on the two being the same.
constexpr std::size_t kThreads = 2;
constexpr int kLevel = 1;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

// 1980-01-01 00:00, the earliest a zip can say: the same orders give the same bytes.
constexpr std::uint16_t kDosTime = 0;
// The day is in the low five bits, the month in the next four and the years since 1980 above: 33
// is 1 January 1980.
constexpr std::uint16_t kDosDate = (1 << 5) | 1;
// Flag bit 3 says that checksum and sizes come after the data.
constexpr std::uint16_t kDataDescriptor = 1 << 3;

// Low byte first, as zip wants on any machine: 0x4b50 becomes 50 4B.
void Le16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Le32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}
void Le64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

}  // namespace

#if ZELMORA_WITH_ISAL
// Intel's deflate (ISA-L), where the build has it: level 1 of it packs a sheet about six times
// as fast as zlib's level 1, and a little smaller. It writes the same raw deflate.
struct ZipWriter::Slot {
    isal_zstream z{};
    // Working memory that level 1 needs; each slot has its own because slots run at the same time.
    std::vector<std::uint8_t> levelBuffer = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
    std::string input, dictionary, packed;

    // The input as raw deflate, primed with the dictionary, ended on a byte boundary (or, the
    // last, as the stream's end).
    Piece Deflate(bool last) {
        Piece piece;
        // Resets the whole stream, so the settings and the dictionary must come after it, for each
        // piece anew.
        isal_deflate_init(&z);
        z.level = kLevel;
        z.level_buf = levelBuffer.data();
        z.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
        z.gzip_flag = IGZIP_DEFLATE;
        // A sync flush ends a piece on a whole byte without marking the stream's end, so the
        // pieces can be laid end to end as one deflate stream. Only the last one closes it.
        z.flush = last ? NO_FLUSH : SYNC_FLUSH;
        z.end_of_stream = last ? 1 : 0;
        if (!dictionary.empty() &&
            isal_deflate_set_dict(&z, reinterpret_cast<std::uint8_t*>(dictionary.data()),
                                  static_cast<std::uint32_t>(dictionary.size())) != COMP_OK) {
            return piece;
        }
        // For a full piece of 1048576 bytes this is 1183744. The buffer is kept between pieces and
        // only grows.
        const std::size_t bound = input.size() + input.size() / 8 + 4096;
        if (packed.size() < bound) {
            packed.resize(bound);
        }
        z.next_in = reinterpret_cast<std::uint8_t*>(input.data());
        z.avail_in = static_cast<std::uint32_t>(input.size());
        z.next_out = reinterpret_cast<std::uint8_t*>(packed.data());
        z.avail_out = static_cast<std::uint32_t>(packed.size());
        // The bound is ample; should it not be, the buffer grows.
        for (int round = 0; round < 64; ++round) {
            if (isal_deflate(&z) != COMP_OK) {
                return piece;
            }
            // For a piece that is not the last, having no input left is not enough: the flush must
            // be written out too, which the return to ZSTATE_NEW_HDR shows.
            const bool done = last ? z.internal_state.state == ZSTATE_END
                                   : z.avail_in == 0 && z.internal_state.state == ZSTATE_NEW_HDR;
            if (done) {
                piece.ok = true;
                break;
            }
            if (z.avail_out == 0) {
                // Resizing may move the buffer, so next_out is set again, at the first new byte.
                // With avail_out as the new half, packed.size() - avail_out still gives the total
                // written.
                const std::size_t used = packed.size();
                packed.resize(used * 2);
                z.next_out = reinterpret_cast<std::uint8_t*>(packed.data() + used);
                z.avail_out = static_cast<std::uint32_t>(packed.size() - used);
            }
        }
        piece.packed = packed.size() - z.avail_out;
        // Starts from 0 for each piece, so it can be worked out on the piece's own thread; Drain
        // joins the values.
        piece.crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size())));
        piece.size = input.size();
        return piece;
    }
};
#else
struct ZipWriter::Slot {
    z_stream z{};
    bool initialised = false;
    std::string input, dictionary, packed;

    // deflateEnd may only follow a deflateInit2 that succeeded, and a slot that was never used has
    // had none.
    ~Slot() {
        if (initialised) {
            deflateEnd(&z);
        }
    }

    // The input as raw deflate, primed with the dictionary, ended on a byte boundary (or, the
    // last, as the stream's end).
    Piece Deflate(bool last) {
        Piece piece;
        if (!initialised) {
            // Negative window bits give raw deflate, without the zlib header that a zip part must
            // not have. Later pieces reset this state rather than allocate it again.
            if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
                return piece;
            }
            initialised = true;
        } else if (deflateReset(&z) != Z_OK) {
            return piece;
        }
        // Must come after the reset and before the first deflate. The reader needs no dictionary:
        // when it comes to this piece, the same bytes are already in its window.
        if (!dictionary.empty()) {
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                                 static_cast<uInt>(dictionary.size()));
        }
        // The extra 16 bytes leave room for the empty block that a sync flush adds, as the whole
        // piece must fit in a single call to deflate.
        const std::size_t bound = deflateBound(&z, static_cast<uLong>(input.size())) + 16;
        if (packed.size() < bound) {
            packed.resize(bound);
        }
        z.next_in = reinterpret_cast<Bytef*>(input.data());
        z.avail_in = static_cast<uInt>(input.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        // The last piece must reach the stream's end; any other must have taken all its input.
        piece.ok = last ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
        piece.packed = packed.size() - z.avail_out;
        piece.crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size())));
        piece.size = input.size();
        return piece;
    }
};
#endif

ZipWriter::ZipWriter(Sink sink) : sink(std::move(sink)) {
    for (std::size_t i = 0; i < kThreads; ++i) {
        // Slots are held by pointer so that their addresses stay fixed: running tasks refer to
        // them, and zlib's state points back to its z_stream.
        deflaters.push_back(std::make_unique<Slot>());
    }
}

// Running tasks use the slots' buffers, so they must finish before the slots go. Nothing is
// written here: without Finish the archive has no directory.
ZipWriter::~ZipWriter() {
    for (auto& [piece, slot] : inFlight) {
        piece.wait();
    }
}

// All output must pass through here, because the offsets in the directory are taken from written.
// Once the sink has refused bytes it is not called again.
bool ZipWriter::Put(std::string_view bytes) {
    if (!failed && !sink(bytes)) {
        failed = true;
    }
    written += bytes.size();
    return !failed;
}

// The header goes out before the size is known, so the caller must say beforehand whether the part
// may pass 4 GiB; End fails if a part outgrows the smaller form.
bool ZipWriter::Begin(const std::string& name, bool mayExceed4GiB) {
    if (failed || open || name.size() > 0xFFFF) {
        return false;
    }
    Entry entry;
    entry.name = name;
    entry.offset = written;
    entry.zip64 = mayExceed4GiB;
    std::string header;
    Le32(header, 0x04034b50);
    Le16(header, entry.zip64 ? 45 : 20);
    Le16(header, kDataDescriptor);
    Le16(header, Z_DEFLATED);
    Le16(header, kDosTime);
    Le16(header, kDosDate);
    Le32(header, 0);  // checksum and sizes follow the data
    // Full 32-bit sizes point to the 64-bit extra field below, whose values are 0 until the
    // descriptor gives the real ones.
    Le32(header, entry.zip64 ? 0xFFFFFFFFu : 0);
    Le32(header, entry.zip64 ? 0xFFFFFFFFu : 0);
    Le16(header, static_cast<std::uint16_t>(name.size()));
    // 20 is the extra field's 4 bytes of tag and length and its two 8-byte sizes.
    Le16(header, entry.zip64 ? 20 : 0);
    header += name;
    if (entry.zip64) {
        Le16(header, 0x0001);
        Le16(header, 16);
        Le64(header, 0);
        Le64(header, 0);
    }
    entries.push_back(std::move(entry));
    open = true;
    // Each part is a deflate stream of its own, unpacked from an empty window; matches into the
    // part before it could not be resolved.
    dictionary.clear();
    pending.clear();
    pending.reserve(kPiece);
    return Put(header);
}

void ZipWriter::Submit(bool last) {
    // Pieces finish in order and at most kThreads are out, so this slot's last piece is done.
    Slot& slot = *deflaters[nextSlot];
    nextSlot = (nextSlot + 1) % deflaters.size();
    // Swapping moves the piece without copying and gives pending the slot's old buffer, whose
    // stale bytes are then cleared.
    slot.input.swap(pending);
    pending.clear();
    // Copied before the update below, as this piece needs the bytes before it and the next one
    // needs this piece's tail.
    slot.dictionary = dictionary;
    const std::string& input = slot.input;
    if (input.size() >= kWindow) {
        dictionary.assign(input, input.size() - kWindow, kWindow);
    } else {
        // A short piece keeps part of the older bytes: 32768 and 1000 new ones make 33768, and the
        // first 1000 are dropped.
        dictionary += input;
        if (dictionary.size() > kWindow) {
            dictionary.erase(0, dictionary.size() - kWindow);
        }
    }
    // On a thread of its own; where none can be started, deflated when it is written out.
    inFlight.emplace_back(std::async(std::launch::async | std::launch::deferred,
                                     [&slot, last] { return slot.Deflate(last); }),
                          &slot);
    pending.reserve(kPiece);
}

// Writes finished pieces out in order until at most keep are still being deflated.
bool ZipWriter::Drain(std::size_t keep) {
    // Pieces in flight belong to the newest entry, because End empties the queue before Begin can
    // add another.
    Entry& entry = entries.back();
    while (inFlight.size() > keep) {
        // Waits for the oldest piece, or deflates it here if no thread took it. Its slot is not
        // used again before the next Submit, so slot.packed stays valid for the Put below.
        const Piece piece = inFlight.front().first.get();
        const Slot& slot = *inFlight.front().second;
        inFlight.pop_front();
        if (!piece.ok) {
            failed = true;
        }
        // After a failure the queue is still emptied down to keep, but nothing more is written.
        if (failed) {
            continue;
        }
        // Gives the checksum of the joined data from the two checksums and the second one's
        // length, without reading the bytes again.
        entry.crc = static_cast<std::uint32_t>(
            crc32_combine(entry.crc, piece.crc, static_cast<z_off_t>(piece.size)));
        entry.size += piece.size;
        entry.packed += piece.packed;
        Put(std::string_view(slot.packed.data(), piece.packed));
    }
    return !failed;
}

bool ZipWriter::Write(std::string_view bytes) {
    if (failed || !open) {
        return false;
    }
    while (!bytes.empty()) {
        // Never 0, since a full pending is submitted at once. Of 2.5 MiB, two pieces go out and
        // half a MiB waits for more data or End.
        const std::size_t take = std::min(bytes.size(), kPiece - pending.size());
        pending.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (pending.size() == kPiece) {
            Submit(false);
            // Leaves one piece in flight, so the slot that the next Submit takes is free: after
            // the second piece, the first is written out and its slot comes round again.
            if (!Drain(kThreads - 1)) {
                return false;
            }
        }
    }
    return true;
}

bool ZipWriter::End() {
    if (failed || !open) {
        return false;
    }
    // Submitted even when pending is empty, as after exactly 1 MiB or no data at all, because only
    // a last piece closes the deflate stream.
    Submit(true);
    if (!Drain(0)) {
        return false;
    }
    open = false;
    Entry& entry = entries.back();
    if (!entry.zip64 && (entry.size > kMax32 || entry.packed > kMax32)) {
        failed = true;
        return false;
    }
    std::string descriptor;
    Le32(descriptor, 0x08074b50);
    Le32(descriptor, entry.crc);
    if (entry.zip64) {
        // The packed size comes first here, the reverse of the extra field's order. The width must
        // match the form chosen in Begin.
        Le64(descriptor, entry.packed);
        Le64(descriptor, entry.size);
    } else {
        Le32(descriptor, static_cast<std::uint32_t>(entry.packed));
        Le32(descriptor, static_cast<std::uint32_t>(entry.size));
    }
    return Put(descriptor);
}

bool ZipWriter::Finish() {
    if (failed || open) {
        return false;
    }
    const std::uint64_t directoryStart = written;
    std::string directory;
    for (const Entry& entry : entries) {
        // If either size is too big, both move to the extra field and both 32-bit fields are
        // written full, so a reader takes two values. A big offset follows them; the extra data is
        // thus 8, 16 or 24 bytes.
        const bool bigSize = entry.size >= kMax32 || entry.packed >= kMax32;
        const bool bigOffset = entry.offset >= kMax32;
        std::string extra;
        if (bigSize || bigOffset) {
            std::string fields;
            if (bigSize) {
                Le64(fields, entry.size);
                Le64(fields, entry.packed);
            }
            if (bigOffset) {
                Le64(fields, entry.offset);
            }
            Le16(extra, 0x0001);
            Le16(extra, static_cast<std::uint16_t>(fields.size()));
            extra += fields;
        }
        // A part begun in the 64-bit form keeps version 45 even if it turned out small, in line
        // with its local header.
        const bool zip64 = entry.zip64 || !extra.empty();
        Le32(directory, 0x02014b50);
        Le16(directory, zip64 ? 45 : 20);  // made by: MS-DOS, as the attributes are
        Le16(directory, zip64 ? 45 : 20);
        Le16(directory, kDataDescriptor);
        Le16(directory, Z_DEFLATED);
        Le16(directory, kDosTime);
        Le16(directory, kDosDate);
        Le32(directory, entry.crc);
        Le32(directory, bigSize ? 0xFFFFFFFFu : static_cast<std::uint32_t>(entry.packed));
        Le32(directory, bigSize ? 0xFFFFFFFFu : static_cast<std::uint32_t>(entry.size));
        Le16(directory, static_cast<std::uint16_t>(entry.name.size()));
        Le16(directory, static_cast<std::uint16_t>(extra.size()));
        Le16(directory, 0);  // comment
        Le16(directory, 0);  // disk
        Le16(directory, 0);  // internal attributes
        Le32(directory, 0);  // external attributes
        Le32(directory, bigOffset ? 0xFFFFFFFFu : static_cast<std::uint32_t>(entry.offset));
        directory += entry.name;
        directory += extra;
    }
    const std::uint64_t directorySize = directory.size();
    const bool zip64 = directoryStart >= kMax32 || entries.size() >= 0xFFFF;
    std::string end;
    if (zip64) {
        const std::uint64_t recordAt = directoryStart + directorySize;
        Le32(end, 0x06064b50);
        // The record's length without its first 12 bytes, the signature and this field: 56 - 12.
        Le64(end, 44);
        Le16(end, 45);
        Le16(end, 45);
        Le32(end, 0);
        Le32(end, 0);
        Le64(end, entries.size());
        Le64(end, entries.size());
        Le64(end, directorySize);
        Le64(end, directoryStart);
        Le32(end, 0x07064b50);
        Le32(end, 0);
        // The locator holds the record's offset and sits right before the end record, where a
        // reader looks for it.
        Le64(end, recordAt);
        Le32(end, 1);
    }
    // Values too big are written as the field's maximum, which sends a reader to the 64-bit
    // record.
    const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(entries.size(), 0xFFFF));
    Le32(end, 0x06054b50);
    Le16(end, 0);
    Le16(end, 0);
    Le16(end, count);
    Le16(end, count);
    Le32(end, static_cast<std::uint32_t>(std::min<std::uint64_t>(directorySize, kMax32)));
    Le32(end, static_cast<std::uint32_t>(std::min<std::uint64_t>(directoryStart, kMax32)));
    Le16(end, 0);
    return Put(directory) && Put(end);
}

}  // namespace zmr
