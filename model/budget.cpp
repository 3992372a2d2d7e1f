#include "model/budget.h"

#include <limits>

void CBudget::Reset() {
    remaining = kStartingBudget;
    maxDailyRate = kMaxDailyRate;
}

bool CBudget::Charge(std::int32_t cost, std::int32_t effort) {
    if (cost > remaining) {
        return false;
    }
    // Effort 0 gives no daily rate at all: refuse rather than divide by zero. The quotient is
    // formed in 64 bits so that the smallest cost over effort -1 does not overflow (and refuses).
    if (effort == 0) {
        return false;
    }
    const std::int64_t dailyRate = std::int64_t{cost} / std::int64_t{effort};
    if (dailyRate > maxDailyRate) {
        return false;
    }
    const std::int64_t left = std::int64_t{remaining} - std::int64_t{cost};
    if (left < 0 || left > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    remaining = static_cast<std::int32_t>(left);
    return true;
}
