#include "document/zelmora_doc.h"
#include "platform/core/services.h"
#include "ui/list_rows.h"
#include "ui/status_dlg.h"
#include "ui/zelmora_view.h"

namespace {

constexpr int kStatusColumn = 4;

}  // namespace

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
        table.SetStatus(dlg.m_status, *id);
        // Also when the state is the old one: the user confirmed a change.
        document->SetModifiedFlag(true);
        if (const std::string text = list_rows::ListStatusText(dlg.m_status); !text.empty()) {
            GetListCtrl().SetItemText(row, kStatusColumn, text);
        }
    } else if (result == platform::IDCANCEL) {
        platform::Services().MessageBox({"Abbruch!", "Abgebrochen...", platform::MessageIcon::Error,
                                         platform::MessageButtons::Ok, GetWindow()});
    }
}
