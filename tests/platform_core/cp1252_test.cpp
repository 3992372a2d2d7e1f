#include <gtest/gtest.h>

#include <QStringDecoder>

#include <string>
#include <string_view>

#include "platform/core/cp1252.h"
#include "tests/support/test_bytes.h"

namespace {

using platform::AppendUtf8AsCp1252;
using testing_bytes::Utf8OfCp1252;

TEST(Cp1252, HighBytesAndUndefinedOnes) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    for (const Case c :
         {Case{0x80, "€"}, Case{0x8A, "Š"}, Case{0x9F, "Ÿ"}, Case{0xE4, "ä"}, Case{0xDF, "ß"},
          Case{0xA0, "\xC2\xA0"}, Case{0x81, "\xC2\x81"}, Case{0x8D, "\xC2\x8D"},
          Case{0x8F, "\xC2\x8F"}, Case{0x90, "\xC2\x90"}, Case{0x9D, "\xC2\x9D"}}) {
        SCOPED_TRACE(int{c.byte});
        const std::string in(1, static_cast<char>(c.byte));
        const std::string utf8 = c.utf8;
        EXPECT_EQ(Utf8OfCp1252(in), utf8);
        std::string back;
        ASSERT_TRUE(AppendUtf8AsCp1252(utf8, back));
        EXPECT_EQ(back, in);
    }
}

TEST(Cp1252, CodePointsOutsideTheCodePageAreRefused) {
    // U+0080 is a C1 control whose byte 0x80 means the euro sign here.
    for (const char* utf8 : {"\xC2\x80", "\xC2\x9F", "Ω", "ő", "\xE2\x82\xAD" /* U+20AD */}) {
        std::string out;
        EXPECT_FALSE(AppendUtf8AsCp1252(utf8, out)) << utf8;
    }
}

// Every byte, at every place against the eight-byte steps of the ASCII runs, both ways.
TEST(Cp1252, EveryByteSurvivesARoundTripWhereverItStands) {
    for (std::size_t before = 0; before < 18; ++before) {
        for (int b = 0; b < 256; ++b) {
            const std::string text = std::string(before, 'a') + static_cast<char>(b) + "bcdefghijk";
            std::string back;
            ASSERT_TRUE(AppendUtf8AsCp1252(Utf8OfCp1252(text), back)) << before << " " << b;
            ASSERT_EQ(back, text) << before << " " << b;
        }
    }
    std::string all;
    for (int b = 255; b >= 0; --b) {
        all.push_back(static_cast<char>(b));
    }
    std::string back;
    ASSERT_TRUE(AppendUtf8AsCp1252(Utf8OfCp1252(all), back));
    EXPECT_EQ(back, all);
}

TEST(Cp1252, BrokenSequencesAfterLongAsciiRunsAreRefused) {
    const std::string run(20, 'x');
    for (const std::string tail : {"\xC3", "\xC3(", "\xC2\xC3", "\xC2", "\x80", "\xE2\x82"}) {
        std::string out;
        EXPECT_FALSE(AppendUtf8AsCp1252(run + tail, out)) << tail.size();
        EXPECT_FALSE(AppendUtf8AsCp1252(tail + run, out)) << tail.size();
    }
}

TEST(Cp1252, AgreesWithQtsDecoderWhereItHasOne) {
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid()) {
        GTEST_SKIP() << "this Qt build has no Windows-1252 decoder";
    }
    const std::string_view undefined = "\x81\x8D\x8F\x90\x9D";
    for (int b = 0; b < 256; ++b) {
        if (undefined.find(static_cast<char>(b)) != std::string_view::npos) {
            continue;
        }
        const char byte = static_cast<char>(b);
        const QString expected = decoder.decode(QByteArrayView(&byte, 1));
        EXPECT_EQ(Utf8OfCp1252(std::string(1, byte)), expected.toStdString()) << b;
    }
}

}  // namespace
