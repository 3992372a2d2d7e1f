#include "ui/order_info_dlg.h"

#include "model/order_status.h"
#include "ui/resources/dialog_templates.h"

COrderInfoDlg::COrderInfoDlg(QWidget* parent) : CDialog(OrderInfoTemplate(), parent) {}

COrderInfoDlg::~COrderInfoDlg() = default;

// The details dialog's own spelling of each state (kStatuses); empty for a value that is no
// state.
std::string COrderInfoDlg::StatusText(std::int32_t status) {
    return IsValidStatus(status) ? kStatuses[static_cast<std::size_t>(status)].detailsName
                                 : std::string();
}

void COrderInfoDlg::DoDataExchange(platform::CDataExchange* pDX) {
    platform::DDX_Text(pDX, IDC_COMPANY, m_company);
    platform::DDX_Text(pDX, IDC_COST_CENTRE, m_costCentre);
    platform::DDX_Text(pDX, IDC_TITLE, m_title);
    platform::DDX_Text(pDX, IDC_ORDER_ID, m_id);
    platform::DDX_Text(pDX, IDC_EFFORT, m_effort);
    platform::DDX_Text(pDX, IDC_STATUS_TEXT, m_statusText);
    platform::DDX_Text(pDX, IDC_EMPLOYEE_ID, m_employeeId);
    platform::DDX_Text(pDX, IDC_COST, m_cost);
}

// A company name marks an external order, whatever its employee ID.
bool COrderInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_company.empty()) {
        ShowDlgItem(IDC_COMPANY);
        ShowDlgItem(IDC_LABEL_COMPANY);
        ShowDlgItem(IDC_COST);
        ShowDlgItem(IDC_LABEL_COST);
    } else if (m_employeeId != 0) {
        ShowDlgItem(IDC_EMPLOYEE_ID);
        ShowDlgItem(IDC_LABEL_EMPLOYEE_ID);
    }
    return true;
}
