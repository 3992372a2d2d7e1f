/*
 * Builds .zmr bytes from records and runs them through the document in memory: Int and Text make
 * the fields, Bytes joins them into a record, File puts the count in front.
 */
#include "tests/support/document_fixture.h"

#include <QBuffer>

#include <algorithm>

// Least significant byte first, whatever the host's own order: 258 becomes 02 01 00 00. The
// unsigned copy keeps the sign out of the shifts.
QByteArray Int(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.append(static_cast<char>((u >> shift) & 0xFF));
    }
    return bytes;
}

// One length byte, then the text unchanged: "AB" gives 02 41 42.
QByteArray Text(const std::string& cp1252) {
    QByteArray bytes(1, static_cast<char>(cp1252.size()));
    bytes.append(cp1252.data(), static_cast<qsizetype>(cp1252.size()));
    return bytes;
}

QByteArray Bytes(const Record& r) {
    return Int(r.id) + Text(r.title) + Text(r.costCentre) + Int(r.effort) + Int(r.employeeId) +
           Int(r.cost) + Text(r.company) + Int(r.status);
}

// The count is written as given, so it can differ from the number of records that follow.
QByteArray File(std::int32_t count, const std::vector<Record>& records) {
    QByteArray bytes = Int(count);
    for (const Record& r : records) {
        bytes += Bytes(r);
    }
    return bytes;
}

QByteArray File(const std::vector<Record>& records) {
    return File(static_cast<std::int32_t>(records.size()), records);
}

std::vector<OrderData> Orders(const CZelmoraDoc& doc) {
    std::vector<OrderData> orders;
    doc.m_orderTable.ForEachOrderAscending([&](const OrderData& data) { orders.push_back(data); });
    return orders;
}

bool DocumentTest::Load(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reason.clear();
    return doc.ReadFrom(buffer, reason);
}

// A failed write marks the test as failed but still returns whatever bytes reached the buffer.
QByteArray DocumentTest::Save() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    reason.clear();
    EXPECT_TRUE(doc.WriteTo(buffer, reason)) << reason;
    return buffer.data();
}

std::size_t DocumentTest::BudgetMessages() const {
    return static_cast<std::size_t>(std::count_if(
        services.messages.begin(), services.messages.end(),
        [](const auto& m) { return m.kind == platform::MessageKind::BudgetRefusal; }));
}
