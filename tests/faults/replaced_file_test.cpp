// A save over a file hands the replaced file's last handle to the giving-back thread (in a
// program that asked for it, as the window does): the save must still leave the new content,
// no handle behind once the thread is done, and the name free for the next save at once.
#include "tests/faults/fault_support.h"

#include "platform/core/large_blocks.h"
#include "platform/core/services.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace faults;

namespace {

std::size_t OpenDescriptors() {
    return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

TEST(ReplacedFile, ClosedOnTheGivingBackThreadAndNeverInTheWay) {
    if (!QDir("/proc/self/fd").exists()) {
        GTEST_SKIP() << "no /proc/self/fd here";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("orders.zmr");
    // In a child: the thread, once asked for, stays for the rest of the process.
    const ChildOutcome outcome = RunInChild([&] {
        platform::GiveBackLargeBlocksLater();
        platform::RecordingServices services;
        platform::ScopedServices scope(services);
        Report report;
        CZelmoraDoc doc;
        AddOrders(doc, 3000, 0, "erst");
        if (!doc.OnSaveDocument(path.toStdString())) {
            return Report{{"exception", "the first save failed"}};
        }
        const std::size_t before = OpenDescriptors();
        // One save right after the other: each replaces the file the one before wrote, whose
        // handle may still be waiting to be closed (and holds its lock).
        for (int round = 0; round < 5; ++round) {
            CZelmoraDoc next;
            AddOrders(next, 3000 + round, 0, "runde" + std::to_string(round));
            if (!next.OnSaveDocument(path.toStdString())) {
                report["failed_round"] = std::to_string(round);
                report["text"] = services.messages.empty() ? "" : services.messages.back().text;
                return report;
            }
            if (round == 4 && ReadFileBytes(path) != SavedBytes(next)) {
                report["exception"] = "the last save's bytes are not in the file";
            }
        }
        platform::WaitForReleasedMemory();
        report["left_open"] = std::to_string(OpenDescriptors() - before);
        report["messages"] = std::to_string(services.messages.size());
        return report;
    });
    ASSERT_TRUE(outcome.exitedNormally) << "signal " << outcome.signal;
    const Report& report = outcome.report;
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    ASSERT_EQ(report.count("failed_round"), 0u)
        << "round " << report.at("failed_round") << ": " << report.at("text");
    EXPECT_EQ(report.at("left_open"), "0");
    EXPECT_EQ(report.at("messages"), "0");
    // Nothing beside the file: no temporary or backup of the saves.
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"orders.zmr"});
}

}  // namespace
