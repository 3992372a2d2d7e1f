/*
 * Feeds hand-built document bytes to the loader and checks the resulting order table, remaining
 * budget, message boxes and failure reason. The input is raw hex or records assembled by the
 * fixture's helpers; Load fills the document, and the tests read it back through Orders, in
 * ascending ID order, and through m_orderTable. Two kinds of trouble are kept apart: a file that
 * ends early or holds an impossible ID makes Load return false with a reason, while a record the
 * budget refuses is dropped with a message and the load goes on. Expected budgets count down from
 * 150000.
 */
#include <climits>

#include "model/budget.h"
#include "model/order_status.h"
#include "tests/support/document_fixture.h"
#include "tests/support/test_bytes.h"

namespace {

using testing_bytes::Hex;

class DocLoad : public DocumentTest {
  protected:
    // Orders that a load must never let carry over.
    void FillWithOldOrders() {
        // One internal order in slot 0 and one that costs 5000, so leftovers would show in the
        // lowest free ID as well as in the remaining budget.
        doc.m_orderTable.AddInternal(0, "Alt", "K", 1, 1);
        ASSERT_TRUE(doc.m_orderTable.AddExternal(9, "Alt", "K", 10, "F", 5000));
    }
};

TEST_F(DocLoad, OneInternalAndOneExternalRecord) {
    // count 2; id 3 "Dach" "K1" effort 5 employee 42 cost 0 company "" state 1;
    // id 1 "Tür" "K2" effort 2 employee 0 cost 3000 company "Holz & Co" state 2.
    ASSERT_TRUE(
        Load(Hex("02 00 00 00"
                 "03 00 00 00 04 44 61 63 68 02 4B 31 05 00 00 00 2A 00 00 00"
                 "00 00 00 00 00 01 00 00 00"
                 "01 00 00 00 03 54 FC 72 02 4B 32 02 00 00 00 00 00 00 00"
                 "B8 0B 00 00 09 48 6F 6C 7A 20 26 20 43 6F 02 00 00 00")))
        << reason;
    // The file holds ID 3 before ID 1, but Orders lists by ascending ID, so index 0 is the second
    // record.
    const auto orders = Orders(doc);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].id, 1);
    EXPECT_EQ(orders[0].title, "Tür");
    EXPECT_EQ(orders[0].company, "Holz & Co");
    EXPECT_EQ(orders[0].cost, 3000);
    EXPECT_EQ(orders[0].effort, 2);
    EXPECT_EQ(orders[0].status, 2);
    EXPECT_EQ(orders[1].id, 3);
    EXPECT_EQ(orders[1].title, "Dach");
    EXPECT_EQ(orders[1].costCentre, "K1");
    EXPECT_EQ(orders[1].employeeId, 42);
    EXPECT_EQ(orders[1].company, "");
    EXPECT_EQ(orders[1].status, 1);
    // Only the external order is charged: 150000 - 3000 = 147000.
    EXPECT_EQ(doc.m_orderTable.RemainingBudget(), 147000);
    EXPECT_EQ(BudgetMessages(), 0u);
}

TEST_F(DocLoad, EmptyDocumentAndCountsBelowOneLoadEmpty) {
    // The count is a signed little-endian integer: FF FF FF FF is -1 and 00 00 00 80 is INT_MIN.
    // Read as unsigned, either would send the loader after billions of records; the bytes behind
    // the count must stay unread.
    for (const char* hex : {"00 00 00 00", "00 00 00 00 01 02 03", "FF FF FF FF 05 00 00 00 00",
                            "00 00 00 80 FF FF FF FF FF FF FF"}) {
        SCOPED_TRACE(hex);
        FillWithOldOrders();
        ASSERT_TRUE(Load(Hex(hex))) << reason;
        EXPECT_TRUE(Orders(doc).empty());
        EXPECT_EQ(doc.m_orderTable.RemainingBudget(), CBudget::kStartingBudget);
        EXPECT_EQ(doc.m_orderTable.LowestFreeId(), 0);
    }
}

TEST_F(DocLoad, FileEndingEarlyFailsNamingTheRecord) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* record;
    };
    // One record without the leading count, so the cases below can prefix a count of their own and
    // cut the bytes where they like.
    const QByteArray one = Bytes({1, "A", "K", 1, 7});
    const std::vector<Case> cases = {
        {"count without records", Hex("01 00 00 00"), "Datensatz 1"},
        {"count beyond records", File(3, {{1, "A", "K", 1, 7}, {2, "B", "K", 1, 7}}),
         "Datensatz 3"},
        {"truncated text", Int(2) + one + Hex("02 00 00 00 05 41 42"), "Datensatz 2"},
        {"truncated integer", Int(1) + one.left(one.size() - 1), "Datensatz 1"},
        // A length of 2^32 - 1 in seven bytes: fails at the end, allocates nothing for it.
        {"length beyond the file", Hex("01 00 00 00 01 00 00 00 FF FF FF FF FF FF FF 41 42"),
         "Datensatz 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(c.bytes));
        // The number in the reason counts records from 1 in file order and has nothing to do with
        // the order's ID.
        EXPECT_EQ(reason, std::string(c.record) + ": Die Datei endet vorzeitig.");
    }
    // The records read completely before the failure stay, as the file gave them.
    ASSERT_FALSE(Load(File(3, {{1, "A", "K", 1, 7}, {2, "B", "K", 1, 7}})));
    EXPECT_EQ(Orders(doc).size(), 2u);
}

TEST_F(DocLoad, IdsOutsideTheTableFailNamingRecordAndId) {
    for (const std::int32_t id : {-1, INT_MIN, COrderTable::kMaxOrderId + 1, INT_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Load(File({{0, "A", "K", 1, 1}, {id, "B", "K", 1, 1}})));
        EXPECT_EQ(reason, "Ungültige Auftrags-ID " + std::to_string(id) + " in Datensatz 2.");
        // Record 1 takes slot 0, so a last index above 0 would mean the table had grown for an ID
        // that was then rejected.
        EXPECT_LE(doc.m_orderTable.LastIndex(), 0);
    }
    // A bad ID is reported through the reason alone; message boxes are left to budget refusals.
    EXPECT_TRUE(services.messages.empty());
}

// The daily rate is cost divided by effort. An effort of 0 has no quotient, and INT_MIN / -1 would
// be 2^31, one more than a 32-bit integer holds; both divisions are undefined in C++, so these
// records must be refused before dividing. The load still succeeds and goes on to the third
// record.
TEST_F(DocLoad, RatesThatCannotBeFormedRefuseTheRecord) {
    ASSERT_TRUE(Load(File({{1, "Null", "K", 0, 0, 100, "F"},
                           {2, "Kleinste", "K", -1, 0, INT_MIN, "F"},
                           {3, "Gut", "K", 1, 0, 100, "F", 3}})))
        << reason;
    EXPECT_EQ(BudgetMessages(), 2u);
    EXPECT_EQ(services.messages.size(), 2u);
    const auto orders = Orders(doc);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].id, 3);
    EXPECT_EQ(orders[0].status, 3);
    EXPECT_EQ(doc.m_orderTable.RemainingBudget(), 149900);
}

// One past the last state, -1 and INT_MIN all fall back to StatusAssigned, for internal and
// external orders alike. StatusDone in the last record shows that valid states are kept.
TEST_F(DocLoad, StatesOutsideTheStatesLoadAsAssigned) {
    ASSERT_TRUE(Load(File({{0, "", "", 1, 1, 0, "", kStatusCount},
                           {1, "", "", 1, 1, 0, "", -1},
                           {2, "", "", 1, 0, 10, "F", INT_MIN},
                           {3, "", "", 1, 1, 0, "", StatusDone}})));
    const auto orders = Orders(doc);
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(orders[0].status, StatusAssigned);
    EXPECT_EQ(orders[1].status, StatusAssigned);
    EXPECT_EQ(orders[2].status, StatusAssigned);
    EXPECT_EQ(orders[3].status, StatusDone);
}

// An empty company makes a record internal, even with employee 0. A company together with an
// employee is neither kind: that record is skipped without a message and its slot stays free. All
// three carry a cost of 500, but only the external one is charged, which leaves 149500.
TEST_F(DocLoad, RecordKindsFromCompanyAndEmployee) {
    ASSERT_TRUE(Load(File({{0, "Intern ohne Bearbeiter", "K", 1, 0, 500, "", 1},
                           {1, "Beides", "K", 1, 5, 500, "Firma", 2},
                           {2, "Extern", "K", 1, 0, 500, "Firma", 2}})));
    const auto orders = Orders(doc);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].id, 0);
    EXPECT_EQ(orders[0].employeeId, 0);
    EXPECT_EQ(orders[0].cost, 0);  // an internal record's cost field is not used
    EXPECT_EQ(orders[0].status, 1);
    EXPECT_EQ(orders[1].id, 2);
    EXPECT_TRUE(doc.m_orderTable.IsFree(1));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(doc.m_orderTable.RemainingBudget(), 149500);
}

// Running balance: 150000 - 100000 = 50000, so 60000 is refused; the third record fails on its
// rate; 50000 brings the balance to 0, the credit lifts it to 250 and the last order uses that up.
// In any order that put ID 0 before the credit, ID 0 would be refused.
TEST_F(DocLoad, BudgetIsChargedInFileOrder) {
    ASSERT_TRUE(Load(File({{5, "", "", 63, 0, 100000, "A"},
                           {4, "", "", 63, 0, 60000, "B"},                      // no longer fits
                           {3, "", "", 1, 0, CBudget::kMaxDailyRate + 1, "C"},  // rate too high
                           {2, "", "", 63, 0, 50000, "D"},   // exactly what is left
                           {1, "", "", 1, 0, -250, "E"},     // raises the budget
                           {0, "", "", 1, 0, 250, "F"}})));  // and may then use it
    EXPECT_EQ(BudgetMessages(), 2u);
    EXPECT_EQ(doc.m_orderTable.RemainingBudget(), 0);
    std::vector<std::int32_t> ids;
    for (const auto& o : Orders(doc)) {
        ids.push_back(o.id);
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t>{0, 1, 2, 5}));
}

// For ID 1 the external record takes over completely, state included. For ID 2 the balance of
// 149000 would cover 9999, but not at one day's effort, so the rate refuses it; the earlier order
// must then survive with its own state 2, not the refused record's 1.
TEST_F(DocLoad, DuplicateIdsLaterReplacesUnlessRefused) {
    ASSERT_TRUE(Load(File({{1, "Erst", "K", 1, 7, 0, "", 2},
                           {1, "Dann", "K", 10, 0, 1000, "F", 1},
                           {2, "Erst", "K", 1, 7, 0, "", 2},
                           {2, "Zu teuer", "K", 1, 0, 9999, "F", 1}})));
    const auto orders = Orders(doc);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].title, "Dann");
    EXPECT_EQ(orders[0].status, 1);
    EXPECT_EQ(orders[1].title, "Erst");
    EXPECT_EQ(orders[1].status, 2);
    EXPECT_EQ(BudgetMessages(), 1u);
    EXPECT_EQ(doc.m_orderTable.RemainingBudget(), 149000);
}

TEST_F(DocLoad, GapsGrowTheTableAndSaveBackHighestFirst) {
    const Record two{2, "Zwei", "K", 1, 3, 0, "", 1};
    const Record seven{7, "Sieben", "K", 4, 0, 800, "F", 3};
    ASSERT_TRUE(Load(File({two, seven})));
    EXPECT_EQ(doc.m_orderTable.LastIndex(), 7);
    for (const std::int32_t free : {0, 1, 3, 4, 5, 6}) {
        EXPECT_TRUE(doc.m_orderTable.IsFree(free)) << free;
    }
    // The input was in ascending order, so equality with {seven, two} shows that the writer sorts
    // by descending ID and writes nothing for the free slots.
    EXPECT_EQ(Save(), File({seven, two}));
}

TEST_F(DocLoad, TrailingBytesAfterTheLastRecordAreIgnored) {
    ASSERT_TRUE(Load(File({{0, "A", "K", 1, 1}}) + Hex("DE AD BE EF FF")));
    EXPECT_EQ(Orders(doc).size(), 1u);
}

TEST_F(DocLoad, Cp1252TextsArriveAsUtf8) {
    ASSERT_TRUE(Load(File({{0, "M\xE4rz \x80", "\x81\x9D", 1, 1}})));
    const auto orders = Orders(doc);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].title, "März €");
    // 0x81 and 0x9D have no character in Windows-1252. They are carried as the control codes
    // U+0081 and U+009D, two bytes each in UTF-8, so that saving can restore them.
    EXPECT_EQ(orders[0].costCentre, "\xC2\x81\xC2\x9D");
    // And go back to the same bytes.
    EXPECT_EQ(Save(), File({{0, "M\xE4rz \x80", "\x81\x9D", 1, 1}}));
}

}  // namespace
