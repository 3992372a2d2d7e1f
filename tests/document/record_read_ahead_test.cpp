// Records read on a thread of their own while the orders are stored: every document loads as it
// does one record at a time, its failures named at the same record, its messages the same and
// in the same order, whether the reading is ahead, behind or stopped by the storing.
#include <QBuffer>

#include <chrono>
#include <climits>
#include <thread>

#include "document/record_read_ahead.h"
#include "platform/core/archive.h"
#include "tests/support/document_fixture.h"

namespace {

struct Loaded {
    bool read = false;
    std::string reason;
    std::vector<OrderData> orders;
    std::vector<std::string> messages;
    std::int32_t budget = 0;
    std::vector<std::int32_t> refused;
    std::vector<std::int32_t> dropped;
    std::int64_t droppedCount = 0;
    QByteArray saved;
};

Loaded LoadWith(const QByteArray& bytes, std::int32_t readAheadFrom,
                CZelmoraDoc::RefusalMessages refusals) {
    platform::RecordingServices heard;
    const platform::ScopedServices scoped(heard);
    CZelmoraDoc doc;
    doc.SetRefusalMessages(refusals);
    doc.SetReadAheadFrom(readAheadFrom);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    Loaded l;
    l.read = doc.ReadFrom(in, l.reason);
    l.orders = Orders(doc);
    for (const auto& m : heard.messages) {
        l.messages.push_back(m.text);
    }
    l.budget = doc.m_orderTable.RemainingBudget();
    for (const auto& r : doc.LoadRefusals()) {
        l.refused.push_back(r.record);
    }
    for (const auto& d : doc.DroppedRecords()) {
        l.dropped.push_back(d.record);
    }
    l.droppedCount = doc.DroppedRecordCount();
    if (l.read) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        std::string why;
        EXPECT_TRUE(doc.WriteTo(out, why)) << why;
        l.saved = out.data();
    }
    return l;
}

void ExpectSameLoad(const QByteArray& bytes) {
    for (const auto refusals :
         {CZelmoraDoc::RefusalMessages::Each, CZelmoraDoc::RefusalMessages::FirstAndSummary}) {
        const Loaded one = LoadWith(bytes, INT_MAX, refusals);
        const Loaded ahead = LoadWith(bytes, 0, refusals);
        EXPECT_EQ(one.read, ahead.read);
        EXPECT_EQ(one.reason, ahead.reason);
        EXPECT_EQ(one.orders, ahead.orders);
        EXPECT_EQ(one.messages, ahead.messages);
        EXPECT_EQ(one.budget, ahead.budget);
        EXPECT_EQ(one.refused, ahead.refused);
        EXPECT_EQ(one.dropped, ahead.dropped);
        EXPECT_EQ(one.droppedCount, ahead.droppedCount);
        EXPECT_EQ(one.saved, ahead.saved);
    }
}

// Records of every kind, with the budget's refusals, replaced orders and records of neither
// kind on both sides of the reader's batch boundaries.
std::vector<Record> MixedRecords(std::int32_t count) {
    std::vector<Record> records;
    const auto batch = static_cast<std::int32_t>(RecordReadAhead::kBatch);
    for (std::int32_t r = 1; r <= count; ++r) {
        const bool nearBoundary = r % batch <= 1 || r % batch == batch - 1;
        if (r % 7 == 0 || nearBoundary) {
            // External; near a boundary far beyond the budget, refused.
            records.push_back({r, "Extern " + std::to_string(r), "K", 2, 0,
                               nearBoundary ? 200000 : 40, "Firma \xE4", r % 5});
        } else if (r % 11 == 0) {
            records.push_back({r, "Beides", "K", 1, 3, 0, "Firma", 0});  // neither kind
        } else if (r % 13 == 0) {
            records.push_back({r - 1, "Ersetzt " + std::to_string(r), "K", 1, 1, 0, "", 1});
        } else {
            records.push_back({r,
                               "Pr\xFC"
                               "fung " +
                                   std::to_string(r),
                               "KST", 3, 9, 0, "", r % 4});
        }
    }
    return records;
}

TEST(RecordReadAhead, EveryDocumentLoadsAsOneRecordAtATime) {
    const auto batch = static_cast<std::int32_t>(RecordReadAhead::kBatch);
    const std::vector<Record> mixed = MixedRecords(3 * batch + 17);
    const QByteArray whole = File(mixed);
    std::vector<QByteArray> documents = {
        whole,
        File(0, mixed),
        File(-5, mixed),
        File(1, mixed),
        File(batch, mixed),                                        // ends exactly with a batch
        File(static_cast<std::int32_t>(mixed.size()) + 1, mixed),  // one more than there is
        File(INT_MAX, mixed),
        File({}),
    };
    // An ID the table cannot store, met by the storing while the reader is ahead of it.
    for (const std::int32_t at : {1, batch - 1, batch, batch + 1, 2 * batch + 500}) {
        std::vector<Record> records = mixed;
        records[static_cast<std::size_t>(at - 1)].id = COrderTable::kMaxOrderId + 1;
        documents.push_back(File(records));
    }
    // A text longer than the file, in the middle of a batch.
    documents.push_back(File(1501, std::vector<Record>(mixed.begin(), mixed.begin() + 1500)) +
                        Int(7) + QByteArray("\xFF\xFF\xFF", 3) + Int(0x7FFFFFF0));
    for (const QByteArray& bytes : documents) {
        SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
        ExpectSameLoad(bytes);
    }
}

TEST(RecordReadAhead, ACutAnywhereIsNamedAtTheSameRecord) {
    const auto batch = static_cast<std::int32_t>(RecordReadAhead::kBatch);
    const QByteArray whole = File(MixedRecords(2 * batch + 3));
    // Where each record starts, to cut at every byte around the batch boundaries.
    std::vector<qsizetype> starts = {4};
    for (const Record& r : MixedRecords(2 * batch + 3)) {
        starts.push_back(starts.back() + Bytes(r).size());
    }
    std::vector<qsizetype> cuts;
    for (const std::int32_t record : {1, batch, batch + 1, 2 * batch, 2 * batch + 3}) {
        for (qsizetype at = starts[static_cast<std::size_t>(record - 1)] - 2;
             at <= starts[static_cast<std::size_t>(record)] + 2 && at < whole.size(); ++at) {
            cuts.push_back(at);
        }
    }
    for (qsizetype at = 0; at < whole.size(); at += 4099) {
        cuts.push_back(at);
    }
    for (const qsizetype at : cuts) {
        SCOPED_TRACE(testing::Message() << "cut at byte " << at);
        ExpectSameLoad(whole.left(at));
    }
}

// The reader fills every batch it may while the taker waits, and never one the taker still
// reads from.
TEST(RecordReadAhead, ATakerThatFallsBehindStillGetsEveryRecordInOrder) {
    const auto count = static_cast<std::int32_t>(6 * RecordReadAhead::kBatch + 5);
    std::vector<Record> records;
    for (std::int32_t r = 1; r <= count; ++r) {
        records.push_back({r, "Auftrag " + std::to_string(r)});
    }
    QBuffer in;
    in.setData(File(records).mid(4));
    in.open(QIODevice::ReadOnly);
    platform::CArchive ar(in, platform::CArchive::load);
    RecordReadAhead reader(ar, count);
    std::int32_t expected = 0;
    while (const OrderData* data = reader.Next()) {
        ++expected;
        if (expected % static_cast<std::int32_t>(RecordReadAhead::kBatch) == 1) {
            // Time for the reader to run ahead as far as it may.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(data->id, expected);
        ASSERT_EQ(data->title, "Auftrag " + std::to_string(expected));
    }
    EXPECT_EQ(expected, count);
}

}  // namespace
