/*
 * Checks masks computed on a whole word of state bytes against a plain loop over the same bytes.
 * Each round fills a block with one neighbour value, plants a test byte at one place, loads it as
 * a word and walks the NonZero and Equal masks upwards into lists of indices. Those lists, the
 * count and the downward walk must all agree with what the loop found.
 */
#include "model/slot_masks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Every byte value at every place among neighbours of every kind: the masks agree with a byte
// by byte reading, with no hit carried over from a neighbour.
TEST(SlotMasks, AgreeWithEveryByteAtEveryPlace) {
    // 0x03 and 0x43 both match the masked comparison below, while 0x00, 0x80 and 0xFF do not, so a
    // planted byte is tried beside hits as well as misses.
    const std::array<std::uint8_t, 5> neighbours = {0x00, 0x03, 0x43, 0x80, 0xFF};
    for (const std::uint8_t around : neighbours) {
        for (int place = 0; place < slot_masks::kWidth; ++place) {
            for (int value = 0; value < 256; ++value) {
                std::array<std::uint8_t, slot_masks::kWidth> states{};
                states.fill(around);
                states[static_cast<std::size_t>(place)] = static_cast<std::uint8_t>(value);
                const std::uint64_t word = slot_masks::Load(states.data());
                std::vector<int> nonZero;
                std::vector<int> done;
                slot_masks::EachUp(slot_masks::NonZero(word), [&](int k) { nonZero.push_back(k); });
                // The top two bits of a byte are masked off before the comparison, so 0x43 counts
                // as 0x03.
                slot_masks::EachUp(
                    slot_masks::Equal(word, 0x3F3F3F3F3F3F3F3FULL, 0x0303030303030303ULL),
                    [&](int k) { done.push_back(k); });
                std::vector<int> expectNonZero;
                std::vector<int> expectDone;
                for (int k = 0; k < slot_masks::kWidth; ++k) {
                    const std::uint8_t b = states[static_cast<std::size_t>(k)];
                    if (b != 0) {
                        expectNonZero.push_back(k);
                    }
                    if ((b & 0x3F) == 0x03) {
                        expectDone.push_back(k);
                    }
                }
                ASSERT_EQ(nonZero, expectNonZero) << int(around) << " " << place << " " << value;
                ASSERT_EQ(done, expectDone) << int(around) << " " << place << " " << value;
                ASSERT_EQ(slot_masks::Count(slot_masks::NonZero(word)),
                          static_cast<int>(expectNonZero.size()));
                // The downward walk must visit the same indices in exactly the opposite order.
                std::vector<int> down;
                slot_masks::EachDown(slot_masks::NonZero(word), [&](int k) { down.push_back(k); });
                ASSERT_EQ(std::vector<int>(down.rbegin(), down.rend()), expectNonZero);
            }
        }
    }
}

}  // namespace
