#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/order_table.h"
#include "platform/core/large_blocks.h"
#include "platform/core/services.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace {

// Resident bytes of this process, or -1 where the system does not tell.
std::int64_t ResidentBytes() {
#ifdef _WIN32
    // Under Wine "/proc/self/statm" is the emulator's file, whose figures do not follow this
    // program's allocations.
    return -1;
#endif
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = -1;
    if (!(statm >> size >> resident)) {
        return -1;
    }
    return resident * 4096;
}

// A document's memory follows its orders, not the spread of their IDs: 256 orders, one in
// every page of slots over the whole ID range, once took half a gigabyte.
TEST(OrderTableMemory, OrdersSpreadOverTheIdRangeTakeLittle) {
    platform::RecordingServices services;
    platform::ScopedServices scope{services};
    const std::int64_t before = ResidentBytes();
    if (before < 0) {
        GTEST_SKIP() << "no resident size on this system";
    }
    constexpr std::int32_t kOrders = 256;
    constexpr std::int32_t kStride = (COrderTable::kMaxOrderId + 1) / kOrders;
    // In the middle of each page, the last ID of the range as the last.
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < kOrders; ++i) {
        ids.push_back(i * kStride + kStride / 2);
    }
    ids.back() = COrderTable::kMaxOrderId;
    COrderTable table;
    for (const std::int32_t id : ids) {
        table.AddInternal(id, "Fenster im Büro " + std::to_string(id), "Technik", 3, 7);
    }
    EXPECT_LT(ResidentBytes() - before, std::int64_t{32} << 20);

    // Every order reads back, and the slots around them are free.
    EXPECT_EQ(table.OrderCount(), kOrders);
    std::vector<std::int32_t> seen;
    table.ForEachOrderAscending([&](const OrderData& data) {
        seen.push_back(data.id);
        EXPECT_EQ(data.title, "Fenster im Büro " + std::to_string(data.id));
        EXPECT_EQ(data.employeeId, 7);
    });
    EXPECT_EQ(seen, ids);
    EXPECT_TRUE(table.IsFree(ids[1] - 1));
    EXPECT_TRUE(table.IsFree(ids[1] + 1));
    EXPECT_EQ(table.LowestFreeId(), 0);
}

// A dropped table's blocks go back to the system (on a thread of their own, so the wait).
TEST(OrderTableMemory, ADroppedTableGivesItsMemoryBack) {
    platform::RecordingServices services;
    platform::ScopedServices scope{services};
    const std::int64_t before = ResidentBytes();
    if (before < 0) {
        GTEST_SKIP() << "no resident size on this system";
    }
    auto table = std::make_unique<COrderTable>();
    for (std::int32_t id = 0; id < 300000; ++id) {
        table->AddInternal(id, "Heizung im dritten Stock prüfen", "Technik", 2, 9);
    }
    const std::int64_t grown = ResidentBytes() - before;
    EXPECT_GT(grown, std::int64_t{16} << 20);
    table.reset();
    platform::WaitForReleasedMemory();
    EXPECT_LT(ResidentBytes() - before, grown / 4);
}

#ifndef _WIN32
// A process that forks and runs on in the child (these tests, the fault tests) must not have
// its blocks given back on a thread: a child made while that thread is at work hung at its end
// (in the thread's lock, or a sanitizer's). Only a program that asks for the thread gets it.
TEST(OrderTableMemory, AChildForkedWhileBlocksAreGivenBackFreesItsOwnAndEnds) {
    for (int round = 0; round < 20; ++round) {
        std::vector<platform::LargeBlock> blocks;
        for (int i = 0; i < 16; ++i) {
            blocks.push_back(platform::AllocateLargeBlock(std::size_t{2} << 20));
            blocks.back()[0] = 1;
        }
        blocks.clear();  // handed to the thread, which may be at work now
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            for (int i = 0; i < 4; ++i) {
                platform::LargeBlock own = platform::AllocateLargeBlock(std::size_t{2} << 20);
                own[0] = 1;
            }
            platform::WaitForReleasedMemory();
            std::exit(0);  // with the exit handlers (and the leak check) a user's child runs
        }
        int status = -1;
        pid_t ended = 0;
        for (int waited = 0; waited < 1000 && ended == 0; ++waited) {
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the child hung in round " << round;
        }
        ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    }
    platform::WaitForReleasedMemory();
}

// Pages of [block, block + size) still mapped.
std::size_t MappedPages(const char* block, std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t mapped = 0;
    for (std::size_t at = 0; at < size; at += page) {
        unsigned char resident = 0;
        // Fails with ENOMEM for a page that is not mapped.
        if (::mincore(const_cast<char*>(block) + at, page, &resident) == 0) {
            ++mapped;
        }
    }
    return mapped;
}

// Given back on the thread, a block goes a piece at a time, and every piece goes: the last,
// shorter one too, whatever the size.
TEST(OrderTableMemory, BlocksGivenBackOnTheThreadAreUnmappedWhole) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        platform::GiveBackLargeBlocksLater();
        int failures = 0;
        for (const std::size_t size : {std::size_t{1} << 20, (std::size_t{2} << 20) + 4096,
                                       (std::size_t{5} << 20) + 3, std::size_t{64} << 20}) {
            platform::LargeBlock block = platform::AllocateLargeBlock(size);
            for (std::size_t at = 0; at < size; at += 4096) {
                block[at] = 1;
            }
            const char* const where = block.get();
            block.reset();
            platform::WaitForReleasedMemory();
            failures += MappedPages(where, size) != 0 ? 1 : 0;
        }
        std::_Exit(failures);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "blocks left mapped";
}
#endif

}  // namespace
