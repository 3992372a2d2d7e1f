#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zmr {

// The length of text's longest start that does not end inside a UTF-8 character.
std::size_t WholeCharacterPrefix(std::string_view text);

// Collects output in a large buffer and hands it to the stream in big pieces, so a million
// orders print in well under a second. Remembers whether any write failed.
class BufferedWriter {
  public:
    explicit BufferedWriter(std::FILE* stream);
    ~BufferedWriter();
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

    BufferedWriter& operator<<(std::string_view text);
    BufferedWriter& operator<<(char c);
    BufferedWriter& operator<<(std::int32_t value);

    // The buffer to append to directly; Flush() once it has grown large.
    std::string& Buffer() { return buffer; }
    void FlushIfFull();
    // Writes everything out; false when any write so far failed.
    bool Flush();
    // Whether the stream is a terminal, where nothing may act as a control sequence.
    bool IsTerminal() const { return terminal; }

  private:
    std::FILE* stream;
    std::string buffer;
    bool failed = false;
    bool terminal = false;
};

}  // namespace zmr
