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
