/*
 * Carries the edits of an external order into string members and holds the dialog open until its
 * rules pass. Cost and effort stay text here, so the rules do the range checks.
 */
#include "ui/external_order_dlg.h"

#include "ui/entry_rules.h"
#include "ui/resources/dialog_templates.h"

CExternalOrderDlg::CExternalOrderDlg(QWidget* parent) : CDialog(ExternalOrderTemplate(), parent) {}

void CExternalOrderDlg::DoDataExchange(platform::CDataExchange* pDX) {
    platform::DDX_Text(pDX, IDC_COMPANY, m_strCompany);
    platform::DDX_Text(pDX, IDC_ORDER_ID, m_strId);
    platform::DDX_Text(pDX, IDC_COST, m_strCost);
    platform::DDX_Text(pDX, IDC_COST_CENTRE, m_strCostCentre);
    platform::DDX_Text(pDX, IDC_TITLE, m_strTitle);
    platform::DDX_Text(pDX, IDC_EFFORT, m_strEffort);
}

void CExternalOrderDlg::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    // employeeId stays empty, which is harmless because the external table has no rule for it.
    EntryTexts texts;
    texts.title = m_strTitle;
    texts.costCentre = m_strCostCentre;
    texts.effort = m_strEffort;
    texts.cost = m_strCost;
    texts.company = m_strCompany;
    if (CheckEntryRules(*this, ExternalOrderRules(), texts)) {
        CDialog::OnOK();
    }
}
