#include "tools/zmr/output.h"

#include <charconv>

#include "platform/core/console.h"

namespace zmr {

namespace {

constexpr std::size_t kFlushAt = 1 << 20;

}  // namespace

std::size_t WholeCharacterPrefix(std::string_view text) {
    const std::size_t size = text.size();
    // The lead byte of the last character lies at most three continuation bytes back.
    std::size_t lead = size;
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        if ((static_cast<unsigned char>(text[size - back]) & 0xC0) != 0x80) {
            lead = size - back;
            break;
        }
    }
    if (lead == size) {
        return size;  // no character starts near the end: not UTF-8 there, nothing to keep
    }
    const auto first = static_cast<unsigned char>(text[lead]);
    const std::size_t length = first >= 0xF8   ? 1  // starts nothing
                               : first >= 0xF0 ? 4
                               : first >= 0xE0 ? 3
                               : first >= 0xC0 ? 2
                                               : 1;
    return lead + length <= size ? size : lead;
}

BufferedWriter::BufferedWriter(std::FILE* stream)
    : stream(stream), terminal(platform::IsTerminal(stream)) {
    buffer.reserve(kFlushAt + 4096);
}

BufferedWriter::~BufferedWriter() {
    Flush();
}

BufferedWriter& BufferedWriter::operator<<(std::string_view text) {
    buffer.append(text);
    FlushIfFull();
    return *this;
}

BufferedWriter& BufferedWriter::operator<<(char c) {
    buffer.push_back(c);
    FlushIfFull();
    return *this;
}

BufferedWriter& BufferedWriter::operator<<(std::int32_t value) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    buffer.append(digits, result.ptr);
    FlushIfFull();
    return *this;
}

void BufferedWriter::FlushIfFull() {
    if (buffer.size() < kFlushAt) {
        return;
    }
    // Up to the last whole character, so that a console, which converts each write on its own,
    // never gets half of one; at most three bytes stay behind, whatever the lines' lengths.
    const std::size_t end = WholeCharacterPrefix(buffer);
    if (!failed && !platform::WriteText(stream, std::string_view(buffer).substr(0, end))) {
        failed = true;
    }
    buffer.erase(0, end);
}

bool BufferedWriter::Flush() {
    if (!buffer.empty()) {
        if (!failed && !platform::WriteText(stream, buffer)) {
            failed = true;
        }
        buffer.clear();
    }
    if (!failed && std::fflush(stream) != 0) {
        failed = true;
    }
    return !failed;
}

}  // namespace zmr
