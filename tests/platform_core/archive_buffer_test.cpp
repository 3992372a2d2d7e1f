// The writer encodes a text straight into its buffer behind room for the prefix its UTF-8
// length would need, and moves it down when the code-page form needs a shorter one; texts too
// long for the buffer take a separate path. These cases sit on those seams.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>

#include <string>
#include <vector>

#include "platform/core/archive.h"
#include "platform/core/cp1252.h"

namespace {

using platform::CArchive;

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

QByteArray Stored(const std::vector<std::string>& texts) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(buffer, CArchive::store);
    for (const auto& text : texts) {
        ar << text;
    }
    ar.Flush();
    return buffer.data();
}

std::vector<std::string> Loaded(const QByteArray& bytes, std::size_t count) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(buffer, CArchive::load);
    std::vector<std::string> texts(count);
    for (auto& text : texts) {
        ar >> text;
    }
    return texts;
}

TEST(ArchiveBuffer, PrefixFollowsTheCodePageLengthNotTheUtf8One) {
    struct Case {
        std::size_t umlauts;  // "ä": two bytes of UTF-8, one on disk
        const char* prefix;
    };
    for (const Case c : {Case{127, "7F"}, Case{200, "C8"}, Case{254, "FE"}, Case{255, "FFFF00"},
                         Case{33000, "FFE880"}, Case{40000, "FF409C"},
                         Case{65534, "FFFFFFFEFF0000"}, Case{300000, "FFFFFFE0930400"}}) {
        SCOPED_TRACE(c.umlauts);
        const std::string text = Repeat("ä", c.umlauts);
        const QByteArray bytes = Stored({text});
        const QByteArray prefix = QByteArray::fromHex(c.prefix);
        EXPECT_EQ(bytes.left(prefix.size()).toHex(), prefix.toHex());
        EXPECT_EQ(bytes.mid(prefix.size()), QByteArray(static_cast<qsizetype>(c.umlauts), '\xE4'));
        EXPECT_EQ(Loaded(bytes, 1).front(), text);
    }
}

TEST(ArchiveBuffer, TextsAcrossManyBufferFillsComeBackInOrder) {
    // Lengths chosen so that texts end at many positions relative to the reading buffer (64 KiB)
    // and the writing one, each filled several times.
    std::vector<std::string> texts;
    std::size_t expectedSize = 0;
    for (std::size_t i = 0; i < 12000; ++i) {
        std::string text = Repeat("Prüfung €", i % 53) + std::string(i % 7, 'x');
        const std::size_t onDisk = (i % 53) * 9 + i % 7;
        expectedSize += (onDisk < 255 ? 1 : 3) + onDisk;
        texts.push_back(std::move(text));
    }
    const QByteArray bytes = Stored(texts);
    EXPECT_EQ(static_cast<std::size_t>(bytes.size()), expectedSize);
    EXPECT_EQ(Loaded(bytes, texts.size()), texts);
}

// On a file the buffers are written in the background while the next one fills: the bytes are
// the same as in memory, in order, and a write that falls short still fails the store.
TEST(ArchiveBuffer, AFileTakesTheSameBytesAndAShortWriteFails) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 20000; ++i) {
        texts.push_back(Repeat("Prüfung €", i % 61) + std::string(i % 5, 'y'));
    }
    std::size_t reached = 0;
    const auto store = [&](QIODevice& device) {
        CArchive ar(device, CArchive::store);
        for (reached = 0; reached < texts.size(); ++reached) {
            ar << static_cast<std::int32_t>(reached) << texts[reached];
        }
        ar.Flush();
    };
    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    store(memory);
    ASSERT_GT(memory.data().size(), 4 * 1024 * 1024);

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    store(file);
    file.close();
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.readAll() == memory.data());

    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        GTEST_SKIP() << "no /dev/full here";
    }
    try {
        store(full);
        ADD_FAILURE() << "a store on a full device succeeded";
    } catch (const platform::CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), platform::CArchiveException::writeFailed);
        // Within a buffer or two of the first write, not only at the end.
        EXPECT_LT(reached, texts.size() / 2);
    }
}

TEST(ArchiveBuffer, DecodingAppendsToWhatIsThere) {
    std::string out = "vor ";
    platform::AppendCp1252AsUtf8(
        "a\x80"
        "b\xE4\x9D"
        "c",
        out);
    EXPECT_EQ(out,
              "vor a€bä\xC2\x9D"
              "c");
    platform::AppendCp1252AsUtf8("nur ASCII", out);
    EXPECT_EQ(out,
              "vor a€bä\xC2\x9D"
              "cnur ASCII");
}

}  // namespace
