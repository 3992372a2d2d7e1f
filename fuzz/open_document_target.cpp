// Opens arbitrary bytes as a document through the reader that the window and zmr share, then
// checks that whatever loaded is written and read back without losing an order, or that the
// save asks first where no order of the records could keep them all.
#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/zelmora_doc.h"
#include "fuzz/silent_services.h"
#include "platform/core/services.h"

namespace {

// The round trip walks every slot several times; past this many slots a single input would take
// seconds under the fuzzer's instrumentation, so large tables are only read. The hostile-document
// tests save and reload the largest table the reader accepts.
constexpr std::int32_t kRoundTripSlots = 1 << 16;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "open_document: %s\n", what);
    std::abort();
}

std::vector<OrderData> OrdersOf(const COrderTable& table) {
    std::vector<OrderData> orders;
    table.ForEachOrderAscending([&](const OrderData& data) { orders.push_back(data); });
    return orders;
}

bool Read(CZelmoraDoc& doc, const QByteArray& bytes, std::string& reason) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        Fail("buffer does not open");
    }
    return doc.ReadFrom(buffer, reason);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SilentServices services;
    platform::ScopedServices scope(services);

    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::string reason;
    std::vector<OrderData> loaded;
    QByteArray saved;
    {
        CZelmoraDoc doc;
        if (!Read(doc, input, reason)) {
            if (reason.empty()) {
                Fail("a failed read gives no reason");
            }
            return 0;
        }
        if (doc.m_orderTable.LastIndex() >= kRoundTripSlots) {
            return 0;
        }
        loaded = OrdersOf(doc.m_orderTable);
        // A save whose orders the next open could not take back whole must ask first; the
        // silent services answer its default, "Nein", and nothing is written.
        const std::size_t asked = services.messageCount;
        if (!doc.ConfirmSave("fuzz.zmr")) {
            if (services.messageCount == asked) {
                Fail("a save that would lose orders did not ask");
            }
            return 0;
        }
        QBuffer out(&saved);
        out.open(QIODevice::WriteOnly);
        if (!doc.WriteTo(out, reason)) {
            // Only a text the code page cannot hold (from the wide form) may stop a save.
            if (reason.empty()) {
                Fail("a failed write gives no reason");
            }
            return 0;
        }
    }

    // What the writer wrote, the reader must read, with every order: the budget charged again
    // in file order refuses none of them.
    CZelmoraDoc again;
    if (!Read(again, saved, reason)) {
        Fail("a saved document does not read back");
    }
    if (!again.LoadRefusals().empty()) {
        Fail("the budget refuses a saved order on reading it back");
    }
    const std::vector<OrderData> reloaded = OrdersOf(again.m_orderTable);
    if (reloaded.size() != loaded.size()) {
        Fail("the saved document holds other orders");
    }
    if (reloaded != loaded) {
        Fail("an order changed on its way through the file");
    }
    return 0;
}
