#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/budget.h"
#include "model/order.h"
#include "model/order_data.h"

// The whole model of a document: the budget and a growable array of order slots whose index is
// the order ID. The table is the only owner of its orders.
class COrderTable {
  public:
    // IDs beyond this bound are never stored: a file could otherwise make the table grow to
    // 2^31 slots. Sixteen million orders is far beyond any real document.
    static constexpr std::int32_t kMaxOrderId = 16777215;
    // The one message the model issues: an external order that the budget refuses.
    static constexpr const char* kBudgetMessage = "Abgebrochen wegen Budgetüberschreitung...";
    static constexpr const char* kBudgetCaption = "Fehler...";

    COrderTable() = default;
    virtual ~COrderTable() = default;
    COrderTable(const COrderTable&) = delete;
    COrderTable& operator=(const COrderTable&) = delete;

    // Number of slots minus one; -1 without slots. Never decreases while the table lives.
    std::int32_t LastIndex() const { return static_cast<std::int32_t>(orderSlots.size()) - 1; }
    bool IsFree(std::int32_t id) const;
    // An empty slot (or an ID without a slot) gives -1.
    void GetStatus(std::int32_t id, std::int32_t& status) const;
    // An empty slot writes data.id = -1 and nothing else.
    void GetData(std::int32_t id, OrderData& data) const;
    void SetStatus(std::int32_t status, std::int32_t id);
    void PurgeDone();
    void ResetBudget() { budget.Reset(); }
    // An ID outside 0..kMaxOrderId adds nothing.
    void AddInternal(std::int32_t id, std::string title, std::string costCentre,
                     std::int32_t effort, std::int32_t employeeId);
    // Charges the budget first; on refusal issues the budget message and adds nothing. An ID
    // outside 0..kMaxOrderId adds nothing, charges nothing and says nothing.
    bool AddExternal(std::int32_t id, std::string title, std::string costCentre,
                     std::int32_t effort, std::string company, std::int32_t cost);
    std::int32_t LowestFreeId() const;

    // Read-only view of the budget, for reports and tests.
    std::int32_t RemainingBudget() const { return budget.Remaining(); }

    static bool IsStorableId(std::int32_t id) { return id >= 0 && id <= kMaxOrderId; }

  private:
    const COrder* Slot(std::int32_t id) const;
    void Place(std::int32_t id, std::unique_ptr<COrder> order);

    CBudget budget;
    // Not named "slots": Qt defines that word as a macro in every file that includes its headers.
    std::vector<std::unique_ptr<COrder>> orderSlots;
};
