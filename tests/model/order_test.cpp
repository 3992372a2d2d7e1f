/*
 * Checks single orders without a table: their starting status, which status values they take, and
 * what GetData writes for each kind. An internal order fills in the employee and a zero cost but
 * leaves the company alone; an external one fills in company and cost and a zero employee. Callers
 * that reuse a record therefore have to clear the company themselves.
 */
#include <gtest/gtest.h>

#include <climits>

#include "model/order.h"
#include "model/order_status.h"

namespace {

// -99 would show that GetStatus wrote nothing.
std::int32_t StatusOf(const COrder& order) {
    std::int32_t status = -99;
    order.GetStatus(status);
    return status;
}

TEST(Order, NewOrdersOfBothKindsStartAssigned) {
    const CInternalOrder internal(1, "Titel", "KST", 3, 42);
    const CExternalOrder external(2, "Titel", "KST", 3, "Firma", 100);
    for (const COrder* order :
         {static_cast<const COrder*>(&internal), static_cast<const COrder*>(&external)}) {
        EXPECT_EQ(StatusOf(*order), StatusAssigned);
        OrderData data;
        data.status = 99;
        order->GetData(data);
        EXPECT_EQ(data.status, StatusAssigned);
    }
}

TEST(Order, SetStatusTakesOnlyTheStates) {
    CInternalOrder order(0, "", "", 1, 1);
    for (const StatusInfo& state : kStatuses) {
        order.SetStatus(state.status);
        EXPECT_EQ(StatusOf(order), state.status) << state.name;
    }
    order.SetStatus(StatusAccepted);
    // kStatusCount is the first value past the states; a refused value must leave the accepted
    // status standing.
    for (const std::int32_t bad : {kStatusCount, -1, kStatusCount + 3, INT_MIN, INT_MAX}) {
        order.SetStatus(bad);
        EXPECT_EQ(StatusOf(order), StatusAccepted) << bad;
    }
}

TEST(Order, InternalGetDataWritesEmployeeAndZeroCostAndLeavesCompany) {
    const CInternalOrder order(7, "Dach", "K-12", 5, 42);
    OrderData fresh;
    // Set beforehand so that the zero below must come from GetData; the employee is preset
    // likewise in the external test.
    fresh.cost = 99;
    order.GetData(fresh);
    EXPECT_EQ(fresh.id, 7);
    EXPECT_EQ(fresh.title, "Dach");
    EXPECT_EQ(fresh.costCentre, "K-12");
    EXPECT_EQ(fresh.effort, 5);
    EXPECT_EQ(fresh.employeeId, 42);
    EXPECT_EQ(fresh.cost, 0);
    EXPECT_EQ(fresh.company, "");

    OrderData used;
    used.company = "Alte Firma";
    order.GetData(used);
    EXPECT_EQ(used.company, "Alte Firma");
}

TEST(Order, ExternalGetDataWritesCompanyCostAndZeroEmployee) {
    const CExternalOrder order(3, "Fenster", "K-7", 10, "Glas & Co", 2000);
    OrderData data;
    data.employeeId = 55;
    order.GetData(data);
    EXPECT_EQ(data.id, 3);
    EXPECT_EQ(data.effort, 10);
    EXPECT_EQ(data.employeeId, 0);
    EXPECT_EQ(data.cost, 2000);
    EXPECT_EQ(data.company, "Glas & Co");
    EXPECT_EQ(data.title, "Fenster");
}

// Orders keep negative ids, costs and efforts as given, so any range check belongs to the caller,
// as with the table's id bound.
TEST(Order, ValuesAreStoredUnchecked) {
    const CExternalOrder order(-5, "", "", 0, "F", -300);
    OrderData data;
    order.GetData(data);
    EXPECT_EQ(data.id, -5);
    EXPECT_EQ(data.title, "");
    EXPECT_EQ(data.effort, 0);
    EXPECT_EQ(data.cost, -300);

    const CInternalOrder internal(1, "", "", INT_MIN, -1);
    internal.GetData(data);
    EXPECT_EQ(data.effort, INT_MIN);
    EXPECT_EQ(data.employeeId, -1);
}

}  // namespace
