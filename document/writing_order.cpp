#include "document/writing_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "model/budget.h"
#include "model/order_table.h"

namespace {

struct Charge {
    std::int32_t id;
    std::int32_t cost;
    std::int32_t effort;
};

// The external orders of the table, descending by ID.
std::vector<Charge> ExternalCharges(const COrderTable& table) {
    std::vector<Charge> charges;
    table.ForEachOrderViewDescending([&](const OrderView& data) {
        if (!data.company.empty()) {
            charges.push_back({data.id, data.cost, data.effort});
        }
    });
    return charges;
}

// Charges in the given sequence against a fresh budget, as the reader will; the refused IDs.
std::vector<std::int32_t> Replay(const std::vector<Charge>& sequence) {
    CBudget budget;
    std::vector<std::int32_t> refused;
    for (const Charge& c : sequence) {
        if (!budget.Charge(c.cost, c.effort)) {
            refused.push_back(c.id);
        }
    }
    return refused;
}

// A sequence that keeps the remaining budget between 0 and the 32-bit limit: credits (negative
// costs) while they fit below the limit, smallest first; when none fits, the largest debit that
// the remaining budget still covers. Debits alone can go in any order, and credits alone too, so
// this finds a whole replay whenever the credits do not push the budget near the 32-bit limit,
// and keeps as much as it can otherwise.
std::vector<Charge> GreedySequence(const std::vector<Charge>& charges) {
    std::vector<Charge> credits;
    std::multimap<std::int32_t, Charge> debits;
    for (const Charge& c : charges) {
        if (c.cost < 0) {
            credits.push_back(c);
        } else {
            debits.emplace(c.cost, c);
        }
    }
    std::stable_sort(credits.begin(), credits.end(),
                     [](const Charge& a, const Charge& b) { return a.cost > b.cost; });
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::vector<Charge> sequence;
    sequence.reserve(charges.size());
    std::vector<Charge> stuck;
    CBudget budget;
    std::size_t nextCredit = 0;
    for (;;) {
        while (nextCredit < credits.size() &&
               std::int64_t{budget.Remaining()} - credits[nextCredit].cost <= kLimit) {
            const Charge& c = credits[nextCredit++];
            // A credit the budget refuses anyway (no daily rate) goes last, with the lost.
            (budget.Charge(c.cost, c.effort) ? sequence : stuck).push_back(c);
        }
        auto fit = debits.upper_bound(budget.Remaining());
        if (fit == debits.begin()) {
            break;
        }
        --fit;
        const Charge c = fit->second;
        debits.erase(fit);
        (budget.Charge(c.cost, c.effort) ? sequence : stuck).push_back(c);
    }
    sequence.insert(sequence.end(), credits.begin() + static_cast<std::ptrdiff_t>(nextCredit),
                    credits.end());
    for (const auto& [cost, c] : debits) {
        sequence.push_back(c);
    }
    sequence.insert(sequence.end(), stuck.begin(), stuck.end());
    return sequence;
}

}  // namespace

WritingOrder PlanWritingOrder(const COrderTable& table) {
    const std::vector<Charge> descending = ExternalCharges(table);
    WritingOrder plan;
    plan.lost = Replay(descending);
    if (plan.lost.empty()) {
        return plan;
    }
    const std::vector<Charge> sequence = GreedySequence(descending);
    std::vector<std::int32_t> lost = Replay(sequence);
    if (lost.size() >= plan.lost.size()) {
        // No better than the usual order: keep the file as it has always been written.
        return plan;
    }
    plan.lost = std::move(lost);
    // The usual order, with the external orders' places taken by the replayable sequence.
    std::vector<std::int32_t> ids;
    auto next = sequence.begin();
    table.ForEachOrderViewDescending([&](const OrderView& data) {
        ids.push_back(data.company.empty() ? data.id : (next++)->id);
    });
    plan.ids = std::move(ids);
    return plan;
}
