#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/zmr/command_line.h"
#include "tools/zmr/output.h"

class QIODevice;

// zmr check: what opening a file would not take as it stands, so that a user learns before
// saving what a save would drop.
namespace zmr {

struct CheckResult {
    // One German line per finding, in file order: "Datensatz 3, ID 7: …".
    std::vector<std::string> findings;
    std::int32_t records = 0;  // records read whole
    // The reading stopped here (the file ends early, or cannot be read); empty otherwise.
    std::string stopped;
};

// Reads the records as a load does, charging a fresh budget in file order, and names every
// record that the load would refuse (an ID out of range fails the whole open) or skip (a company
// name with an employee ID, a record the budget refuses), every ID a later record replaces, and
// every state outside 0..3, which the load leaves "vergeben", and bytes after the last record,
// which the load does not read. Last, the orders that a save could not write so that the next
// open takes them back. The device must tell its size (a file or a buffer).
CheckResult CheckRecords(QIODevice& device);

// The same with each finding handed to found as it is made, so that none is held: a file of a
// million refused records gives a million lines.
struct CheckTally {
    std::size_t findings = 0;
    std::int32_t records = 0;
    std::string stopped;
};
using FindingSink = std::function<void(const std::string& finding)>;
CheckTally CheckRecords(QIODevice& device, const FindingSink& found);

int RunCheck(const Invocation& invocation, BufferedWriter& out, std::FILE* errors);

}  // namespace zmr
