/*
 * Drives the order table through its public calls: orders enter by AddInternal and AddExternal,
 * change by SetStatus, leave by PurgeDone, and are read back by id or by the walks. The tests pin
 * down three things that move independently: the last index, which a purge does not shrink, the
 * set of free ids, and the budget, which external orders draw on and neither a purge nor a
 * replacement refills. The first fixture works with a handful of orders; the second derives from
 * it and fills 200000 ids. Message boxes go to a recorder, so refusals can be counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/order_table.h"
#include "platform/core/services.h"

namespace {

// Starting from -99 keeps "nothing was written" apart from -1, which is the table's answer for a
// free id.
std::int32_t StatusAt(const COrderTable& table, std::int32_t id) {
    std::int32_t status = -99;
    table.GetStatus(id, status);
    return status;
}

// For a free id this returns the title of a fresh OrderData, since GetData then writes only the
// id.
std::string TitleAt(const COrderTable& table, std::int32_t id) {
    OrderData data;
    table.GetData(id, data);
    return data.title;
}

// Every test records the services, so a budget message never reaches standard error unseen.
class OrderTable : public ::testing::Test {
  protected:
    platform::RecordingServices services;
    platform::ScopedServices scope{services};
    COrderTable table;
};

TEST_F(OrderTable, NewTableIsEmpty) {
    EXPECT_EQ(table.LastIndex(), -1);
    EXPECT_TRUE(table.IsFree(0));
    EXPECT_EQ(table.LowestFreeId(), 0);
    EXPECT_EQ(StatusAt(table, 0), -1);
    EXPECT_EQ(table.RemainingBudget(), CBudget::kStartingBudget);
}

TEST_F(OrderTable, AddBeyondTheEndGrowsWithEmptySlots) {
    table.AddInternal(5, "Fünf", "K", 1, 1);
    EXPECT_EQ(table.LastIndex(), 5);
    for (std::int32_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(table.IsFree(i)) << i;
    }
    EXPECT_FALSE(table.IsFree(5));
    // Id 6 lies past the end and answers just like the empty slots 0 to 4 below the order.
    EXPECT_TRUE(table.IsFree(6));
    EXPECT_EQ(table.LowestFreeId(), 0);
    EXPECT_EQ(StatusAt(table, 5), StatusAssigned);
}

TEST_F(OrderTable, GrowingKeepsExistingOrders) {
    table.AddInternal(0, "Erster", "K", 1, 1);
    // The second add must lengthen the table from 1 slot to 11 without losing what slot 0 holds.
    table.AddInternal(10, "Zehnter", "K", 1, 1);
    EXPECT_EQ(TitleAt(table, 0), "Erster");
    EXPECT_EQ(TitleAt(table, 10), "Zehnter");
    EXPECT_EQ(table.LastIndex(), 10);
}

TEST_F(OrderTable, PurgeDoneEmptiesOnlyDoneSlotsAndKeepsTheLength) {
    for (std::int32_t id = 0; id < 3; ++id) {
        table.AddInternal(id, "T", "K", 1, 1);
    }
    // With no gap left, the lowest free id is the one just past the end, here LastIndex() + 1.
    EXPECT_EQ(table.LowestFreeId(), 3);
    table.PurgeDone();  // nothing done yet
    EXPECT_EQ(table.LowestFreeId(), 3);

    // Marking an order done does not free its slot; only the purge that follows does.
    table.SetStatus(StatusDone, 1);
    table.PurgeDone();
    EXPECT_FALSE(table.IsFree(0));
    EXPECT_TRUE(table.IsFree(1));
    EXPECT_FALSE(table.IsFree(2));
    EXPECT_EQ(table.LastIndex(), 2);
    EXPECT_EQ(table.LowestFreeId(), 1);

    table.SetStatus(StatusDone, 0);
    table.SetStatus(StatusDone, 2);
    table.PurgeDone();
    for (std::int32_t id = 0; id < 3; ++id) {
        EXPECT_TRUE(table.IsFree(id));
    }
    // Slot 2 is now empty, yet the last index stays at 2: it records how far the table has grown,
    // not where the highest order is.
    EXPECT_EQ(table.LastIndex(), 2);
    EXPECT_EQ(table.LowestFreeId(), 0);
}

TEST_F(OrderTable, PurgeGivesNothingBackToTheBudget) {
    // 1000 over 10 days is 100 a day, well within the rate, so the charge leaves 150000 - 1000 =
    // 149000.
    ASSERT_TRUE(table.AddExternal(0, "T", "K", 10, "F", 1000));
    table.SetStatus(StatusDone, 0);
    table.PurgeDone();
    EXPECT_EQ(table.RemainingBudget(), 149000);
}

TEST_F(OrderTable, RefusedExternalChangesNothingAndSaysSoOnce) {
    table.AddInternal(1, "Intern", "K", 1, 1);
    ASSERT_TRUE(table.AddExternal(0, "Extern", "K", 10, "F", 1000));
    table.SetStatus(StatusInProgress, 0);

    // One over the rate for a single day, aimed at an occupied id: the order already in slot 0
    // must survive the refusal, status included.
    EXPECT_FALSE(table.AddExternal(0, "Zu teuer", "K", 1, "F", CBudget::kMaxDailyRate + 1));
    // 149001 is one more than the 149000 left, while over 365 days it is only about 408 a day, so
    // the remaining amount alone refuses it. Id 3 would also lengthen the table, which is why the
    // last index is checked below.
    EXPECT_FALSE(table.AddExternal(3, "Zu teuer", "K", 365, "F", 149001));

    // Two refusals, two messages: one for each refused order.
    ASSERT_EQ(services.messages.size(), 2u);
    const platform::MessageBoxRequest& m = services.messages.front();
    EXPECT_EQ(m.text, "Abgebrochen wegen Budgetüberschreitung...");
    EXPECT_EQ(m.caption, "Fehler...");
    EXPECT_EQ(m.icon, platform::MessageIcon::Error);
    EXPECT_EQ(m.buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(m.owner, nullptr);
    EXPECT_EQ(m.kind, platform::MessageKind::BudgetRefusal);

    EXPECT_EQ(table.LastIndex(), 1);
    EXPECT_EQ(TitleAt(table, 0), "Extern");
    EXPECT_EQ(StatusAt(table, 0), StatusInProgress);
    EXPECT_EQ(TitleAt(table, 1), "Intern");
    EXPECT_EQ(table.RemainingBudget(), 149000);
}

TEST_F(OrderTable, ReplacingChargesTheNewOrderAndGivesNothingBack) {
    ASSERT_TRUE(table.AddExternal(4, "Alt", "K", 10, "Alt GmbH", 1000));
    table.SetStatus(StatusAccepted, 4);
    // The replaced order's 1000 is not returned: 150000 - 1000 - 500 = 148500. The status also
    // starts over at assigned, although the old order had been accepted.
    ASSERT_TRUE(table.AddExternal(4, "Neu", "K", 10, "Neu GmbH", 500));
    OrderData data;
    table.GetData(4, data);
    EXPECT_EQ(data.title, "Neu");
    EXPECT_EQ(data.company, "Neu GmbH");
    EXPECT_EQ(data.status, StatusAssigned);
    EXPECT_EQ(table.RemainingBudget(), 148500);

    // An internal order over an external one leaves the budget alone as well.
    table.AddInternal(4, "Intern", "K", 1, 9);
    table.GetData(4, data);
    EXPECT_EQ(data.company, "Neu GmbH");  // same record: internal orders leave company alone
    OrderData fresh;
    table.GetData(4, fresh);
    EXPECT_EQ(fresh.company, "");
    EXPECT_EQ(fresh.employeeId, 9);
    table.GetOrder(4, data);
    EXPECT_EQ(data, fresh);  // GetOrder leaves nothing of the record's earlier order
    EXPECT_EQ(table.RemainingBudget(), 148500);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(OrderTable, EmptySlotAndUnknownIdsAnswerAsEmpty) {
    table.AddInternal(2, "T", "K", 1, 1);
    // 0 and 1 are empty slots below the stored order, 3 is just past the end, and the others are
    // far outside or negative. All must give the same answers.
    for (const std::int32_t id : {0, 1, 3, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(table.IsFree(id));
        EXPECT_EQ(StatusAt(table, id), -1);
        OrderData data;
        // Each field gets a value of its own so that any write by GetData shows; only the id may
        // change, to -1.
        data.effort = 11;
        data.employeeId = 12;
        data.cost = 13;
        data.status = 14;
        data.title = "t";
        data.costCentre = "c";
        data.company = "f";
        table.GetData(id, data);
        EXPECT_EQ(data.id, -1);
        EXPECT_EQ(data.effort, 11);
        EXPECT_EQ(data.employeeId, 12);
        EXPECT_EQ(data.cost, 13);
        EXPECT_EQ(data.status, 14);
        EXPECT_EQ(data.title, "t");
        EXPECT_EQ(data.costCentre, "c");
        EXPECT_EQ(data.company, "f");
        table.SetStatus(StatusDone, id);  // no effect, no fault
    }
    // Neither reading nor setting a status at an unknown id may lengthen the table.
    EXPECT_EQ(table.LastIndex(), 2);
}

TEST_F(OrderTable, SetStatusOutOfRangeIsIgnored) {
    table.AddInternal(0, "T", "K", 1, 1);
    table.SetStatus(StatusInProgress, 0);
    table.SetStatus(7, 0);
    table.SetStatus(-1, 0);
    EXPECT_EQ(StatusAt(table, 0), StatusInProgress);
}

TEST_F(OrderTable, IdsOutsideTheBoundAddNothingAndSayNothing) {
    for (const std::int32_t id : {-1, INT_MIN, COrderTable::kMaxOrderId + 1, INT_MAX}) {
        SCOPED_TRACE(id);
        table.AddInternal(id, "T", "K", 1, 1);
        // Even a charge the budget would refuse stays silent: nothing is charged at all.
        EXPECT_FALSE(table.AddExternal(id, "T", "K", 1, "F", 100));
        // The id has to be checked before the budget is touched. Otherwise the 100 above would be
        // charged for an order that is never stored, and 999999 would bring up a refusal message.
        EXPECT_FALSE(table.AddExternal(id, "T", "K", 1, "F", 999999));
    }
    EXPECT_EQ(table.LastIndex(), -1);
    EXPECT_EQ(table.RemainingBudget(), CBudget::kStartingBudget);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(OrderTable, LargestStorableIdIsStored) {
    // The table jumps to its full length in one add, with every slot below still free.
    table.AddInternal(COrderTable::kMaxOrderId, "Letzter", "K", 1, 1);
    EXPECT_EQ(table.LastIndex(), COrderTable::kMaxOrderId);
    EXPECT_EQ(TitleAt(table, COrderTable::kMaxOrderId), "Letzter");
    EXPECT_EQ(table.LowestFreeId(), 0);
}

}  // namespace

namespace {

// Orders across several pages of slots, with texts of every length class and a gap.
class OrderTableAtScale : public OrderTable {
  protected:
    static constexpr std::int32_t kOrders = 200000;
    // The padding runs from 0 to 39 characters and starts again: id 39 gives 49 characters in all,
    // id 40 only 10. Tests recompute the expected title from the id instead of storing it.
    static std::string Title(std::int32_t id) {
        return "Auftrag " + std::to_string(id) +
               std::string(static_cast<std::size_t>(id % 40), 'x');
    }
    void Fill() {
        // Going downwards, the first add already sets the final length and the rest fill in below
        // it.
        for (std::int32_t id = kOrders - 1; id >= 0; --id) {
            // Ids 3, 10, 17 and so on become external. Their cost of 0 keeps the budget whole, so
            // none is refused however many there are.
            if (id % 7 == 3) {
                table.AddExternal(id, Title(id), "", 1, "Müller GmbH", 0);
            } else {
                table.AddInternal(id, Title(id), id % 2 == 0 ? "Technik" : "", id, id + 1);
            }
        }
    }
};

TEST_F(OrderTableAtScale, IterationVisitsEveryOrderOnceInBothDirections) {
    Fill();
    // Leaves ids 200000 to 299999 empty, a gap both walks have to skip.
    table.AddInternal(kOrders + 100000, "Fern", "K", 1, 1);
    std::vector<std::int32_t> ascending;
    table.ForEachOrderAscending([&](const OrderData& data) {
        ascending.push_back(data.id);
        // Internal orders do not write the company, so this fails if the walk hands on a record
        // still holding the company of an external order visited before.
        EXPECT_EQ(data.company.empty(), data.id % 7 != 3 || data.id > kOrders) << data.id;
    });
    std::vector<std::int32_t> descending;
    table.ForEachOrderDescending([&](const OrderData& data) { descending.push_back(data.id); });
    ASSERT_EQ(ascending.size(), static_cast<std::size_t>(kOrders + 1));
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    EXPECT_TRUE(std::equal(ascending.rbegin(), ascending.rend(), descending.begin()));
    EXPECT_EQ(ascending.back(), kOrders + 100000);
}

TEST_F(OrderTableAtScale, ExternalWalkVisitsTheExternalOrdersOnlyDescending) {
    Fill();
    std::vector<std::int32_t> expected;
    // The expected list comes from the general walk, filtered by company, so the external walk is
    // held to the same ids in the same order.
    table.ForEachOrderDescending([&](const OrderData& data) {
        if (!data.company.empty()) {
            expected.push_back(data.id);
        }
    });
    std::vector<std::int32_t> visited;
    table.ForEachExternalViewDescending([&](const OrderView& data) {
        EXPECT_EQ(data.company, "Müller GmbH") << data.id;
        EXPECT_EQ(data.title, Title(data.id)) << data.id;
        visited.push_back(data.id);
    });
    EXPECT_EQ(visited, expected);
    // The external ids are 3 + 7k up to 199999, which makes 28571, the same as 200000 / 7 rounded
    // down.
    EXPECT_EQ(visited.size(), static_cast<std::size_t>(kOrders / 7));
}

TEST_F(OrderTableAtScale, TextsSurvivePurgesAndOverwrites) {
    Fill();
    // Every other order done and purged, the rest overwritten twice: old texts pile up and are
    // compacted away under the orders that stay.
    for (std::int32_t id = 0; id < kOrders; id += 2) {
        table.SetStatus(StatusDone, id);
    }
    table.PurgeDone();
    for (int round = 0; round < 2; ++round) {
        for (std::int32_t id = 1; id < kOrders; id += 2) {
            // Odd external orders such as 3 are never rewritten, so their first texts must outlast
            // all the purging and overwriting around them.
            if (id % 7 != 3) {
                table.AddInternal(id, Title(id) + "!", "Neu", id, id + 1);
            }
        }
    }
    OrderData data;
    for (std::int32_t id = 0; id < kOrders; ++id) {
        // Without this, a company left by an earlier id could pass for one written by this call.
        data.company.clear();
        table.GetData(id, data);
        if (id % 2 == 0) {
            ASSERT_EQ(data.id, -1) << id;
        } else if (id % 7 == 3) {
            ASSERT_EQ(data.title, Title(id)) << id;
            ASSERT_EQ(data.company, "Müller GmbH") << id;
        } else {
            ASSERT_EQ(data.title, Title(id) + "!") << id;
            ASSERT_EQ(data.costCentre, "Neu") << id;
            ASSERT_EQ(data.employeeId, id + 1) << id;
        }
    }
    EXPECT_EQ(table.LastIndex(), kOrders - 1);
}

TEST_F(OrderTableAtScale, PurgeTakesEveryDoneOrderOfEitherKindAndNoOther) {
    Fill();
    // Runs of done orders of every length across page borders, among orders in every other
    // state: the purge finds them eight slots at a time.
    std::vector<bool> done(kOrders);
    for (std::int32_t id = 0; id < kOrders; ++id) {
        // The first term marks runs of three, such as 3 to 5 and 18 to 20, and the second adds
        // single ids that may lengthen them. 65535 and 65536 meet neither term, so they are named
        // to get a neighbouring pair there.
        done[id] = (id / 3) % 5 == 1 || id % 11 == 0 || id == 65535 || id == 65536;
        // The other orders get states 0 to 2. None of these may equal StatusDone, or the purge
        // would take orders that are not marked in done.
        table.SetStatus(done[id] ? StatusDone : id % 3, id);
    }
    table.PurgeDone();
    std::int32_t left = 0;
    // Starts above every id, so the first comparison holds and each later one demands a strictly
    // falling order.
    std::int32_t previous = kOrders;
    table.ForEachOrderDescending([&](const OrderData& data) {
        EXPECT_FALSE(done[data.id]) << data.id;
        EXPECT_LT(data.id, previous);
        EXPECT_EQ(data.status, data.id % 3) << data.id;
        EXPECT_EQ(data.title, Title(data.id)) << data.id;
        previous = data.id;
        ++left;
    });
    EXPECT_EQ(left, std::count(done.begin(), done.end(), false));
    EXPECT_EQ(table.OrderCount(), left);
    // 0 is a multiple of 11, so the very first slot was purged.
    EXPECT_EQ(table.LowestFreeId(), 0);
    for (const std::int32_t id : {0, 3, 65535, 65536, kOrders - 1}) {
        EXPECT_EQ(table.IsFree(id), done[id]) << id;
    }
}

TEST_F(OrderTableAtScale, LowestFreeIdFollowsPurgesAndAdds) {
    Fill();
    EXPECT_EQ(table.LowestFreeId(), kOrders);
    // Both ids are freed by one purge, the higher marked first; the lower must still be offered
    // first. Once 70000 is filled the search has to move on to 150000, and then to the end.
    table.SetStatus(StatusDone, 150000);
    table.SetStatus(StatusDone, 70000);
    table.PurgeDone();
    EXPECT_EQ(table.LowestFreeId(), 70000);
    table.AddInternal(70000, "Neu", "K", 1, 1);
    EXPECT_EQ(table.LowestFreeId(), 150000);
    table.AddInternal(150000, "Neu", "K", 1, 1);
    EXPECT_EQ(table.LowestFreeId(), kOrders);
    // Purging everything empties the table but keeps its length.
    for (std::int32_t id = 0; id < kOrders; ++id) {
        table.SetStatus(StatusDone, id);
    }
    table.PurgeDone();
    EXPECT_EQ(table.LastIndex(), kOrders - 1);
    EXPECT_EQ(table.LowestFreeId(), 0);
    EXPECT_TRUE(table.IsFree(kOrders - 1));
    // An order must be storable again in a table that was emptied completely, here in its last
    // slot.
    table.AddInternal(kOrders - 1, "Wieder", "K", 1, 1);
    EXPECT_EQ(TitleAt(table, kOrders - 1), "Wieder");
}

}  // namespace

TEST_F(OrderTable, OrderCountFollowsAddsOverwritesAndPurges) {
    table.AddInternal(3, "A", "K", 1, 1);
    table.AddInternal(3, "B", "K", 1, 1);
    table.AddExternal(9, "C", "K", 1, "F", 1);
    // Id 3 is added twice but counts once, and -1 is not stored, so only 3 and 9 remain.
    table.AddInternal(-1, "D", "K", 1, 1);
    EXPECT_EQ(table.OrderCount(), 2);
    table.SetStatus(StatusDone, 3);
    table.PurgeDone();
    EXPECT_EQ(table.OrderCount(), 1);
}
