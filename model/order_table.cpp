#include "model/order_table.h"

#include <utility>

#include "platform/core/services.h"

const COrder* COrderTable::Slot(std::int32_t id) const {
    if (id < 0 || id > LastIndex()) {
        return nullptr;
    }
    return orderSlots[static_cast<std::size_t>(id)].get();
}

bool COrderTable::IsFree(std::int32_t id) const {
    return Slot(id) == nullptr;
}

void COrderTable::GetStatus(std::int32_t id, std::int32_t& status) const {
    if (const COrder* order = Slot(id)) {
        order->GetStatus(status);
    } else {
        status = -1;
    }
}

void COrderTable::GetData(std::int32_t id, OrderData& data) const {
    if (const COrder* order = Slot(id)) {
        order->GetData(data);
    } else {
        data.id = -1;
    }
}

void COrderTable::SetStatus(std::int32_t status, std::int32_t id) {
    if (Slot(id) != nullptr) {
        orderSlots[static_cast<std::size_t>(id)]->SetStatus(status);
    }
}

void COrderTable::PurgeDone() {
    for (auto it = orderSlots.rbegin(); it != orderSlots.rend(); ++it) {
        if (*it) {
            std::int32_t status = -1;
            (*it)->GetStatus(status);
            if (status == StatusDone) {
                it->reset();
            }
        }
    }
}

void COrderTable::Place(std::int32_t id, std::unique_ptr<COrder> order) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= orderSlots.size()) {
        // resize keeps the vector's geometric growth, so adding IDs in ascending order stays
        // linear overall.
        orderSlots.resize(index + 1);
    }
    orderSlots[index] = std::move(order);
}

void COrderTable::AddInternal(std::int32_t id, std::string title, std::string costCentre,
                              std::int32_t effort, std::int32_t employeeId) {
    if (!IsStorableId(id)) {
        return;
    }
    Place(id, std::make_unique<CInternalOrder>(id, std::move(title), std::move(costCentre), effort,
                                               employeeId));
}

bool COrderTable::AddExternal(std::int32_t id, std::string title, std::string costCentre,
                              std::int32_t effort, std::string company, std::int32_t cost) {
    if (!IsStorableId(id)) {
        return false;
    }
    if (!budget.Charge(cost, effort)) {
        platform::Services().MessageBox({kBudgetMessage, kBudgetCaption,
                                         platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                         nullptr});
        return false;
    }
    Place(id, std::make_unique<CExternalOrder>(id, std::move(title), std::move(costCentre), effort,
                                               std::move(company), cost));
    return true;
}

std::int32_t COrderTable::LowestFreeId() const {
    for (std::size_t i = 0; i < orderSlots.size(); ++i) {
        if (!orderSlots[i]) {
            return static_cast<std::int32_t>(i);
        }
    }
    return static_cast<std::int32_t>(orderSlots.size());
}
