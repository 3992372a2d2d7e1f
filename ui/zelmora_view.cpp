#include "ui/zelmora_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/zelmora_doc.h"
#include "ui/command_ids.h"
#include "ui/list_rows.h"

using platform::CListCtrl;

CZelmoraView::CZelmoraView() = default;

CZelmoraView::~CZelmoraView() = default;

CZelmoraDoc* CZelmoraView::GetDocument() const {
    return static_cast<CZelmoraDoc*>(CListView::GetDocument());
}

bool CZelmoraView::PreCreateWindow(platform::CREATESTRUCT& cs) {
    cs.style |= platform::LVS_REPORT | platform::LVS_SINGLESEL;
    return CListView::PreCreateWindow(cs);
}

void CZelmoraView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    CListCtrl& list = GetListCtrl();
    list.DeleteAllItems();
    // The columns of an earlier update go, so there are always exactly five at their widths.
    for (int i = 0; i < list_rows::kColumnCount; ++i) {
        list.DeleteColumn(0);
    }
    list.SetExtendedStyle(platform::LVS_EX_FULLROWSELECT);
    int index = 0;
    for (const auto& column : list_rows::Columns()) {
        list.InsertColumn(index++, column.heading, platform::LVCFMT_LEFT, column.width);
    }
    FillList();
}

std::size_t CZelmoraView::OrderRows::Take(const COrderTable* orders) {
    table = orders;
    ids.Clear();
    count = 0;
    if (table == nullptr) {
        return 0;
    }
    count = static_cast<std::size_t>(table->OrderCount());
    if (static_cast<std::int64_t>(count) != std::int64_t{table->LastIndex()} + 1) {
        ids.Take(*table);
    }
    return count;
}

std::int32_t CZelmoraView::OrderRows::HighestId() const {
    if (count == 0) {
        return -1;
    }
    return ids.Empty() ? static_cast<std::int32_t>(count - 1) : ids.IdAt(count - 1);
}

int CZelmoraView::OrderRows::CellCount() const {
    return list_rows::kColumnCount;
}

void CZelmoraView::OrderRows::Cell(std::size_t row, int column, std::string& text) const {
    if (table == nullptr) {
        return;
    }
    const std::int32_t id = ids.Empty() ? static_cast<std::int32_t>(row) : ids.IdAt(row);
    OrderData order;
    table->GetData(id, order);
    // An order gone since the fill (the table emptied, the list not yet refilled) shows empty.
    if (order.id < 0) {
        return;
    }
    text = list_rows::RowView(order)[static_cast<std::size_t>(column)];
}

void CZelmoraView::FillList() {
    CListCtrl& list = GetListCtrl();
    // One update of the window for the whole fill, however many rows.
    list.SetRedraw(false);
    list.DeleteAllItems();
    // The top row is the order with the lowest ID.
    const CZelmoraDoc* document = GetDocument();
    const std::size_t rows =
        orderRows.Take(document != nullptr ? &document->m_orderTable : nullptr);
    list.Model().AppendSourceRows(&orderRows, rows);
    list.SetRedraw(true);
    // After the rows are in: their reset puts back the widths of before.
    FitIdColumn(orderRows.HighestId());
}

void CZelmoraView::FitIdColumn(std::int32_t widestId) {
    if (widestId < 0) {
        return;
    }
    CListCtrl& list = GetListCtrl();
    // IDs are never negative, so the highest has the most digits.
    const list_rows::DecimalCell text(widestId);
    const int wanted =
        std::max(list_rows::Columns()[list_rows::kIdColumn].width, list.CellTextWidth(text.Text()));
    if (wanted > list.GetColumnWidth(list_rows::kIdColumn)) {
        list.SetColumnWidth(list_rows::kIdColumn, wanted);
    }
}

void CZelmoraView::SetCell(int row, list_rows::Column column, std::string_view text) {
    GetListCtrl().SetItemText(row, column, text);
}

std::optional<std::int32_t> CZelmoraView::SelectedOrderId() const {
    const CListCtrl& list = GetListCtrl();
    const int mark = list.GetSelectionMark();
    return list_rows::OrderIdOfRow(
        mark, mark == -1 ? std::string() : list.GetItemText(mark, list_rows::kIdColumn));
}

void CZelmoraView::OnDraw(platform::CDC* pDC) {
    (void)pDC;
}

bool CZelmoraView::OnPreparePrinting(platform::CPrintInfo* pInfo) {
    return DoPreparePrinting(pInfo);
}

void CZelmoraView::OnBeginPrinting(platform::CDC* pDC, platform::CPrintInfo* pInfo) {
    (void)pDC;
    (void)pInfo;
}

void CZelmoraView::OnEndPrinting(platform::CDC* pDC, platform::CPrintInfo* pInfo) {
    (void)pDC;
    (void)pInfo;
}

bool CZelmoraView::OnCmdMsg(unsigned id) {
    static const platform::CommandMapEntry<CZelmoraView> kCommandMap[] = {
        {ID_ORDER_DELETE_DONE, &CZelmoraView::OnOrderDeleteDone},
        {ID_ORDER_NEW, &CZelmoraView::OnOrderNew},
        {ID_ORDER_STATUS, &CZelmoraView::OnOrderStatus},
        {ID_ORDER_SHOW, &CZelmoraView::OnOrderShow},
    };
    return platform::DispatchCommand(*this, kCommandMap, id) || CListView::OnCmdMsg(id);
}

bool CZelmoraView::OnNotify(platform::NMHDR* pNMHDR, platform::LRESULT* pResult) {
    static const platform::NotifyMapEntry<CZelmoraView> kNotifyMap[] = {
        {platform::NM_DBLCLK, &CZelmoraView::OnDblclk},
        {platform::NM_RCLICK, &CZelmoraView::OnRclick},
        {platform::NM_RETURN, &CZelmoraView::OnReturn},
    };
    return platform::DispatchNotify(*this, kNotifyMap, pNMHDR, pResult) ||
           CListView::OnNotify(pNMHDR, pResult);
}

// None looks at the row under the mouse: the command finds its order by the mark. The list
// sends NM_RCLICK for the Menu key and Shift+F10 as well.
void CZelmoraView::OnDblclk(platform::NMHDR* pNMHDR, platform::LRESULT* pResult) {
    (void)pNMHDR;
    OnOrderShow();
    *pResult = 0;
}

void CZelmoraView::OnRclick(platform::NMHDR* pNMHDR, platform::LRESULT* pResult) {
    (void)pNMHDR;
    OnOrderStatus();
    *pResult = 0;
}

// Enter in the list, the keyboard's double-click.
void CZelmoraView::OnReturn(platform::NMHDR* pNMHDR, platform::LRESULT* pResult) {
    (void)pNMHDR;
    OnOrderShow();
    *pResult = 0;
}
