/*
 * Runs the new-order command: the type dialog picks the kind, the entry dialog of that kind
 * collects the texts, and the table gets the order. Only then is the document marked as modified
 * and a row put into the list. Every way out before that, by a closed dialog or a refused external
 * order, leaves document and list as they were.
 */
#include <string>

#include "document/zelmora_doc.h"
#include "model/order_status.h"
#include "platform/core/number_text.h"
#include "ui/external_order_dlg.h"
#include "ui/internal_order_dlg.h"
#include "ui/list_rows.h"
#include "ui/order_type_dlg.h"
#include "ui/zelmora_view.h"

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
    // One proposal serves both kinds, because internal and external orders share the table and its
    // IDs.
    const std::string proposedId = platform::DecimalText(table.LowestFreeId());

    NewRow row;
    // 0 is internal; every other value takes the external branch.
    if (typeDlg.m_nType == 0) {
        CInternalOrderDlg dlg;
        dlg.m_strId = proposedId;
        if (dlg.DoModal() != platform::IDOK) {
            return;
        }
        table.AddInternal(NumberOfText(dlg.m_strId), dlg.m_strTitle, dlg.m_strCostCentre,
                          NumberOfText(dlg.m_strEffort), NumberOfText(dlg.m_strEmployeeId));
        row = {dlg.m_strId, dlg.m_strTitle, dlg.m_strCostCentre, dlg.m_strEffort};
    } else {
        CExternalOrderDlg dlg;
        dlg.m_strId = proposedId;
        if (dlg.DoModal() != platform::IDOK) {
            return;
        }
        // A refusal has been reported by the table itself; nothing else is to be said or done.
        if (!table.AddExternal(NumberOfText(dlg.m_strId), dlg.m_strTitle, dlg.m_strCostCentre,
                               NumberOfText(dlg.m_strEffort), dlg.m_strCompany,
                               NumberOfText(dlg.m_strCost))) {
            return;
        }
        row = {dlg.m_strId, dlg.m_strTitle, dlg.m_strCostCentre, dlg.m_strEffort};
    }

    document->SetModifiedFlag(true);
    platform::CListCtrl& list = GetListCtrl();
    // The new order goes on top whatever its ID: with orders 0 to 4 listed, order 5 stands above 0
    // until the next fill sorts by ID. The insert must come first, or the texts below would
    // overwrite the row that was on top.
    list.InsertItem(0, row.id);
    list.SetItemText(0, 1, row.title);
    list.SetItemText(0, 2, row.costCentre);
    list.SetItemText(0, 3, row.effort);
    // The state is not read back from the table; the row is simply written as assigned.
    list.SetItemText(0, 4, list_rows::ListStatusText(StatusAssigned));
}
