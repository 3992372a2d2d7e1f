#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CZelmoraDoc;

// What the document an import adds to says of its own records before anything is written.
namespace zmr {

// How many of the document's records its load did not keep: refused by the budget, neither
// kind, or replaced by a later record with the same ID. Rewriting the file would lose them.
std::int64_t RecordsNotKept(const CZelmoraDoc& doc);

// One line for each record the load dropped other than by the budget (whose refusals the load
// has named already), by record and ID as the budget's lines do; a last line counts those
// beyond the ones the document kept names of.
std::vector<std::string> DroppedRecordLines(const CZelmoraDoc& doc);

// The line that ends an import that writes nothing because count records would be lost;
// quotedName is the document's name in „…“.
std::string RecordsNotKeptLine(std::int64_t count, const std::string& quotedName);

}  // namespace zmr
