#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class COrderTable;

// The IDs of the orders a table held at one moment, by ascending ID and numbered from 0: which
// ID the n-th of them had. One bit per slot and a count per 512 slots instead of an ID per
// order, so that a list of ten million orders with gaps maps its rows in a few megabytes, built
// in a few milliseconds. Later changes of the table do not change it.
class OrderRanks {
  public:
    // The orders the table holds now. The memory is kept for the next one.
    void Take(const COrderTable& table);
    void Clear();
    bool Empty() const { return count == 0; }
    std::size_t Count() const { return count; }
    // The ID of the order of rank n (0: the lowest ID); -1 for n >= Count().
    std::int32_t IdAt(std::size_t n) const;

  private:
    static constexpr std::size_t kWordsPerBlock = 8;
    // Bit i of word i / 64 is set when slot i held an order.
    std::vector<std::uint64_t> bits;
    // The orders in the blocks before each block of kWordsPerBlock words.
    std::vector<std::uint32_t> before;
    std::size_t count = 0;
};
