/*
 * Builds an icon file from drawings at four sizes and parses the bytes again without any image
 * library. The directory is walked entry by entry; each entry's length and offset lead to its
 * bitmap header and pixels, which are compared with the image that went in. A running offset ties
 * the entries together, so gaps, overlaps and trailing bytes are caught.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <vector>

#include "app/resources/app_icon.h"
#include "packaging/icons/ico_file.h"

namespace {

// Reads a little-endian number by starting at its highest byte: 00 01 with width 2 gives 256. The
// cast keeps bytes from 0x80 up from being sign-extended. The caller must make sure that the range
// lies inside the array.
std::uint32_t Le(const QByteArray& bytes, qsizetype at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

// Reads the .ico back as Windows does: directory, then each entry's DIB with its pixels
// bottom-up, and compares every pixel with the drawing.
TEST(IcoFile, HoldsEverySizeAsA32BitDibWithTheDrawnPixels) {
    const std::vector<int> sizes = {16, 32, 48, 256};
    std::vector<QImage> images;
    for (int size : sizes) {
        images.push_back(app::DrawAppIcon(size));
    }
    const QByteArray ico = packaging::IcoFile(images);
    ASSERT_GE(ico.size(), 6);
    EXPECT_EQ(Le(ico, 0, 2), 0u);
    EXPECT_EQ(Le(ico, 2, 2), 1u);  // an icon, not a cursor
    ASSERT_EQ(Le(ico, 4, 2), sizes.size());
    // Picture data begins right behind the directory: 6 + 16 * 4 = 70 for the first entry.
    qsizetype expectedOffset = 6 + 16 * static_cast<qsizetype>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        const qsizetype entry = 6 + 16 * static_cast<qsizetype>(i);
        const auto size = static_cast<std::uint32_t>(sizes[i]);
        EXPECT_EQ(Le(ico, entry, 1), size % 256);  // 0 stands for 256
        EXPECT_EQ(Le(ico, entry + 6, 2), 32u);
        const std::uint32_t length = Le(ico, entry + 8, 4);
        const qsizetype offset = Le(ico, entry + 12, 4);
        ASSERT_EQ(offset, expectedOffset);
        ASSERT_LE(offset + length, static_cast<std::uint64_t>(ico.size()));
        expectedOffset += length;

        EXPECT_EQ(Le(ico, offset, 4), 40u);
        EXPECT_EQ(Le(ico, offset + 4, 4), size);
        EXPECT_EQ(Le(ico, offset + 8, 4), 2 * size);  // colour and mask
        // The mask has one bit per pixel, with rows padded to four bytes: 4 bytes for size 16, 8
        // for size 48.
        const std::uint32_t maskRow = (size + 31) / 32 * 4;
        EXPECT_EQ(length, 40 + size * size * 4 + maskRow * size);
        const QImage& drawn = images[i];
        int wrong = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            const qsizetype row = offset + 40 + (drawn.height() - 1 - y) * qsizetype{4} * size;
            for (int x = 0; x < drawn.width(); ++x) {
                const qsizetype at = row + qsizetype{4} * x;
                const QRgb pixel = drawn.pixel(x, y);
                // The bytes lie in the order blue, green, red, alpha.
                const QRgb stored = qRgba(
                    static_cast<std::uint8_t>(ico[at + 2]), static_cast<std::uint8_t>(ico[at + 1]),
                    static_cast<std::uint8_t>(ico[at]), static_cast<std::uint8_t>(ico[at + 3]));
                wrong += stored == pixel ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(expectedOffset, ico.size());
}

}  // namespace
