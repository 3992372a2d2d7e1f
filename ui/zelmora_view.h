#pragma once

#include <cstdint>
#include <optional>

#include "platform/qt/view.h"

class CZelmoraDoc;
struct OrderData;

// The main window's one view: the orders of the document as a five-column list. It holds no
// orders itself; a row leads back to its order only through the ID text in its first cell.
class CZelmoraView : public platform::CListView {
  public:
    CZelmoraView();
    ~CZelmoraView() override;

    CZelmoraDoc* GetDocument() const;

    bool PreCreateWindow(platform::CREATESTRUCT& cs) override;
    // Rebuilds the columns at their initial widths and refills the rows (after New and Open).
    void OnInitialUpdate() override;
    void OnDraw(platform::CDC* pDC) override;
    bool OnPreparePrinting(platform::CPrintInfo* pInfo) override;
    void OnBeginPrinting(platform::CDC* pDC, platform::CPrintInfo* pInfo) override;
    void OnEndPrinting(platform::CDC* pDC, platform::CPrintInfo* pInfo) override;

    // All rows anew from the table, in ascending ID order.
    void FillList();
    // The order ID of the row under the selection mark; nothing without a mark.
    std::optional<std::int32_t> SelectedOrderId() const;

    bool OnCmdMsg(unsigned id) override;
    bool OnNotify(int code, platform::LRESULT* result) override;

    // The order commands, one file each (order_*_command.cpp).
    void OnOrderNew();
    void OnOrderStatus();
    void OnOrderShow();
    void OnOrderDeleteDone();

    void OnDblclk(platform::NMHDR* pNMHDR, platform::LRESULT* pResult);
    void OnRclick(platform::NMHDR* pNMHDR, platform::LRESULT* pResult);
    void OnReturn(platform::NMHDR* pNMHDR, platform::LRESULT* pResult);

  private:
    // A row for the order at index 0, the five cells written one by one.
    void InsertOrderRow(const OrderData& order);
};
