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

// The no-window services with zmr's lines: the budget refusal as its text, then the record and
// ID it refused; other messages as their text with line breaks joined; a question's line names
// the default answer it got.
class ZmrServices : public platform::StderrServices {
  public:
    explicit ZmrServices(std::FILE* errors = stderr) : StderrServices(errors) {}

    // How many budget refusals were reported since the last reset.
    int BudgetMessages() const { return budgetMessages; }
    // The document whose loads the budget messages come from, to name the refused record.
    void NameRefusalsOf(const CZelmoraDoc& doc) { refusalsOf = &doc; }

  protected:
    std::string Line(const platform::MessageBoxRequest& request, int answer) override;
    // Through the console's own call where standard error is a console window.
    void Write(std::FILE* stream, const std::string& line) override;

  private:
    const CZelmoraDoc* refusalsOf = nullptr;
    int budgetMessages = 0;
};

}  // namespace zmr
