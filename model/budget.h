#pragma once

#include <cstdint>

// Limits external orders: a total from which every accepted cost is deducted and a highest
// cost per day of effort.
class CBudget {
  public:
    static constexpr std::int32_t kStartingBudget = 150000;
    static constexpr std::int32_t kMaxDailyRate = 2400;

    CBudget() { Reset(); }
    virtual ~CBudget() = default;

    void Reset();
    // True when accepted (remaining lowered by cost); a refusal changes nothing.
    bool Charge(std::int32_t cost, std::int32_t effort);

    std::int32_t Remaining() const { return remaining; }
    std::int32_t MaxDailyRate() const { return maxDailyRate; }

  private:
    std::int32_t remaining = kStartingBudget;
    std::int32_t maxDailyRate = kMaxDailyRate;
};
