#include "document/zelmora_doc.h"
#include "model/order_data.h"
#include "ui/order_info_dlg.h"
#include "ui/zelmora_view.h"

void CZelmoraView::OnOrderShow() {
    const CZelmoraDoc* document = GetDocument();
    const std::optional<std::int32_t> id = SelectedOrderId();
    if (document == nullptr || !id) {
        return;
    }
    COrderInfoDlg dlg;
    // A fresh record: an internal order leaves company empty, which marks it as internal.
    OrderData order;
    document->m_orderTable.GetData(*id, order);
    dlg.m_id = order.id;
    dlg.m_title = order.title;
    dlg.m_costCentre = order.costCentre;
    dlg.m_effort = order.effort;
    dlg.m_employeeId = order.employeeId;
    dlg.m_cost = order.cost;
    dlg.m_company = order.company;
    dlg.m_statusText = COrderInfoDlg::StatusText(order.status);
    // Read-only: whichever way it closes, nothing changes.
    dlg.DoModal();
}
