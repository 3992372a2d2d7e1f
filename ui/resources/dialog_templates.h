#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/order_status.h"
#include "platform/core/dialog_template.h"

// Dialog templates of the order dialogs and the numbers of their controls.

constexpr int IDD_INTERNAL_ORDER = 130;
constexpr int IDD_EXTERNAL_ORDER = 131;
constexpr int IDD_ORDER_TYPE = 132;
constexpr int IDD_ORDER_INFO = 133;
constexpr int IDD_STATUS = 135;

// Order type dialog
constexpr int IDC_RADIO_INTERNAL = 1000;
constexpr int IDC_RADIO_EXTERNAL = 1001;

// Entry and details dialogs
constexpr int IDC_ORDER_ID = 1002;
constexpr int IDC_TITLE = 1003;
constexpr int IDC_COST_CENTRE = 1004;
constexpr int IDC_EFFORT = 1005;
constexpr int IDC_EMPLOYEE_ID = 1006;
constexpr int IDC_COST = 1007;
constexpr int IDC_COMPANY = 1008;
constexpr int IDC_STATUS_TEXT = 1009;
constexpr int IDC_LABEL_EMPLOYEE_ID = 1010;
constexpr int IDC_LABEL_COST = 1011;
constexpr int IDC_LABEL_COMPANY = 1012;

// Status dialog: the numbers do not follow the buttons' order on screen.
constexpr int IDC_STATUS_DONE = 1011;
constexpr int IDC_STATUS_ASSIGNED = 1012;
constexpr int IDC_STATUS_ACCEPTED = 1013;
constexpr int IDC_STATUS_IN_PROGRESS = 1014;

// One radio button per order state: the state, the button's number, and its place from the top
// and its width in dialog units. Its text is the state's word. The template, the dialog's start
// and its click handlers all follow this table.
struct StatusRadio {
    std::int32_t status;
    int controlId;
    int y;
    int cx;
};
inline constexpr auto kStatusRadios = std::to_array<StatusRadio>({
    {StatusAssigned, IDC_STATUS_ASSIGNED, 21, 46},
    {StatusInProgress, IDC_STATUS_IN_PROGRESS, 43, 41},
    {StatusAccepted, IDC_STATUS_ACCEPTED, 64, 59},
    {StatusDone, IDC_STATUS_DONE, 85, 39},
});

namespace dialog_templates_detail {
constexpr bool OneRadioPerState() {
    if (kStatusRadios.size() != kStatuses.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kStatusRadios.size(); ++i) {
        if (kStatusRadios[i].status != kStatuses[i].status) {
            return false;
        }
    }
    return true;
}
}  // namespace dialog_templates_detail
static_assert(dialog_templates_detail::OneRadioPerState(),
              "kStatusRadios needs one button per state of kStatuses, in the same order");

const platform::DialogTemplate& InternalOrderTemplate();  // 130
const platform::DialogTemplate& ExternalOrderTemplate();  // 131
const platform::DialogTemplate& OrderTypeTemplate();      // 132
const platform::DialogTemplate& OrderInfoTemplate();      // 133
const platform::DialogTemplate& StatusTemplate();         // 135
