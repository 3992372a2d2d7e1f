/*
 * Pins down the byte format of the archive for integers and texts, and the cause it reports when
 * something fails. Small helpers run a store or a load on an in-memory buffer, so that the tests
 * can compare hex strings with values in both directions. The later tests turn to cut-off input,
 * texts that cannot be stored and devices that fail, and the last one sends all 256 byte values
 * through a load and a store.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include <climits>
#include <functional>

#include "platform/core/archive.h"
#include "tests/support/failing_device.h"
#include "tests/support/test_bytes.h"

namespace {

using platform::CArchive;
using platform::CArchiveException;
using testing_bytes::Hex;
using testing_bytes::HexOf;

// The flush has to come before the bytes are taken, because the archive holds written data in its
// own buffer until then.
QByteArray Stored(const std::function<void(CArchive&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(buffer, CArchive::store);
    write(ar);
    ar.Flush();
    return buffer.data();
}

std::string LoadText(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(buffer, CArchive::load);
    std::string text;
    ar >> text;
    return text;
}

// Runs a read that is expected to throw and hands back the cause, checking on the way that the
// exception carries a reason text.
CArchiveException::Cause LoadFailure(const QByteArray& bytes,
                                     const std::function<void(CArchive&)>& read) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(buffer, CArchive::load);
    try {
        read(ar);
    } catch (const CArchiveException& e) {
        EXPECT_FALSE(e.Reason().empty());
        return e.GetCause();
    }
    // Reached only when the read succeeded. The failure is already recorded here; the return value
    // merely satisfies the signature.
    ADD_FAILURE() << "no exception";
    return CArchiveException::readFailed;
}

TEST(Archive, IntegersAreFourBytesLittleEndian) {
    struct Case {
        std::int32_t value;
        const char* hex;
    };
    for (const Case c : {Case{0, "00 00 00 00"}, Case{2, "02 00 00 00"}, Case{-1, "FF FF FF FF"},
                         Case{150000, "F0 49 02 00"}, Case{INT_MIN, "00 00 00 80"},
                         Case{INT_MAX, "FF FF FF 7F"}}) {
        const QByteArray bytes = Stored([&](CArchive& ar) { ar << c.value; });
        EXPECT_EQ(HexOf(bytes), c.hex);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(buffer, CArchive::load);
        // Starts from a value that none of the cases uses, so a load that leaves the variable
        // untouched is noticed.
        std::int32_t back = 12345;
        ar >> back;
        EXPECT_EQ(back, c.value);
    }
}

TEST(Archive, TextLengthFormsAndRoundTrip) {
    struct Case {
        std::size_t length;
        const char* prefix;
    };
    // Lengths up to 254 take one byte. From 255 on, FF is followed by two bytes, and from 65534
    // on, FF FF FF by four, low byte first: 70000 is 0x11170, hence 70 11 01 00. 65534 cannot use
    // the two-byte form, since FF FE FF is the marker of the wide form.
    for (const Case c :
         {Case{0, "00"}, Case{4, "04"}, Case{254, "FE"}, Case{255, "FF FF 00"},
          Case{300, "FF 2C 01"}, Case{65533, "FF FD FF"}, Case{65534, "FF FF FF FE FF 00 00"},
          Case{70000, "FF FF FF 70 11 01 00"}}) {
        SCOPED_TRACE(c.length);
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i) {
            text.push_back(static_cast<char>('a' + i % 26));
        }
        const QByteArray bytes = Stored([&](CArchive& ar) { ar << text; });
        const QByteArray prefix = Hex(c.prefix);
        ASSERT_EQ(bytes.size(), prefix.size() + static_cast<qsizetype>(c.length));
        EXPECT_EQ(HexOf(bytes.left(prefix.size())), HexOf(prefix));
        EXPECT_EQ(bytes.mid(prefix.size()).toStdString(), text);
        EXPECT_EQ(LoadText(bytes), text);
    }
    EXPECT_EQ(HexOf(Stored([](CArchive& ar) { ar << std::string("2010"); })), "04 32 30 31 30");
}

TEST(Archive, TextsAndIntegersFollowOneAnother) {
    const QByteArray bytes = Stored([](CArchive& ar) {
        ar << std::int32_t{7} << std::string() << std::string("ab") << std::int32_t{-2};
    });
    EXPECT_EQ(HexOf(bytes), "07 00 00 00 00 02 61 62 FE FF FF FF");
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(buffer, CArchive::load);
    std::int32_t a = 0, b = 0;
    // The text is not empty beforehand, so loading the zero-length one must clear it.
    std::string empty = "x", ab;
    ar >> a >> empty >> ab >> b;
    EXPECT_EQ(a, 7);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(ab, "ab");
    EXPECT_EQ(b, -2);
}

TEST(Archive, WideFormReadsUtf16) {
    struct Case {
        const char* hex;
        const char* utf8;
    };
    // The length after the FF FE FF marker counts 16-bit units, not bytes: 02 41 00 E4 00 is two
    // units in four bytes. A surrogate pair therefore counts as two, and a length that ends
    // between its halves leaves the first one unpaired.
    for (const Case c : {
             Case{"FF FE FF 00", ""}, Case{"FF FE FF 02 41 00 E4 00", "Aä"},
             Case{"FF FE FF 02 AC 20 3D D8 00 DE" /* only 2 units: "€" then a high surrogate */,
                  "€\xEF\xBF\xBD"},
             Case{"FF FE FF 02 3D D8 00 DE", "\xF0\x9F\x98\x80"},  // a surrogate pair
             // Unpaired halves each become one replacement character, and nothing else is lost.
             Case{"FF FE FF 01 00 DC", "\xEF\xBF\xBD"},
             Case{"FF FE FF 02 3D D8 41 00",
                  "\xEF\xBF\xBD"
                  "A"},
             Case{"FF FE FF 03 3D D8 3D D8 00 DE", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
             Case{"FF FE FF FF 01 00 4B 00", "K"},  // 2-byte length after marker
         }) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(LoadText(Hex(c.hex)), c.utf8);
    }
}

TEST(Archive, ReadingPastTheEndRaisesEndOfFile) {
    const auto readInt = [](CArchive& ar) {
        std::int32_t v;
        ar >> v;
    };
    const auto readText = [](CArchive& ar) {
        std::string s;
        ar >> s;
    };
    // The input ends at a different stage in each case: before or inside an integer, before the
    // length, in the text, in the two-byte length, in the four-byte length and in the wide text,
    // where three units are claimed and one is there.
    EXPECT_EQ(LoadFailure(Hex(""), readInt), CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(Hex("01 02 03"), readInt), CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(Hex(""), readText), CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(Hex("05 41 42"), readText), CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(Hex("FF 2C"), readText), CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(Hex("FF FF FF 10 00"), readText), CArchiveException::endOfFile);
    EXPECT_EQ(LoadFailure(Hex("FF FE FF 03 41 00"), readText), CArchiveException::endOfFile);
}

TEST(Archive, ClaimedLengthBeyondTheDataAllocatesOnlyWhatIsThere) {
    QBuffer buffer;
    // The prefix claims 0xFFFFFFFF bytes, nearly 4 GiB, but only 100 follow.
    QByteArray bytes = Hex("FF FF FF FF FF FF FF");
    bytes.append(100, 'x');
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(buffer, CArchive::load);
    std::string text;
    try {
        ar >> text;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::endOfFile);
    }
    // Memory must grow with the data that arrives, not with the claimed length, or a few damaged
    // bytes could exhaust it.
    EXPECT_LT(text.capacity(), 4096u);
}

TEST(Archive, UnstorableTextFailsTheWriteAndWritesNothingOfIt) {
    // Some of these are valid UTF-8 for characters that the code page lacks; the others are
    // malformed: an impossible byte, a cut sequence, an overlong form and a surrogate.
    for (const std::string& text :
         {std::string("Ω"), std::string("日本"), std::string("a\xFF"), std::string("\xC3"),
          std::string("\xC0\x80"), std::string("\xED\xA0\x80") /* a lone surrogate */,
          std::string("\xF0\x9F\x98\x80")}) {
        SCOPED_TRACE(HexOf(QByteArray::fromStdString(text)));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(buffer, CArchive::store);
        ar << std::int32_t{1};
        try {
            ar << text;
            FAIL() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badText);
        }
        // The archive stays usable after the refusal. Flushing yields just the integer stored
        // before, so not even a length prefix of the refused text was left in the buffer.
        ar.Flush();
        EXPECT_EQ(HexOf(buffer.data()), "01 00 00 00");
    }
}

TEST(Archive, WriteToAFailingDeviceRaisesWriteFailed) {
    // A device that reports an error and one that quietly takes fewer bytes must both end in the
    // same cause.
    for (const bool shortWrite : {false, true}) {
        testsupport::FailingDevice device(10, shortWrite ? testsupport::FailingDevice::Quietly
                                                         : testsupport::FailingDevice::Loudly);
        device.open(QIODevice::WriteOnly);
        CArchive ar(device, CArchive::store);
        try {
            // More than the archive buffers, so the device is reached before Flush.
            ar << std::string(100000, 'x');
            ar.Flush();
            FAIL() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::writeFailed);
        }
    }
}

// A device error has to stay distinct from data that simply runs out, which gives endOfFile for
// the same kind of read.
TEST(Archive, ReadFailureOfTheDeviceRaisesReadFailed) {
    testsupport::FailingDevice device(0, testsupport::FailingDevice::Loudly);
    device.open(QIODevice::ReadOnly);
    CArchive ar(device, CArchive::load);
    std::int32_t v;
    try {
        ar >> v;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.GetCause(), CArchiveException::readFailed);
    }
}

TEST(Archive, EveryCp1252ByteSurvivesReadAndWrite) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(static_cast<char>(b));
    }
    // 256 is too long for the one-byte form, so the prefix is FF and then 00 01, low byte first.
    QByteArray file = Hex("FF 00 01");
    file.append(all);
    const std::string utf8 = LoadText(file);
    // Storing the decoded text must reproduce the input exactly, including the bytes to which the
    // code page assigns no character.
    EXPECT_EQ(Stored([&](CArchive& ar) { ar << utf8; }), file);
    EXPECT_EQ(LoadText(Hex("02 E4 80")), "ä€");
    EXPECT_EQ(HexOf(Stored([](CArchive& ar) { ar << std::string("ä€"); })), "02 E4 80");
}

}  // namespace
