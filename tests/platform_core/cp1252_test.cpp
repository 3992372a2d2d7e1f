#include <gtest/gtest.h>

#include <QString>
#include <QStringDecoder>

#include <memory>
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

// Every byte, at every place against the eight-byte steps of the ASCII runs and with every
// length of ASCII after it, both ways; read, a text is the UTF-8 of its bytes one by one.
TEST(Cp1252, EveryByteSurvivesARoundTripWhereverItStands) {
    const std::string tail = "bcdefghijklmnopqrs";
    for (std::size_t before = 0; before < 18; ++before) {
        for (std::size_t after = 0; after < 18; ++after) {
            for (int b = 0; b < 256; ++b) {
                const std::string text =
                    std::string(before, 'a') + static_cast<char>(b) + tail.substr(0, after);
                const std::string utf8 = Utf8OfCp1252(text);
                std::string byByte;
                for (const char c : text) {
                    byByte += Utf8OfCp1252(std::string_view(&c, 1));
                }
                ASSERT_EQ(utf8, byByte) << before << " " << after << " " << b;
                std::string back;
                ASSERT_TRUE(AppendUtf8AsCp1252(utf8, back)) << before << " " << after << " " << b;
                ASSERT_EQ(back, text) << before << " " << after << " " << b;
            }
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

// The encoder takes ASCII a word at a time and the tail of a text as one load, so every kind of
// character is put after and before ASCII runs on both sides of the word steps, and at the very
// end. The input lies in a heap block of its exact size (the sanitizer build catches a read
// beyond it) and nothing may be written past the slack the caller gives.
TEST(Cp1252, EncoderAtEveryRunLengthAndTextEnd) {
    struct Kind {
        const char* name;
        std::string utf8;
        std::string cp1252;  // empty: the text cannot be stored
    };
    const Kind kinds[] = {
        {"ascii", "z", "z"},
        {"latin-1 letter", "ä", "\xE4"},
        {"latin-1 from C2", "\xC2\xA0", "\xA0"},
        {"two bytes, looked up", "Š", "\x8A"},
        {"three bytes", "€", "\x80"},
        {"undefined byte kept", "\xC2\x9D", "\x9D"},
        {"two umlauts", "öü", "\xF6\xFC"},
        {"outside the code page, two bytes", "ő", ""},
        {"outside the code page, three bytes", "Ω", ""},
        {"C1 control", "\xC2\x80", ""},
        {"overlong", "\xC1\xA4", ""},
        {"four bytes", "\xF0\x9F\x98\x80", ""},
        {"stray continuation", "\xA4", ""},
        {"cut short", "\xC3", ""},
        {"cut short, three", "\xE2\x82", ""},
        {"lead without continuation", "\xC3z", ""},
        {"lead after lead", "\xC3\xC3\xA4", ""},
        {"umlaut and euro", "ä€", "\xE4\x80"},
        {"euro and umlaut", "€ä", "\x80\xE4"},
    };
    for (const Kind& kind : kinds) {
        for (const std::size_t before : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17}) {
            for (const std::size_t after : {0, 1, 4, 7, 8, 9, 15, 16, 17}) {
                SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(before) + "+" +
                             std::to_string(after));
                const std::string text =
                    std::string(before, 'a') + kind.utf8 + std::string(after, 'b');
                const std::size_t size = text.size();
                const auto in = std::make_unique<char[]>(size);
                text.copy(in.get(), size);
                const std::size_t room = size + platform::kEncodeSlack;
                const auto out = std::make_unique<char[]>(room + 16);
                std::fill_n(out.get(), room + 16, '#');
                const std::size_t n = platform::EncodeUtf8AsCp1252({in.get(), size}, out.get());
                EXPECT_EQ(std::string(out.get() + room, 16), std::string(16, '#'));
                if (kind.cp1252.empty()) {
                    EXPECT_EQ(n, platform::kNotEncodable);
                    continue;
                }
                ASSERT_NE(n, platform::kNotEncodable);
                EXPECT_EQ(std::string(out.get(), n),
                          std::string(before, 'a') + kind.cp1252 + std::string(after, 'b'));
            }
        }
    }
}

// Texts of umlauts, other letters and ASCII mixed at random, ending anywhere: the encoder gives
// back the bytes that read as the text.
TEST(Cp1252, EncoderOnMixedTexts) {
    const char* const pieces[] = {"a", "b ", "ä", "Ü", "ß", "ÿ", "\xC2\xA0", "€", "Š", "xyz12345"};
    std::uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::string utf8;
        seed = seed * 1103515245u + 12345u;
        for (auto k = (seed >> 16) % 41; k > 0; --k) {
            seed = seed * 1103515245u + 12345u;
            utf8 += pieces[(seed >> 16) % std::size(pieces)];
        }
        std::string cp1252;
        ASSERT_TRUE(AppendUtf8AsCp1252(utf8, cp1252)) << utf8;
        EXPECT_EQ(Utf8OfCp1252(cp1252), utf8);
        EXPECT_EQ(cp1252.size(), QString::fromStdString(utf8).size()) << utf8;
    }
}

TEST(Cp1252, EncoderOnEmptyAndAllAsciiTexts) {
    for (std::size_t size = 0; size <= 33; ++size) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i) {
            text.push_back(static_cast<char>(' ' + (i * 7) % 95));
        }
        std::string out;
        ASSERT_TRUE(AppendUtf8AsCp1252(text, out)) << size;
        EXPECT_EQ(out, text);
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
