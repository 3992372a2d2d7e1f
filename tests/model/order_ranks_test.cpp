/*
 * Checks that the ranks taken from an order table give the id at each position of its ascending
 * walk, and -1 past the end. Each test fills the table, calls Take and compares IdAt with a list
 * of ids, either collected by the table's own walk or written out. Later changes to the table show
 * up only after another Take.
 */
#include "model/order_ranks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/order_table.h"
#include "platform/core/services.h"

namespace {

class TakenRanks : public ::testing::Test {
  protected:
    platform::RecordingServices services;
    // Destroyed after the table and ranks but before the recorder it is built on, because members
    // go in reverse order.
    platform::ScopedServices scoped{services};
    COrderTable table;
    OrderRanks ranks;

    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        table.ForEachOrderIdAscending([&](std::int32_t id) { ids.push_back(id); });
        return ids;
    }
    void ExpectRanksOf(const std::vector<std::int32_t>& ids) const {
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_EQ(ranks.Count(), ids.size());
        for (std::size_t n = 0; n < ids.size(); ++n) {
            ASSERT_EQ(ranks.IdAt(n), ids[n]) << n;
        }
        EXPECT_EQ(ranks.IdAt(ids.size()), -1);
    }
};

// Gaps of every width, at the edges of words, blocks and pages, and whole pages empty.
TEST_F(TakenRanks, GiveTheIdOfEveryRankAcrossWordsBlocksAndPages) {
    for (std::int32_t id = 0; id < 300000; ++id) {
        // The first term drops single ids such as 2 and 9, the second whole runs of 64, beginning
        // with 256 to 319.
        const bool gap = id % 7 == 2 || (id / 64) % 9 == 4 || (id >= 70000 && id < 140000) ||
                         id == 511 || id == 512;
        if (!gap) {
            table.AddInternal(id, "T", "K", 1, 1);
        }
    }
    table.AddInternal(COrderTable::kMaxOrderId, "Fern", "K", 1, 1);
    ranks.Take(table);
    ExpectRanksOf(Ids());
}

TEST_F(TakenRanks, KeepWhatTheTableHeldWhenTaken) {
    for (const std::int32_t id : {0, 2, 3, 64, 65}) {
        table.AddInternal(id, "T", "K", 1, 1);
    }
    ranks.Take(table);
    table.AddInternal(1, "Neu", "K", 1, 1);
    table.SetStatus(StatusDone, 64);
    table.PurgeDone();
    ExpectRanksOf({0, 2, 3, 64, 65});

    // Both lists hold five ids, so the count would not betray a stale result; ranks 1 to 3 do.
    ranks.Take(table);
    ExpectRanksOf({0, 1, 2, 3, 65});
    ranks.Clear();
    EXPECT_TRUE(ranks.Empty());
    EXPECT_EQ(ranks.IdAt(0), -1);
}

TEST_F(TakenRanks, OfAnEmptiedTableAreNone) {
    table.AddInternal(5, "T", "K", 1, 1);
    table.SetStatus(StatusDone, 5);
    table.PurgeDone();
    ranks.Take(table);
    EXPECT_TRUE(ranks.Empty());
    EXPECT_EQ(ranks.IdAt(0), -1);
}

}  // namespace
