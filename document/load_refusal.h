#pragma once

#include <cstdint>

// An external record that the budget refused while a file was read: which record of the file
// (counted from 1), its order ID, and the two values the budget judged.
struct LoadRefusal {
    std::int32_t record;
    std::int32_t id;
    std::int32_t cost;
    std::int32_t effort;
};

// A record that a load read but did not keep, other than by the budget's refusal: one with a
// company name and an employee ID (neither kind, skipped), or one whose order took the place of
// an earlier record's with the same ID (that earlier record is then gone).
struct DroppedRecord {
    enum class Why : std::uint8_t { NeitherKind, Replaced };
    std::int32_t record;
    std::int32_t id;
    Why why;
};
