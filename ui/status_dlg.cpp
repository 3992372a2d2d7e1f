/*
 * Links an order's state with the radio buttons in both directions, by way of kStatusRadios: the
 * start looks up the button for m_status, and a click finds the handler that stores its state. A
 * click changes m_status at once, so a caller must use the value only after OK.
 */
#include "ui/status_dlg.h"

#include <algorithm>

namespace {

// The status buttons' lowest and highest numbers: the range that the dialog's start resets.
constexpr auto kRadioIds = std::minmax_element(
    kStatusRadios.begin(), kStatusRadios.end(),
    [](const StatusRadio& a, const StatusRadio& b) { return a.controlId < b.controlId; });
// Gives 1011 and 1014, though the table starts with button 1012.
constexpr int kFirstRadioId = kRadioIds.first->controlId;
constexpr int kLastRadioId = kRadioIds.second->controlId;

}  // namespace

std::span<const StatusRadio> StatusRadios() {
    return kStatusRadios;
}

int StatusRadioId(std::int32_t status) {
    for (const StatusRadio& radio : kStatusRadios) {
        if (radio.status == status) {
            return radio.controlId;
        }
    }
    return 0;
}

const std::array<platform::CommandMapEntry<CStatusDlg>, kStatusRadios.size()>
    CStatusDlg::messageMap = MessageMap(std::make_index_sequence<kStatusRadios.size()>());

CStatusDlg::CStatusDlg(QWidget* parent) : CDialog(StatusTemplate(), parent) {}

bool CStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // With m_status at -1 the lookup gives 0 and no button is checked.
    if (const int id = StatusRadioId(m_status); id != 0) {
        CheckRadioButton(kFirstRadioId, kLastRadioId, id);
    }
    return true;
}

bool CStatusDlg::OnCommand(int controlId) {
    return platform::DispatchCommand(*this, messageMap, static_cast<unsigned>(controlId)) ||
           CDialog::OnCommand(controlId);
}
