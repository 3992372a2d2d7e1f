#pragma once

#include <cstdint>

class COrderTable;

namespace bench {

// Fills an empty table with `count` orders, IDs 0, stride, 2 * stride, ...: German titles of 10 to
// 60 characters, cost centres, about one external order in ten with a company name. Costs are
// spread so that every external order passes the budget: each takes at most its share of the
// 150000, so with 100 000 external orders the costs are 0 or 1. Deterministic for a seed.
void GenerateOrders(std::int32_t count, std::uint32_t seed, COrderTable& table,
                    std::int32_t stride = 1);

// Order-sensitive checksum over every field of every order, for checking that a table read back
// from a file holds exactly what was written.
std::uint64_t TableChecksum(const COrderTable& table);

}  // namespace bench
