// Documents made to hurt the reader: huge counts and lengths with few bytes behind them, IDs
// outside the table, efforts that give no daily rate, a million duplicates or refusals. Each
// is read in a child process with a time limit, and the memory it took is measured there.
#include "tests/faults/fault_support.h"

#include "fuzz/silent_services.h"
#include "model/budget.h"
#include "tests/support/failing_device.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

using namespace faults;
using testsupport::FailingReadDevice;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The address sanitizer keeps up to 256 MB of freed blocks in quarantine; a reader that frees
// what it allocates then still looks bigger than it is.
constexpr long kQuarantineKiB = kAddressSanitizer ? 300 * 1024 : 0;

// One internal record with ID 1 and short texts; `id` replaces the first field.
std::string InternalRecord(const char* id = "01000000") {
    return std::string(id) + " 01 41 01 42 05000000 2a000000 00000000 00 01000000";
}

struct Hostile {
    const char* name;
    QByteArray bytes;
    bool ok;
    std::string reason;      // when the read fails
    std::size_t orders;      // orders in the table afterwards
    std::int32_t lastIndex;  // the table's LastIndex afterwards
    std::size_t messages;    // budget messages issued
    std::int32_t remaining;  // budget afterwards
    long memoryKiB;          // bound on what the read may add to the peak
    bool roundTrip = false;  // also save and read back
};

QByteArray Repeated(const std::string& count, const std::string& record, int times) {
    const QByteArray one = Hex(record);
    QByteArray bytes = Hex(count);
    bytes.reserve(bytes.size() + one.size() * times);
    for (int i = 0; i < times; ++i) {
        bytes.append(one);
    }
    return bytes;
}

// Address space in use by this process, in KiB.
long AddressSpaceKiB() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return statm.readAll().split(' ').value(0).toLong() * (::sysconf(_SC_PAGESIZE) / 1024);
}

Report ReadInChild(const Hostile& c) {
    // Resident memory misses blocks reserved but never touched; a bound on the address space
    // turns those into a failed allocation as well. The sanitizer reserves terabytes up front,
    // so there its own allocation limit has to do.
    if (!kAddressSanitizer) {
        const long used = AddressSpaceKiB();
        const auto bound = static_cast<rlim_t>(used + c.memoryKiB + 64 * 1024) * 1024;
        const rlimit limit{bound, bound};
        if (used < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) {
            return {{"exception", "cannot bound the address space"}};
        }
    }
    SilentServices services;
    platform::ScopedServices scope(services);
    const long before = PeakRssKib();
    const auto start = std::chrono::steady_clock::now();
    CZelmoraDoc doc;
    QBuffer buffer;
    buffer.setData(c.bytes);
    buffer.open(QIODevice::ReadOnly);
    std::string reason;
    const bool ok = doc.ReadFrom(buffer, reason);
    Report report{{"ok", ok ? "1" : "0"},
                  {"reason", reason},
                  {"orders", std::to_string(OrdersOf(doc.m_orderTable).size())},
                  {"lastIndex", std::to_string(doc.m_orderTable.LastIndex())},
                  {"messages", std::to_string(services.messageCount)},
                  {"remaining", std::to_string(doc.m_orderTable.RemainingBudget())}};
    if (c.roundTrip && ok) {
        const std::vector<OrderData> loaded = OrdersOf(doc.m_orderTable);
        const QByteArray saved = SavedBytes(doc);
        CZelmoraDoc again;
        QBuffer back;
        back.setData(saved);
        back.open(QIODevice::ReadOnly);
        const bool reread = again.ReadFrom(back, reason);
        const std::vector<OrderData> reloaded = OrdersOf(again.m_orderTable);
        bool same = reread && reloaded.size() == loaded.size();
        for (std::size_t i = 0; same && i < loaded.size(); ++i) {
            same = loaded[i].id == reloaded[i].id && loaded[i].title == reloaded[i].title &&
                   loaded[i].status == reloaded[i].status;
        }
        report["roundTrip"] = same ? "1" : "0";
    }
    report["memoryKiB"] = std::to_string(PeakRssKib() - before);
    report["ms"] = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
    return report;
}

}  // namespace

TEST(HostileDocuments, ClearErrorOrDocumentedResultWithinBounds) {
    // What the budget has left after no external order, and a cost it refuses at one day.
    constexpr std::int32_t kFull = CBudget::kStartingBudget;
    const std::string refusedCost = testing_bytes::Int32Hex(CBudget::kMaxDailyRate + 1);
    const std::string early = "Die Datei endet vorzeitig.";
    const std::string record = InternalRecord();
    const std::vector<Hostile> cases = {
        {"count 2147483647, nothing behind it", Hex("ffffff7f"), false, "Datensatz 1: " + early, 0,
         -1, 0, kFull, 16 * 1024},
        {"count 2147483647, one record behind it", Hex("ffffff7f" + record), false,
         "Datensatz 2: " + early, 1, 1, 0, kFull, 16 * 1024},
        {"count -2147483648 with bytes behind it", Hex("00000080" + record), true, "", 0, -1, 0,
         kFull, 16 * 1024},
        {"title of 4294967295 bytes, three there",
         Hex("01000000 01000000 ffffffff ffffffff 414243"), false, "Datensatz 1: " + early, 0, -1,
         0, kFull, 16 * 1024},
        {"title of 65533 bytes, three there", Hex("01000000 01000000 fffdff 414243"), false,
         "Datensatz 1: " + early, 0, -1, 0, kFull, 16 * 1024},
        {"wide title of 4294967295 units, one there",
         Hex("01000000 01000000 fffeff ffffff ffffffff 4100"), false, "Datensatz 1: " + early, 0,
         -1, 0, kFull, 16 * 1024},
        {"ID -1", Hex("01000000" + InternalRecord("ffffffff")), false,
         "Ungültige Auftrags-ID -1 in Datensatz 1.", 0, -1, 0, kFull, 16 * 1024},
        {"ID 16777216", Hex("01000000" + InternalRecord("00000001")), false,
         "Ungültige Auftrags-ID 16777216 in Datensatz 1.", 0, -1, 0, kFull, 16 * 1024},
        {"ID 2147483647 after a good record", Hex("02000000" + record + InternalRecord("ffffff7f")),
         false, "Ungültige Auftrags-ID 2147483647 in Datensatz 2.", 1, 1, 0, kFull, 16 * 1024},
        // The largest ID the reader takes: the table grows to 16777216 slots of one pointer.
        {"ID 16777215", Hex("01000000" + InternalRecord("ffffff00")), true, "", 1, 16777215, 0,
         kFull, 400 * 1024, true},
        {"external, effort 0, cost 1",
         Hex("01000000 01000000 0141 0142 00000000 00000000 01000000 0146 00000000"), true, "", 0,
         -1, 1, kFull, 16 * 1024},
        {"external, effort 0, smallest cost",
         Hex("01000000 01000000 0141 0142 00000000 00000000 00000080 0146 00000000"), true, "", 0,
         -1, 1, kFull, 16 * 1024},
        {"external, effort -1, smallest cost",
         Hex("01000000 01000000 0141 0142 ffffffff 00000000 00000080 0146 00000000"), true, "", 0,
         -1, 1, kFull, 16 * 1024},
        {"a million records with the same ID",
         Repeated("40420f00", "07000000 0141 0142 01000000 02000000 00000000 00 03000000", 1000000),
         true, "", 1, 7, 0, kFull, 32 * 1024 + kQuarantineKiB},
        {"a million budget refusals",
         Repeated("40420f00",
                  "07000000 0141 0142 01000000 00000000 " + refusedCost + " 0146 00000000",
                  1000000),
         true, "", 0, -1, 1000000, kFull, 32 * 1024 + kQuarantineKiB},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome outcome = RunInChild([&] { return ReadInChild(c); }, 60);
        ASSERT_TRUE(outcome.exitedNormally) << "signal " << outcome.signal;
        const Report& r = outcome.report;
        ASSERT_EQ(r.count("exception"), 0u) << r.at("exception");
        EXPECT_EQ(r.at("ok"), c.ok ? "1" : "0");
        EXPECT_EQ(r.at("reason"), c.reason);
        EXPECT_EQ(r.at("orders"), std::to_string(c.orders));
        EXPECT_EQ(r.at("lastIndex"), std::to_string(c.lastIndex));
        EXPECT_EQ(r.at("messages"), std::to_string(c.messages));
        EXPECT_EQ(r.at("remaining"), std::to_string(c.remaining));
        EXPECT_LE(std::stol(r.at("memoryKiB")), c.memoryKiB);
        if (c.roundTrip) {
            EXPECT_EQ(r.at("roundTrip"), "1");
        }
        std::printf("%-45s %6s KiB %6s ms\n", c.name, r.at("memoryKiB").c_str(),
                    r.at("ms").c_str());
    }
}

// A read error anywhere in the file fails the open with its own reason: it is never taken for
// the end of the data, and a document read only in part never counts as read.
TEST(HostileDocuments, ReadErrorAtEveryByteOffset) {
    CZelmoraDoc source;
    AddOrders(source, 3);
    const QByteArray bytes = SavedBytes(source);
    SilentServices services;
    platform::ScopedServices scope(services);
    for (qint64 good = 0; good <= bytes.size(); ++good) {
        SCOPED_TRACE("read error after " + std::to_string(good) + " of " +
                     std::to_string(bytes.size()) + " bytes");
        FailingReadDevice device(bytes, good);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        CZelmoraDoc doc;
        std::string reason;
        const bool ok = doc.ReadFrom(device, reason);
        if (good == bytes.size()) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(OrdersOf(doc.m_orderTable).size(), 3u);
        } else {
            EXPECT_FALSE(ok);
            const std::string tail = "Die Datei konnte nicht gelesen werden.";
            ASSERT_GE(reason.size(), tail.size()) << reason;
            EXPECT_EQ(reason.substr(reason.size() - tail.size()), tail);
        }
    }
}
