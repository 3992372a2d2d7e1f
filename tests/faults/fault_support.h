#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/zelmora_doc.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_bytes.h"

namespace faults {

using testing_bytes::Hex;

// Adds count orders with IDs firstId, firstId + 1, ...: internal and external alternately,
// with umlauts in the texts; externals cost 1 a day, so up to 300000 orders fit the budget.
void AddOrders(CZelmoraDoc& doc, std::int32_t count, std::int32_t firstId = 0,
               const std::string& tag = "A");

// What a save of the document writes.
QByteArray SavedBytes(CZelmoraDoc& doc);

using testing_bytes::ReadFileBytes;
using testing_bytes::WriteFileBytes;
// Names in a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const QString& folder);

std::vector<OrderData> OrdersOf(const COrderTable& table);

// Key/value lines a child process hands back to the test.
using Report = std::map<std::string, std::string>;

struct ChildOutcome {
    bool exitedNormally = false;
    int exitCode = -1;
    int signal = 0;
    Report report;
};

// Runs body in a forked child with a time limit and returns what it reported. The child ends
// with _exit, so nothing of the test's own state runs twice.
ChildOutcome RunInChild(const std::function<Report()>& body, unsigned timeoutSeconds = 120);

// Peak resident memory of the calling process so far, in KiB.
long PeakRssKib();

// In a child: drops root to the user "nobody" (65534). False when that is not possible.
bool BecomeUnprivileged(std::string& why);

}  // namespace faults
