#include "ui/order_type_dlg.h"

#include "ui/resources/dialog_templates.h"

COrderTypeDlg::COrderTypeDlg(QWidget* parent) : CDialog(OrderTypeTemplate(), parent) {}

void COrderTypeDlg::DoDataExchange(platform::CDataExchange* pDX) {
    platform::DDX_Radio(pDX, IDC_RADIO_INTERNAL, m_nType);
}

// The exchange leaves both buttons unchecked for -1; the dialog always offers the internal kind.
bool COrderTypeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CheckRadioButton(IDC_RADIO_INTERNAL, IDC_RADIO_EXTERNAL, IDC_RADIO_INTERNAL);
    return true;
}
