#pragma once

#include <cstdint>

// The four states of an order. Passed and stored as a 32-bit signed integer, so a value read
// from a file may be anything; only these four are ever held by an order.
enum OrderStatus : std::int32_t {
    StatusAssigned = 0,
    StatusInProgress = 1,
    StatusAccepted = 2,
    StatusDone = 3,
};

inline bool IsValidStatus(std::int32_t status) {
    return status >= StatusAssigned && status <= StatusDone;
}
