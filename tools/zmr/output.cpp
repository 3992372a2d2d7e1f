#include "tools/zmr/output.h"

#include <charconv>

#include "platform/core/console.h"

namespace zmr {

namespace {

constexpr std::size_t kFlushAt = 1 << 20;

}  // namespace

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
    if (buffer.size() >= kFlushAt) {
        Flush();
    }
}

bool BufferedWriter::Flush() {
    if (!buffer.empty()) {
        if (!failed && std::fwrite(buffer.data(), 1, buffer.size(), stream) != buffer.size()) {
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
