// zmr's output buffer: a document's JSON is one long line, which must still go out in pieces
// as it grows (not be held whole and searched again on every append), and no piece may end
// inside a character.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tools/zmr/output.h"

namespace {

TEST(BufferedWriter, ALongLineGoesOutInPiecesAndWhole) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    ASSERT_NE(file, nullptr);
    std::string expected;
    std::size_t largest = 0;
    {
        zmr::BufferedWriter out(file.get());
        // 3 MiB without a line end, in pieces of about 4 KiB that end in a two-byte character.
        for (int i = 0; i < 768; ++i) {
            const std::string piece = std::to_string(i) + std::string(4090, 'x') + "Ä";
            out << piece;
            expected += piece;
            largest = std::max(largest, out.Buffer().size());
        }
        out << '\n';
        expected += '\n';
        ASSERT_TRUE(out.Flush());
    }
    EXPECT_LT(largest, std::size_t{2} << 20) << "the line was held whole";
    std::string written(expected.size() + 1, '\0');
    std::rewind(file.get());
    written.resize(std::fread(written.data(), 1, written.size(), file.get()));
    EXPECT_TRUE(written == expected);
}

TEST(BufferedWriter, APieceEndsOnAWholeCharacter) {
    const struct {
        const char* text;
        std::size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xC3", 1},              // Ä cut after its first byte
        {"a\xC3\x84", 3},          // Ä whole
        {"ab\xE2\x82", 2},         // € cut after two of three
        {"ab\xE2\x82\xAC", 5},     // € whole
        {"x\xF0\x9F\x98", 1},      // an emoji cut after three of four
        {"x\xF0\x9F\x98\x80", 5},  // the emoji whole
        {"a\x80\x80\x80\x80", 5},  // stray continuation bytes: not UTF-8, nothing kept back
        {"\x80", 1},
        {"a\xFF", 2},  // a byte that starts nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zmr::WholeCharacterPrefix(c.text), c.whole) << '"' << c.text << '"';
    }
}

}  // namespace
