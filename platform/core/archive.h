#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/archive_writer.h"
#include "platform/core/cp1252.h"

class QIODevice;

namespace platform {

// Hands out memory without filling it: a buffer that is written before it is read need not be
// zeroed first (for a save's 1 MiB buffers that was every page touched twice, and a small
// document's save paid for all of them).
template <class T>
struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// Raised out of an archive operation (and so out of a document's Serialize) when a read passes
// the end of the data, the device fails, or a value cannot be written.
class CArchiveException : public std::exception {
  public:
    enum Cause {
        endOfFile,    // the data ends before the value
        readFailed,   // the device reported an error
        writeFailed,  // the device took fewer bytes than given
        badText,      // a text the file's code page cannot hold
        badIndex,     // a value read that the document refuses (an order ID out of range)
    };

    CArchiveException(Cause cause, std::string reason);

    Cause GetCause() const { return cause; }
    // A German sentence for the user.
    const std::string& Reason() const { return reason; }
    // Prefixes the reason with where it happened, e.g. the record being read.
    void SetContext(const std::string& context);
    const char* what() const noexcept override { return reason.c_str(); }

  private:
    Cause cause;
    std::string reason;
};

// Binary archive on a device: 4-byte little-endian integers and texts in the length-prefixed
// single-byte form of the document files (Windows-1252 on disk, UTF-8 in the program). Buffered;
// a storing archive must be flushed before the device is closed.
class CArchive {
  public:
    enum Mode { store, load };

    CArchive(QIODevice& device, Mode mode);
    // Waits for a write still under way.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return mode == store; }

    CArchive& operator<<(std::int32_t value) {
        // Inline for the common case of room at hand: a record has five integers.
        if (buffer.size() - pos >= 4) {
            PutInt32(buffer.data() + pos, value);
            pos += 4;
            return *this;
        }
        return WriteInt32(value);
    }
    CArchive& operator>>(std::int32_t& value) {
        // Inline for the common case of four bytes at hand: a record has five integers.
        if (end - pos >= 4) {
            const auto* b = reinterpret_cast<const unsigned char*>(buffer.data() + pos);
            pos += 4;
            value = static_cast<std::int32_t>(std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                                              (std::uint32_t{b[2]} << 16) |
                                              (std::uint32_t{b[3]} << 24));
            return *this;
        }
        value = static_cast<std::int32_t>(ReadU32());
        return *this;
    }
    CArchive& operator<<(std::string_view utf8);
    CArchive& operator>>(std::string& utf8) {
        // Inline for the common case of a short text wholly in the buffer.
        if (pos < end) {
            const auto length = static_cast<unsigned char>(buffer[pos]);
            if (length < 0xFF && end - pos > length) {
                utf8.clear();
                AppendCp1252AsUtf8(std::string_view(buffer.data() + pos + 1, length), utf8);
                pos += 1 + std::size_t{length};
                return *this;
            }
        }
        return ReadText(utf8);
    }

    // Hands every buffered byte to the device; raises writeFailed on a short write.
    void Flush();
    // Loading: the bytes read from the device but not yet handed out, so that the device's
    // position less these is how far the reading has come.
    std::size_t BufferedUnread() const { return end - pos; }

    // A record of fields whose size has a bound written with one check for room, as a save of a
    // million orders wants: Room(bytes) flushes when fewer than that many bytes are free and
    // gives where the next byte goes (nullptr when the buffer could never hold them); the Put
    // functions write there and return where they end; Commit(end) makes the bytes up to end
    // part of the archive. Nothing put counts before Commit.
    char* Room(std::size_t bytes) {
        if (buffer.size() - pos < bytes + kEncodeSlack) {
            if (bytes + kEncodeSlack > buffer.size()) {
                return nullptr;
            }
            PassOn();
        }
        return buffer.data() + pos;
    }
    void Commit(const char* stop) { pos = static_cast<std::size_t>(stop - buffer.data()); }
    static char* PutInt32(char* out, std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &u, 4);
        } else {
            for (int k = 0; k < 4; ++k) {
                out[k] = static_cast<char>((u >> (8 * k)) & 0xFF);
            }
        }
        return out + 4;
    }
    // Texts of fewer UTF-8 bytes than this take one byte of prefix: the code-page form is never
    // longer than the UTF-8 one.
    static constexpr std::size_t kShortText = 0xFF;
    // A text shorter than kShortText, prefix and code-page bytes, with room for its UTF-8 size
    // plus one at out; nullptr when the code page cannot hold it.
    static char* PutShortText(char* out, std::string_view utf8) {
        if (utf8.empty()) {
            // Most orders are internal and have no company.
            out[0] = 0;
            return out + 1;
        }
        const std::size_t length = EncodeUtf8AsCp1252(utf8, out + 1);
        if (length == kNotEncodable) {
            return nullptr;
        }
        out[0] = static_cast<char>(length);
        return out + 1 + length;
    }

    void WriteBytes(const char* data, std::size_t size);
    void ReadBytes(char* data, std::size_t size);

  private:
    // Store: hands the full buffer on, to the background writer on a file (started with the
    // first full buffer, so that a document smaller than one never starts it; it goes on in
    // the spare buffer), else to the device at once; raises writeFailed as Flush does, for this
    // write or the one before.
    void PassOn();
    // Store: waits for the background write under way; raises writeFailed if it fell short.
    void FinishPending();
    CArchive& WriteInt32(std::int32_t value);
    void Fill();
    std::uint8_t ReadByte();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    CArchive& ReadText(std::string& utf8);
    std::uint32_t ReadTextLength(bool& wide);
    void ReadWideText(std::uint32_t units, std::string& utf8);
    // Raises endOfFile when a seekable device holds fewer than `bytes` more bytes.
    void RequireAvailable(std::uint64_t bytes) const;

    QIODevice& device;
    Mode mode;
    std::vector<char, UnfilledAllocator<char>> buffer;
    std::size_t pos = 0;  // load: next byte to hand out; store: bytes buffered
    std::size_t end = 0;  // load: bytes in the buffer
    std::string scratch;  // store: the code-page form of the text being written
    // Store on a file: the buffer being written in the background while the other one fills.
    bool onFile = false;
    std::vector<char, UnfilledAllocator<char>> spare;
    std::unique_ptr<BackgroundWriter> writer;
    bool pending = false;
};

}  // namespace platform
