#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/order_ranks.h"
#include "platform/core/list_row_store.h"
#include "platform/qt/view.h"
#include "ui/list_rows.h"

class COrderTable;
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
    bool OnNotify(platform::NMHDR* pNMHDR, platform::LRESULT* pResult) override;

    // The order commands (order_commands.cpp).
    void OnOrderNew();
    void OnOrderStatus();
    void OnOrderShow();
    void OnOrderDeleteDone();

    void OnDblclk(platform::NMHDR* pNMHDR, platform::LRESULT* pResult);
    void OnRclick(platform::NMHDR* pNMHDR, platform::LRESULT* pResult);
    void OnReturn(platform::NMHDR* pNMHDR, platform::LRESULT* pResult);

  private:
    // Writes one cell of a row; every cell the commands change goes through here.
    void SetCell(int row, list_rows::Column column, std::string_view text);
    // Widens the ID column so that this ID shows whole; it never narrows, and never goes
    // below its first width.
    void FitIdColumn(std::int32_t widestId);

    // The rows of a fill, read from the table whenever they are shown instead of held as
    // copies: they show what the table holds, as a fill would have written it.
    class OrderRows : public platform::ListRowSource {
      public:
        // Takes every order of the table as a row, by ascending ID; returns how many.
        std::size_t Take(const COrderTable* orders);
        int CellCount() const override;
        void Cell(std::size_t row, int column, std::string& text) const override;
        // The highest ID among the rows taken; -1 for none.
        std::int32_t HighestId() const;

      private:
        const COrderTable* table = nullptr;
        std::size_t count = 0;
        // The order ID of every row; empty while they are the row numbers (a table without
        // gaps). Its room is kept for the next fill.
        OrderRanks ids;
    };

    OrderRows orderRows;
};
