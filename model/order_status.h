#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The word for each state, by its value: the one spelling that the list, the status dialog, the
// reports and the import share. The details dialog alone spells one of them differently (see
// COrderInfoDlg::StatusText).
inline constexpr std::array<const char*, 4> kStatusNames = {"vergeben", "in Arbeit", "abgenommen",
                                                            "erledigt"};

// The name of a state as the list and the reports show it; empty for a value that is no state.
inline std::string_view StatusName(std::int32_t status) {
    return IsValidStatus(status) ? kStatusNames[static_cast<std::size_t>(status)]
                                 : std::string_view();
}
