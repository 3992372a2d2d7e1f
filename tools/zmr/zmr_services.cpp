#include "tools/zmr/zmr_services.h"

#include "model/order_table.h"

namespace zmr {

int ZmrServices::MessageBox(const platform::MessageBoxRequest& request) {
    if (request.text == COrderTable::kBudgetMessage) {
        ++budgetMessages;
    }
    std::string line;
    line.reserve(request.text.size() + 1);
    for (const char c : request.text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ') {
                line.push_back(' ');
            }
        } else {
            line.push_back(c);
        }
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), errors);
    std::fflush(errors);
    return platform::DefaultAnswer(request.buttons);
}

std::optional<std::string> ZmrServices::GetOpenFileName(const platform::FileDialogRequest&) {
    return std::nullopt;
}

std::optional<std::string> ZmrServices::GetSaveFileName(const platform::FileDialogRequest&) {
    return std::nullopt;
}

}  // namespace zmr
