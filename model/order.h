#pragma once

#include <cstdint>
#include <string>

#include "model/order_data.h"
#include "model/order_status.h"

// Base part of both order kinds. Only the state changes after construction; nothing is
// range-checked here (the entry dialogs check what users type, files are taken as they stand).
class COrder {
  public:
    virtual ~COrder() = default;
    COrder(const COrder&) = delete;
    COrder& operator=(const COrder&) = delete;

    virtual void GetStatus(std::int32_t& status) const;
    // Values outside 0..3 are ignored silently.
    virtual void SetStatus(std::int32_t status);
    virtual void GetData(OrderData& data) const;

  protected:
    COrder(std::int32_t id, std::string title, std::string costCentre, std::int32_t effort);

  private:
    // Texts first and the integers last, so that a derived order's first integer fills the
    // four bytes of padding at the end: a million orders are 16 MB smaller that way.
    std::string title;
    std::string costCentre;
    std::int32_t id;
    std::int32_t effort;
    OrderStatus status = StatusAssigned;
};

class CInternalOrder final : public COrder {
  public:
    CInternalOrder(std::int32_t id, std::string title, std::string costCentre, std::int32_t effort,
                   std::int32_t employeeId);
    ~CInternalOrder() override = default;

    // Writes employeeId and cost 0; leaves data.company as the caller handed it in.
    void GetData(OrderData& data) const override;

  private:
    std::int32_t employeeId;
};

class CExternalOrder final : public COrder {
  public:
    CExternalOrder(std::int32_t id, std::string title, std::string costCentre, std::int32_t effort,
                   std::string company, std::int32_t cost);
    ~CExternalOrder() override = default;

    void GetData(OrderData& data) const override;

  private:
    std::int32_t cost;
    std::string company;
};
