#include "document/writing_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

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
    // Those without a company are read back as internal ones: the reader charges none of them.
    table.ForEachExternalViewDescending([&](const OrderView& data) {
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

// The charges in the order their IDs were last charged by the load; those it did not charge
// (added since) after them, by descending ID.
std::vector<Charge> ReadSequence(const std::vector<Charge>& descending,
                                 std::span<const std::int32_t> readOrder) {
    std::vector<std::pair<std::int32_t, std::size_t>> places;
    places.reserve(readOrder.size());
    for (std::size_t i = 0; i < readOrder.size(); ++i) {
        places.emplace_back(readOrder[i], i);
    }
    std::sort(places.begin(), places.end());
    constexpr std::size_t kNotRead = std::numeric_limits<std::size_t>::max();
    std::vector<std::pair<std::size_t, Charge>> keyed;
    keyed.reserve(descending.size());
    for (const Charge& c : descending) {
        // The last charge of the ID is the order that stayed in its slot.
        auto last = std::upper_bound(places.begin(), places.end(), std::pair{c.id, kNotRead - 1});
        const bool read = last != places.begin() && (last - 1)->first == c.id;
        keyed.emplace_back(read ? (last - 1)->second : kNotRead, c);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Charge> sequence;
    sequence.reserve(keyed.size());
    for (const auto& [place, c] : keyed) {
        sequence.push_back(c);
    }
    return sequence;
}

}  // namespace

WritingOrder PlanWritingOrder(const COrderTable& table, std::span<const std::int32_t> readOrder) {
    const std::vector<Charge> descending = ExternalCharges(table);
    WritingOrder plan;
    plan.lost = Replay(descending);
    if (plan.lost.empty()) {
        return plan;
    }
    // The order of the load first, then the heuristic; the first that keeps everything, or
    // else the one that keeps the most, wins.
    std::optional<std::vector<Charge>> best;
    if (!readOrder.empty()) {
        std::vector<Charge> read = ReadSequence(descending, readOrder);
        std::vector<std::int32_t> lost = Replay(read);
        if (lost.size() < plan.lost.size()) {
            plan.lost = std::move(lost);
            best = std::move(read);
        }
    }
    if (!plan.lost.empty()) {
        std::vector<Charge> greedy = GreedySequence(descending);
        std::vector<std::int32_t> lost = Replay(greedy);
        if (lost.size() < plan.lost.size()) {
            plan.lost = std::move(lost);
            best = std::move(greedy);
        }
    }
    if (!best) {
        // No better than the usual order: keep the file as it has always been written.
        return plan;
    }
    const std::vector<Charge>& sequence = *best;
    // The usual order, with the external orders' places taken by the replayable sequence.
    std::vector<std::int32_t> ids;
    auto next = sequence.begin();
    table.ForEachOrderViewDescending([&](const OrderView& data) {
        ids.push_back(data.company.empty() ? data.id : (next++)->id);
    });
    plan.ids = std::move(ids);
    return plan;
}
