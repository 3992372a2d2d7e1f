#include "tools/zmr/zmr_services.h"

#include "document/zelmora_doc.h"
#include "model/order_table.h"
#include "platform/core/number_text.h"

namespace zmr {

int ZmrServices::MessageBox(const platform::MessageBoxRequest& request) {
    const bool refusal = request.text == COrderTable::kBudgetMessage;
    if (refusal) {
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
    // The refused record is already noted while its message is shown.
    if (refusal && refusalsOf != nullptr && !refusalsOf->LoadRefusals().empty()) {
        const LoadRefusal& r = refusalsOf->LoadRefusals().back();
        line += " (Auftrags-ID " + platform::DecimalText(r.id) + " in Datensatz " +
                platform::DecimalText(r.record) + ")";
    }
    const int answer = platform::DefaultAnswer(request.buttons);
    if (request.buttons != platform::MessageButtons::Ok) {
        // Nobody can answer here: say which answer was taken.
        line += answer == platform::IDYES ? " Ja." : " Nein.";
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), errors);
    std::fflush(errors);
    return answer;
}

std::optional<std::string> ZmrServices::GetOpenFileName(const platform::FileDialogRequest&) {
    return std::nullopt;
}

std::optional<std::string> ZmrServices::GetSaveFileName(const platform::FileDialogRequest&) {
    return std::nullopt;
}

}  // namespace zmr
