#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class COrderTable;

// The order in which a save writes the records. The reader charges external orders to a fresh
// budget in file order, so the usual descending ID order can lose an order whose acceptance
// depended on a credit that is written after it, or on one that is gone (deleted, replaced).
struct WritingOrder {
    // The IDs in the order to write them; empty when descending ID order replays whole, which
    // keeps every file that replays whole byte for byte as it always was.
    std::optional<std::vector<std::int32_t>> ids;
    // The external orders that the budget would still refuse when the file is read back, in
    // no order of the records found: these would be lost.
    std::vector<std::int32_t> lost;
};

// readOrder: the IDs of the external orders in the order a load charged them, the last charge
// of an ID counting. The orders replayed whole in that order once, so it is tried before any
// other when descending ID order does not replay whole.
WritingOrder PlanWritingOrder(const COrderTable& table,
                              std::span<const std::int32_t> readOrder = {});
