#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

#include "model/budget.h"

namespace {

struct ChargeCase {
    std::int32_t cost;
    std::int32_t effort;
    bool accepted;
    std::int32_t remainingAfter;
};

class BudgetCharge : public ::testing::TestWithParam<ChargeCase> {};

// "Cost2400Effort1", "CostMinus100Effort0": the case's own numbers as its name.
std::string Signed(std::int32_t value) {
    return value < 0 ? "Minus" + std::to_string(-static_cast<std::int64_t>(value))
                     : std::to_string(value);
}
void PrintTo(const ChargeCase& c, std::ostream* os) {
    *os << "cost " << c.cost << ", effort " << c.effort << (c.accepted ? ": accepted" : ": refused")
        << ", " << c.remainingAfter << " left";
}
std::string ChargeCaseName(const ::testing::TestParamInfo<ChargeCase>& info) {
    return "Cost" + Signed(info.param.cost) + "Effort" + Signed(info.param.effort);
}

TEST_P(BudgetCharge, FromTheStartingValues) {
    const ChargeCase& c = GetParam();
    CBudget budget;
    EXPECT_EQ(budget.Charge(c.cost, c.effort), c.accepted);
    EXPECT_EQ(budget.Remaining(), c.remainingAfter);
    EXPECT_EQ(budget.MaxDailyRate(), CBudget::kMaxDailyRate);  // a charge leaves the rate
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, BudgetCharge,
    ::testing::Values(ChargeCase{2400, 1, true, 147600},       // quotient exactly the rate
                      ChargeCase{2401, 1, false, 150000},      // above the daily rate
                      ChargeCase{150000, 63, true, 0},         // whole budget at 63 days
                      ChargeCase{150000, 62, false, 150000},   // above the daily rate
                      ChargeCase{150001, 365, false, 150000},  // more than remains
                      ChargeCase{150000, 365, true, 0},
                      ChargeCase{-100, 1, true, 150100},  // a negative cost raises the budget
                      ChargeCase{0, 1, true, 150000},
                      ChargeCase{4801, 2, true, 145199},   // truncation: 2 * rate + 1 passes
                      ChargeCase{4802, 2, false, 150000},  // 2 * rate + 2 does not
                      // What would remain exceeds INT_MAX.
                      ChargeCase{-(INT_MAX - 150000) - 1, 1, false, 150000},
                      ChargeCase{-(INT_MAX - 150000), 1, true, INT_MAX},
                      ChargeCase{INT_MIN, 1, false, 150000},
                      // No daily rate can be formed: refused, never a fault.
                      ChargeCase{100, 0, false, 150000}, ChargeCase{0, 0, false, 150000},
                      ChargeCase{-100, 0, false, 150000},
                      // The quotient 2^31 does not fit in 32 bits and is above the rate.
                      ChargeCase{INT_MIN, -1, false, 150000},
                      // A negative effort turns a positive cost into a negative quotient.
                      ChargeCase{1000, -1, true, 149000}),
    ChargeCaseName);

TEST(Budget, EmptyBudgetRefusesUntilReset) {
    CBudget budget;
    ASSERT_TRUE(budget.Charge(150000, 365));
    EXPECT_FALSE(budget.Charge(1, 1));
    EXPECT_EQ(budget.Remaining(), 0);
    budget.Reset();
    EXPECT_EQ(budget.Remaining(), 150000);
    EXPECT_TRUE(budget.Charge(1, 1));
    EXPECT_EQ(budget.Remaining(), 149999);
}

TEST(Budget, ChargeEqualToRemainingLeavesZeroAndRateNeverChanges) {
    CBudget budget;
    ASSERT_TRUE(budget.Charge(100000, 100));
    EXPECT_FALSE(budget.Charge(50001, 100));
    EXPECT_TRUE(budget.Charge(50000, 100));
    EXPECT_EQ(budget.Remaining(), 0);
    EXPECT_EQ(budget.MaxDailyRate(), 2400);
}

}  // namespace
