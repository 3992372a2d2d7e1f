/*
 * Carries the edits of an internal order into string members, and OK passes them through the
 * internal rules before the base class may close the dialog.
 */
#include "ui/internal_order_dlg.h"

#include "ui/entry_rules.h"
#include "ui/resources/dialog_templates.h"

CInternalOrderDlg::CInternalOrderDlg(QWidget* parent) : CDialog(InternalOrderTemplate(), parent) {}

void CInternalOrderDlg::DoDataExchange(platform::CDataExchange* pDX) {
    platform::DDX_Text(pDX, IDC_ORDER_ID, m_strId);
    platform::DDX_Text(pDX, IDC_COST_CENTRE, m_strCostCentre);
    platform::DDX_Text(pDX, IDC_TITLE, m_strTitle);
    platform::DDX_Text(pDX, IDC_EMPLOYEE_ID, m_strEmployeeId);
    platform::DDX_Text(pDX, IDC_EFFORT, m_strEffort);
}

void CInternalOrderDlg::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    // cost and company stay empty: the internal table does not test them, while the external one
    // would fail on both.
    EntryTexts texts;
    texts.title = m_strTitle;
    texts.costCentre = m_strCostCentre;
    texts.effort = m_strEffort;
    texts.employeeId = m_strEmployeeId;
    if (CheckEntryRules(*this, InternalOrderRules(), texts)) {
        CDialog::OnOK();
    }
}
