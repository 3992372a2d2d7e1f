#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The states of an order. Passed and stored as a 32-bit signed integer, so a value read from a
// file may be anything; only the states of kStatuses are ever held by an order.
enum OrderStatus : std::int32_t {
    StatusAssigned = 0,
    StatusInProgress = 1,
    StatusAccepted = 2,
    StatusDone = 3,
};

// One state and its words.
struct StatusInfo {
    OrderStatus status;
    // The one spelling that the list, the status dialog, the reports and the import share.
    const char* name;
    // The details dialog's spelling, which differs for one state.
    const char* detailsName;
};

// Every state, in the order of their values: the one table that the list, the status and
// details dialogs, the reports and the import follow. A new state is a value above and a row
// here (the status dialog then wants its radio button).
inline constexpr auto kStatuses = std::to_array<StatusInfo>({
    {StatusAssigned, "vergeben", "vergeben"},
    {StatusInProgress, "in Arbeit", "inArbeit"},
    {StatusAccepted, "abgenommen", "abgenommen"},
    {StatusDone, "erledigt", "erledigt"},
});

namespace order_status_detail {
constexpr bool InValueOrder() {
    for (std::size_t i = 0; i < kStatuses.size(); ++i) {
        if (kStatuses[i].status != static_cast<std::int32_t>(i)) {
            return false;
        }
    }
    return true;
}
}  // namespace order_status_detail
// A state's value is its row, so that a value leads to its words without a search.
static_assert(order_status_detail::InValueOrder(), "kStatuses must list the states 0, 1, 2, …");

// The number of states: the values 0 … kStatusCount - 1.
inline constexpr std::int32_t kStatusCount = static_cast<std::int32_t>(kStatuses.size());

inline constexpr bool IsValidStatus(std::int32_t status) {
    return status >= 0 && status < kStatusCount;
}

// The name of a state as the list and the reports show it; empty for a value that is no state.
inline std::string_view StatusName(std::int32_t status) {
    return IsValidStatus(status) ? kStatuses[static_cast<std::size_t>(status)].name
                                 : std::string_view();
}
