#include "ui/status_dlg.h"

#include "model/order_status.h"
#include "ui/resources/dialog_templates.h"

namespace {

constexpr StatusRadio kStatusRadios[] = {
    {IDC_STATUS_ASSIGNED, StatusAssigned},
    {IDC_STATUS_IN_PROGRESS, StatusInProgress},
    {IDC_STATUS_ACCEPTED, StatusAccepted},
    {IDC_STATUS_DONE, StatusDone},
};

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

const platform::CommandMapEntry<CStatusDlg> CStatusDlg::messageMap[4] = {
    {IDC_STATUS_ASSIGNED, &CStatusDlg::OnAssigned},
    {IDC_STATUS_IN_PROGRESS, &CStatusDlg::OnInProgress},
    {IDC_STATUS_ACCEPTED, &CStatusDlg::OnAccepted},
    {IDC_STATUS_DONE, &CStatusDlg::OnDone},
};

CStatusDlg::CStatusDlg(QWidget* parent) : CDialog(StatusTemplate(), parent) {}

bool CStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (const int id = StatusRadioId(m_status); id != 0) {
        CheckRadioButton(IDC_STATUS_DONE, IDC_STATUS_IN_PROGRESS, id);
    }
    return true;
}

bool CStatusDlg::OnCommand(int controlId) {
    return platform::DispatchCommand(*this, messageMap, static_cast<unsigned>(controlId)) ||
           CDialog::OnCommand(controlId);
}

void CStatusDlg::OnAssigned() {
    m_status = StatusAssigned;
}

void CStatusDlg::OnInProgress() {
    m_status = StatusInProgress;
}

void CStatusDlg::OnAccepted() {
    m_status = StatusAccepted;
}

void CStatusDlg::OnDone() {
    m_status = StatusDone;
}
