#include "platform/core/archive.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QStringEncoder>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/cp1252.h"

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kFileBufferSize = 1024 * 1024;

// Bytes of the length prefix of a text: one below 255, FF + 2 bytes below 0xFFFE, else
// FF FF FF + 4 bytes.
std::size_t TextPrefixSize(std::size_t length) {
    return length < 0xFF ? 1 : length < 0xFFFE ? 3 : 7;
}

void WriteTextPrefix(char* out, std::size_t length) {
    if (length < 0xFF) {
        out[0] = static_cast<char>(length);
    } else if (length < 0xFFFE) {
        out[0] = '\xFF';
        out[1] = static_cast<char>(length & 0xFF);
        out[2] = static_cast<char>((length >> 8) & 0xFF);
    } else {
        out[0] = out[1] = out[2] = '\xFF';
        for (int k = 0; k < 4; ++k) {
            out[3 + k] = static_cast<char>((length >> (8 * k)) & 0xFF);
        }
    }
}

CArchiveException UnstorableText() {
    return CArchiveException(CArchiveException::badText,
                             "Ein Text enthält Zeichen, die in der Datei nicht gespeichert "
                             "werden können.");
}

}  // namespace

CArchiveException::CArchiveException(Cause cause, std::string reason)
    : cause(cause), reason(std::move(reason)) {}

void CArchiveException::SetContext(const std::string& context) {
    reason = context + ": " + reason;
}

CArchive::CArchive(QIODevice& device, Mode mode) : device(device), mode(mode) {
    // A file is written in larger pieces, each in the background while the next one is
    // encoded; other devices (a buffer in memory, a pipe) take the bytes as they come.
    if (mode == store && qobject_cast<QFileDevice*>(&device) != nullptr) {
        onFile = true;
        buffer.resize(kFileBufferSize);
        return;
    }
    buffer.resize(kBufferSize);
}

CArchive::~CArchive() = default;

static CArchiveException ShortWrite() {
    return CArchiveException(CArchiveException::writeFailed,
                             "Die Daten konnten nicht vollständig geschrieben werden "
                             "(Datenträger voll oder nicht beschreibbar).");
}

void CArchive::FinishPending() {
    if (pending) {
        pending = false;
        if (!writer->Wait()) {
            throw ShortWrite();
        }
    }
}

void CArchive::PassOn() {
    if (!onFile) {
        Flush();
        return;
    }
    if (!writer) {
        spare.resize(kFileBufferSize);
        writer = std::make_unique<BackgroundWriter>(device);
    }
    FinishPending();
    if (pos == 0) {
        return;
    }
    buffer.swap(spare);
    writer->Start(spare.data(), pos);
    pending = true;
    pos = 0;
}

void CArchive::Flush() {
    if (mode != store) {
        return;
    }
    FinishPending();
    if (pos == 0) {
        return;
    }
    const qint64 written = device.write(buffer.data(), static_cast<qint64>(pos));
    // A short count without an error flag is what a full disk looks like; treat it as failure.
    if (written != static_cast<qint64>(pos)) {
        pos = 0;
        throw ShortWrite();
    }
    pos = 0;
}

void CArchive::WriteBytes(const char* data, std::size_t size) {
    while (size > 0) {
        if (pos == buffer.size()) {
            PassOn();
        }
        const std::size_t n = std::min(size, buffer.size() - pos);
        std::memcpy(buffer.data() + pos, data, n);
        pos += n;
        data += n;
        size -= n;
    }
}

void CArchive::Fill() {
    const qint64 n = device.read(buffer.data(), static_cast<qint64>(buffer.size()));
    if (n < 0) {
        throw CArchiveException(CArchiveException::readFailed,
                                "Die Datei konnte nicht gelesen werden.");
    }
    if (n == 0) {
        throw CArchiveException(CArchiveException::endOfFile, "Die Datei endet vorzeitig.");
    }
    pos = 0;
    end = static_cast<std::size_t>(n);
}

void CArchive::ReadBytes(char* data, std::size_t size) {
    while (size > 0) {
        if (pos == end) {
            Fill();
        }
        const std::size_t n = std::min(size, end - pos);
        std::memcpy(data, buffer.data() + pos, n);
        pos += n;
        data += n;
        size -= n;
    }
}

std::uint8_t CArchive::ReadByte() {
    if (pos == end) {
        Fill();
    }
    return static_cast<std::uint8_t>(buffer[pos++]);
}

std::uint16_t CArchive::ReadU16() {
    unsigned char b[2];
    ReadBytes(reinterpret_cast<char*>(b), 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t CArchive::ReadU32() {
    unsigned char b[4];
    if (end - pos >= 4) {
        std::memcpy(b, buffer.data() + pos, 4);
        pos += 4;
    } else {
        ReadBytes(reinterpret_cast<char*>(b), 4);
    }
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
}

CArchive& CArchive::WriteInt32(std::int32_t value) {
    char b[4];
    PutInt32(b, value);
    WriteBytes(b, 4);
    return *this;
}

CArchive& CArchive::operator<<(std::string_view utf8) {
    // The code-page form is never longer than the UTF-8 one, so a text that fits the buffer at
    // its UTF-8 length is encoded straight into it, behind room for the longest prefix it can
    // need.
    const std::size_t guess = TextPrefixSize(utf8.size());
    if (char* const start = Room(guess + utf8.size()); start != nullptr) {
        const std::size_t length = EncodeUtf8AsCp1252(utf8, start + guess);
        if (length == kNotEncodable) {
            throw UnstorableText();
        }
        const std::size_t prefix = TextPrefixSize(length);
        if (prefix != guess) {
            std::memmove(start + prefix, start + guess, length);
        }
        WriteTextPrefix(start, length);
        pos += prefix + length;
        return *this;
    }
    scratch.clear();
    if (!AppendUtf8AsCp1252(utf8, scratch)) {
        throw UnstorableText();
    }
    const std::size_t length = scratch.size();
    if (length > 0xFFFFFFFEu) {
        throw CArchiveException(CArchiveException::badText, "Ein Text ist zu lang.");
    }
    char prefix[7];
    WriteTextPrefix(prefix, length);
    WriteBytes(prefix, TextPrefixSize(length));
    WriteBytes(scratch.data(), length);
    return *this;
}

std::uint32_t CArchive::ReadTextLength(bool& wide) {
    wide = false;
    for (;;) {
        const std::uint8_t b = ReadByte();
        if (b < 0xFF) {
            return b;
        }
        const std::uint16_t w = ReadU16();
        if (w == 0xFFFE && !wide) {
            // Marker of a text written by a wide-character build; its length follows.
            wide = true;
            continue;
        }
        if (w < 0xFFFF) {
            return w;
        }
        return ReadU32();
    }
}

void CArchive::ReadWideText(std::uint32_t units, std::string& utf8) {
    // Gathered as they are read, so that memory grows with the units really there.
    std::u16string text;
    for (std::uint32_t i = 0; i < units; ++i) {
        text.push_back(ReadU16());
    }
    // Stateless, an unpaired surrogate (a last high one too) becomes U+FFFD; the plain toUtf8
    // would write "?".
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArray bytes =
        encoder.encode(QStringView(text.data(), static_cast<qsizetype>(text.size())));
    utf8.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void CArchive::RequireAvailable(std::uint64_t bytes) const {
    // Only files and buffers know their size for sure; a pipe (or another device) cannot tell
    // what is left, so there the text is read in bounded pieces and fails at the real end.
    const bool sized = qobject_cast<const QFileDevice*>(&device) != nullptr ||
                       qobject_cast<const QBuffer*>(&device) != nullptr;
    const std::uint64_t buffered = end - pos;
    if (!sized || device.isSequential() || bytes <= buffered) {
        return;
    }
    const qint64 onDevice = device.size() - device.pos();
    if (onDevice < 0 || bytes > buffered + static_cast<std::uint64_t>(onDevice)) {
        throw CArchiveException(CArchiveException::endOfFile, "Die Datei endet vorzeitig.");
    }
}

CArchive& CArchive::ReadText(std::string& utf8) {
    bool wide = false;
    std::uint32_t length = ReadTextLength(wide);
    utf8.clear();
    // A length that claims more than the file holds fails at once, before a byte of a
    // multi-gigabyte (perhaps sparse) file is read or decoded for it.
    RequireAvailable(wide ? std::uint64_t{length} * 2 : length);
    if (wide) {
        ReadWideText(length, utf8);
        return *this;
    }
    // Decoded straight from the buffer as the bytes arrive: memory grows with the data that is
    // really there, never with a length a damaged file claims.
    while (length > 0) {
        if (pos == end) {
            Fill();
        }
        const std::size_t n = std::min<std::size_t>(length, end - pos);
        AppendCp1252AsUtf8(std::string_view(buffer.data() + pos, n), utf8);
        pos += n;
        length -= static_cast<std::uint32_t>(n);
    }
    return *this;
}

}  // namespace platform
