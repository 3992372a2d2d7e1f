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
    if (buffer.size() < kFlushAt) {
        return;
    }
    // Whole lines, so that no character is cut in two between writes; a line longer than the
    // buffer goes out when it ends.
    const std::size_t end = buffer.rfind('\n');
    if (end == std::string::npos) {
        return;
    }
    if (!failed && !platform::WriteText(stream, std::string_view(buffer).substr(0, end + 1))) {
        failed = true;
    }
    buffer.erase(0, end + 1);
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
