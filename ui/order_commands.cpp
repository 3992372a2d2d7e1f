// The view's four order commands: new order, change of state, details, delete completed.
#include <string>

#include "document/zelmora_doc.h"
#include "model/order_data.h"
#include "model/order_status.h"
#include "platform/core/number_text.h"
#include "platform/core/services.h"
#include "ui/external_order_dlg.h"
#include "ui/internal_order_dlg.h"
#include "ui/list_rows.h"
#include "ui/order_edits.h"
#include "ui/order_info_dlg.h"
#include "ui/order_type_dlg.h"
#include "ui/status_dlg.h"
#include "ui/zelmora_view.h"

using platform::MessageButtons;
using platform::MessageIcon;
using platform::NumberOfText;

namespace {

// The new row shows the texts as typed: an Aufwand of "007" reads "007" until the next refill.
struct NewRow {
    std::string id;
    std::string title;
    std::string costCentre;
    std::string effort;
};

}  // namespace

void CZelmoraView::OnOrderNew() {
    CZelmoraDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    COrderTypeDlg typeDlg;
    if (typeDlg.DoModal() != platform::IDOK) {
        return;
    }
    COrderTable& table = document->m_orderTable;
    const std::string proposedId = ProposedOrderId(table);

    NewRow row;
    if (typeDlg.m_nType == 0) {
        CInternalOrderDlg dlg;
        dlg.m_strId = proposedId;
        if (dlg.DoModal() != platform::IDOK) {
            return;
        }
        const EntryTexts texts{
            dlg.m_strTitle, dlg.m_strCostCentre, dlg.m_strEffort, dlg.m_strEmployeeId, {}, {}};
        AddEnteredOrder(table, OrderKind::Internal, dlg.m_strId, texts);
        row = {dlg.m_strId, dlg.m_strTitle, dlg.m_strCostCentre, dlg.m_strEffort};
    } else {
        CExternalOrderDlg dlg;
        dlg.m_strId = proposedId;
        if (dlg.DoModal() != platform::IDOK) {
            return;
        }
        const EntryTexts texts{dlg.m_strTitle, dlg.m_strCostCentre, dlg.m_strEffort, {},
                               dlg.m_strCost,  dlg.m_strCompany};
        // A refusal has been reported by the table itself; nothing else is to be said or done.
        if (!AddEnteredOrder(table, OrderKind::External, dlg.m_strId, texts)) {
            return;
        }
        row = {dlg.m_strId, dlg.m_strTitle, dlg.m_strCostCentre, dlg.m_strEffort};
    }

    document->SetModifiedFlag(true);
    GetListCtrl().InsertItem(0, row.id);
    FitIdColumn(NumberOfText(row.id));
    SetCell(0, list_rows::kTitleColumn, row.title);
    SetCell(0, list_rows::kCostCentreColumn, row.costCentre);
    SetCell(0, list_rows::kEffortColumn, row.effort);
    SetCell(0, list_rows::kStatusColumn, StatusName(StatusAssigned));
}

void CZelmoraView::OnOrderStatus() {
    CZelmoraDoc* document = GetDocument();
    const std::optional<std::int32_t> id = SelectedOrderId();
    if (document == nullptr || !id) {
        return;
    }
    // The row to rewrite is the one under the mark, not the row numbered like the order.
    const int row = GetListCtrl().GetSelectionMark();
    COrderTable& table = document->m_orderTable;

    CStatusDlg dlg;
    table.GetStatus(*id, dlg.m_status);
    const int result = dlg.DoModal();
    if (result == platform::IDOK) {
        ChangeOrderStatus(table, *id, dlg.m_status);
        // Also when the state is the old one: the user confirmed a change.
        document->SetModifiedFlag(true);
        if (const std::string_view text = StatusName(dlg.m_status); !text.empty()) {
            SetCell(row, list_rows::kStatusColumn, text);
        }
    } else if (result == platform::IDCANCEL) {
        platform::Services().MessageBox(
            {"Abbruch!", "Abgebrochen...", MessageIcon::Error, MessageButtons::Ok, GetWindow()});
    }
}

void CZelmoraView::OnOrderShow() {
    const CZelmoraDoc* document = GetDocument();
    const std::optional<std::int32_t> id = SelectedOrderId();
    if (document == nullptr || !id) {
        return;
    }
    COrderInfoDlg dlg;
    OrderData order;
    document->m_orderTable.GetOrder(*id, order);
    dlg.m_id = order.id;
    dlg.m_title = order.title;
    dlg.m_costCentre = order.costCentre;
    dlg.m_effort = order.effort;
    dlg.m_employeeId = order.employeeId;
    dlg.m_cost = order.cost;
    // Empty for an internal order, which is how the dialog tells the two kinds apart.
    dlg.m_company = order.company;
    dlg.m_statusText = COrderInfoDlg::StatusText(order.status);
    // Read-only: whichever way it closes, nothing changes.
    dlg.DoModal();
}

void CZelmoraView::OnOrderDeleteDone() {
    CZelmoraDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    platform::IServices& services = platform::Services();
    const int answer =
        services.MessageBox({"Sind Sie sicher, daß Sie alle erledigten Aufträge löschen wollen?",
                             "Sicher?", MessageIcon::None, MessageButtons::YesNo, GetWindow()});
    if (answer != platform::IDYES) {
        services.MessageBox({"Der Vorgang wurde abgebrochen...", "Abbruch...", MessageIcon::Error,
                             MessageButtons::Ok, GetWindow()});
        return;
    }
    DeleteDoneOrders(document->m_orderTable);
    // Also when nothing was done: the user confirmed a change of the table.
    document->SetModifiedFlag(true);
    FillList();
    services.MessageBox({"Alle erledigten Aufträge wurden gelöscht...", "Erledigt...",
                         MessageIcon::Information, MessageButtons::Ok, GetWindow()});
}
