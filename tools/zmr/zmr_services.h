#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/services.h"

class CZelmoraDoc;

namespace zmr {

// A message as one line for standard error: sentences joined by a space, control characters
// and bidirectional controls as visible escapes (in a quoted file name line breaks as well).
std::string MessageLine(std::string_view text);

// Services for a program without a window: each message becomes one line on standard error
// (the budget refusal as its text, then the record and ID it refused; others as their text with
// line breaks joined), every question gets its default answer, which the line names, and file
// dialogs are cancelled.
class ZmrServices : public platform::IServices {
  public:
    explicit ZmrServices(std::FILE* errors = stderr) : errors(errors) {}

    int MessageBox(const platform::MessageBoxRequest& request) override;
    std::optional<std::string> GetOpenFileName(const platform::FileDialogRequest& request) override;
    std::optional<std::string> GetSaveFileName(const platform::FileDialogRequest& request) override;

    // How many budget refusals were reported since the last reset.
    int BudgetMessages() const { return budgetMessages; }
    // The document whose loads the budget messages come from, to name the refused record.
    void NameRefusalsOf(const CZelmoraDoc& doc) { refusalsOf = &doc; }

  private:
    std::FILE* errors;
    const CZelmoraDoc* refusalsOf = nullptr;
    int budgetMessages = 0;
};

}  // namespace zmr
