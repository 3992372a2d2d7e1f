/*
 * Checks the bytes a save produces and how it fails. Orders are put straight into m_orderTable,
 * then written either by the fixture's Save or by WriteTo on a device the test supplies; WriteTo
 * returns false and fills in a reason when a text cannot be stored or the device stops taking
 * bytes. A save only reads the table, so orders and budget must be the same afterwards, even after
 * a failure.
 */
#include <QBuffer>

#include "tests/support/document_fixture.h"
#include "tests/support/failing_device.h"
#include "tests/support/test_bytes.h"

namespace {

using testing_bytes::Hex;
using testing_bytes::HexOf;

class DocSave : public DocumentTest {};

TEST_F(DocSave, EmptyDocumentIsFourZeroBytes) {
    EXPECT_EQ(HexOf(Save()), "00 00 00 00");
    // Also after orders were added and all removed again: the slots stay, the count is 0.
    doc.m_orderTable.AddInternal(3, "A", "K", 1, 1);
    // Starting a new document empties the slots without shrinking the table, hence a last index of
    // 3 with no orders left.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_orderTable.LastIndex(), 3);
    EXPECT_EQ(HexOf(Save()), "00 00 00 00");
}

TEST_F(DocSave, RecordsInDescendingIdOrderWithTheirFields) {
    doc.m_orderTable.AddInternal(0, "Dach", "K1", 5, 42);
    ASSERT_TRUE(doc.m_orderTable.AddExternal(2, "Tür", "K2", 2, "Holz", 3000));
    // The state comes first and the ID second: this sets state 3 on order 2, as the last field of
    // the first record below shows.
    doc.m_orderTable.SetStatus(3, 2);
    EXPECT_EQ(HexOf(Save()), HexOf(Hex("02 00 00 00"
                                       "02 00 00 00 03 54 FC 72 02 4B 32 02 00 00 00 00 00 00 00"
                                       "B8 0B 00 00 04 48 6F 6C 7A 03 00 00 00"
                                       "00 00 00 00 04 44 61 63 68 02 4B 31 05 00 00 00 2A 00 00 00"
                                       "00 00 00 00 00 00 00 00 00")));
}

TEST_F(DocSave, LeavesTableAndBudgetUnchangedAndRoundTrips) {
    doc.m_orderTable.AddInternal(4, "Intern", "K", 5, 42);
    ASSERT_TRUE(doc.m_orderTable.AddExternal(1, "Extern", "K", 10, "Firma", 20000));
    doc.m_orderTable.SetStatus(2, 1);
    const auto before = Orders(doc);
    const QByteArray bytes = Save();
    // Still 150000 - 20000: writing must not charge or refund. The second document reaches the
    // same figure by charging the order anew as it reads.
    EXPECT_EQ(doc.m_orderTable.RemainingBudget(), 130000);
    ASSERT_EQ(Orders(doc).size(), before.size());

    CZelmoraDoc other;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    std::string why;
    ASSERT_TRUE(other.ReadFrom(buffer, why)) << why;
    const auto after = Orders(other);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].title, before[i].title);
        EXPECT_EQ(after[i].costCentre, before[i].costCentre);
        EXPECT_EQ(after[i].effort, before[i].effort);
        EXPECT_EQ(after[i].employeeId, before[i].employeeId);
        EXPECT_EQ(after[i].cost, before[i].cost);
        EXPECT_EQ(after[i].company, before[i].company);
        EXPECT_EQ(after[i].status, before[i].status);
    }
    EXPECT_EQ(other.m_orderTable.RemainingBudget(), 130000);
    EXPECT_EQ(BudgetMessages(), 0u);
}

// Ω has no Windows-1252 byte. Order 0 is storable, so the reason has to name the order at fault,
// not just the first one.
TEST_F(DocSave, UnstorableTextFailsTheSaveNamingTheOrder) {
    doc.m_orderTable.AddInternal(0, "fine", "K", 1, 1);
    doc.m_orderTable.AddInternal(7, "Ω", "K", 1, 1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(doc.WriteTo(buffer, reason));
    // The user must be able to find the order to mend the document.
    EXPECT_EQ(reason.rfind("Auftrag 7: ", 0), 0u) << reason;
}

TEST_F(DocSave, DeviceFailingAfterSomeBytesFailsTheSave) {
    for (std::int32_t id = 0; id < 3000; ++id) {
        doc.m_orderTable.AddInternal(id, std::string(40, 't'), "K", 1, 1);
    }
    // A record here takes 64 bytes, so the whole save needs 4 + 3000 * 64 = 192004 and none of
    // these capacities is enough. They stop it before the first byte, inside the count, and twice
    // in the middle of a record.
    for (const qint64 capacity : {0, 3, 65536, 100000}) {
        SCOPED_TRACE(capacity);
        testsupport::FailingDevice device(capacity, testsupport::FailingDevice::Loudly);
        device.open(QIODevice::WriteOnly);
        EXPECT_FALSE(doc.WriteTo(device, reason));
        EXPECT_NE(reason.find("nicht vollständig geschrieben"), std::string::npos) << reason;
        EXPECT_EQ(device.written.size(), capacity);
    }
    EXPECT_EQ(Orders(doc).size(), 3000u);
}

}  // namespace
