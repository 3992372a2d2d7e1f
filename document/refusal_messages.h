#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/load_refusal.h"
#include "platform/core/services.h"

// "7", "7 und 9", "7, 9 und 12"; beyond `shown` IDs the rest is counted: "7, 9, … und 180
// weitere".
std::string OrderIdList(const std::vector<std::int32_t>& ids, std::size_t shown = 20);

// The one box after the first budget message of a load: how many more records were refused,
// and their IDs. Empty when there was at most one refusal.
std::string FurtherRefusalsText(const std::vector<LoadRefusal>& refusals);

// The question before a save whose orders the next open could not take back whole.
std::string LostOnReopenQuestion(const std::vector<std::int32_t>& lost);

// While installed, passes every message on to the services it was made over, except that of
// the budget's refusal messages only the first gets through: a file with a thousand refused
// records shows one box for them, not a thousand.
class FirstBudgetMessageOnly : public platform::IServices {
  public:
    explicit FirstBudgetMessageOnly(platform::IServices& outer) : outer(outer) {}

    int MessageBox(const platform::MessageBoxRequest& request) override;
    std::optional<std::string> GetOpenFileName(const platform::FileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(const platform::FileDialogRequest& request) override;

  private:
    platform::IServices& outer;
    bool shown = false;
};
