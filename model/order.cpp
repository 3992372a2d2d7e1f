/*
 * Holds the values of one order and copies them into a caller's OrderData on request. GetData
 * works in two layers: the derived class calls the base for the shared fields, then writes those
 * of its kind. Only the status can change later, through SetStatus.
 */
#include "model/order.h"

#include <utility>

COrder::COrder(std::int32_t id, std::string title, std::string costCentre, std::int32_t effort)
    : title(std::move(title)), costCentre(std::move(costCentre)), id(id), effort(effort) {}

void COrder::GetStatus(std::int32_t& out) const {
    out = status;
}

void COrder::SetStatus(std::int32_t value) {
    if (IsValidStatus(value)) {
        status = static_cast<OrderStatus>(value);
    }
}

void COrder::GetData(OrderData& data) const {
    data.id = id;
    data.title = title;
    data.costCentre = costCentre;
    data.effort = effort;
    data.status = status;
}

CInternalOrder::CInternalOrder(std::int32_t id, std::string title, std::string costCentre,
                               std::int32_t effort, std::int32_t employeeId)
    : COrder(id, std::move(title), std::move(costCentre), effort), employeeId(employeeId) {}

void CInternalOrder::GetData(OrderData& data) const {
    COrder::GetData(data);
    data.employeeId = employeeId;
    // Written although an internal order has no cost: a reused record may still hold the one of an
    // external order.
    data.cost = 0;
}

CExternalOrder::CExternalOrder(std::int32_t id, std::string title, std::string costCentre,
                               std::int32_t effort, std::string company, std::int32_t cost)
    : COrder(id, std::move(title), std::move(costCentre), effort),
      cost(cost),
      company(std::move(company)) {}

void CExternalOrder::GetData(OrderData& data) const {
    COrder::GetData(data);
    data.company = company;
    // Clears an employee left in a reused record.
    data.employeeId = 0;
    data.cost = cost;
}
