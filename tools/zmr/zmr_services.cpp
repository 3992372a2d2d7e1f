#include "tools/zmr/zmr_services.h"

#include "document/zelmora_doc.h"
#include "platform/core/number_text.h"
#include "tools/zmr/terminal_text.h"

namespace zmr {

namespace {

// The sentences of a message stand on lines of their own in a message box; here one space
// joins them.
std::string Joined(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ') {
                line.push_back(' ');
            }
        } else {
            line.push_back(c);
        }
    }
    return Visible(line, Layout::Spaces);
}

}  // namespace

std::string MessageLine(std::string_view text) {
    // A file name stands between „ and “: its line breaks and other controls are shown as
    // escapes, so the name reads exactly and cannot act on the terminal. A message may name
    // several files (a file and its backup, a name and where it now leads).
    const std::string_view open = "„";
    const std::string_view close = "“";
    std::string line;
    std::size_t at = 0;
    for (;;) {
        const std::size_t from = text.find(open, at);
        const std::size_t to =
            from == std::string_view::npos ? from : text.find(close, from + open.size());
        if (to == std::string_view::npos) {
            return line + Joined(text.substr(at));
        }
        const std::size_t name = from + open.size();
        line += Joined(text.substr(at, name - at));
        line += Visible(text.substr(name, to - name), Layout::Escape);
        at = to;
    }
}

std::string ZmrServices::Line(const platform::MessageBoxRequest& request, int answer) {
    const bool refusal = request.kind == platform::MessageKind::BudgetRefusal;
    if (refusal) {
        ++budgetMessages;
    }
    std::string line = MessageLine(request.text);
    // The refused record is already noted while its message is shown.
    if (refusal && refusalsOf != nullptr && !refusalsOf->LoadRefusals().empty()) {
        const LoadRefusal& r = refusalsOf->LoadRefusals().back();
        line += " (Auftrags-ID " + platform::DecimalText(r.id) + " in Datensatz " +
                platform::DecimalText(r.record) + ")";
    }
    if (request.buttons != platform::MessageButtons::Ok) {
        // Nobody can answer here: say which answer was taken.
        line += answer == platform::IDYES ? " Ja." : " Nein.";
    }
    return line;
}

}  // namespace zmr
