/*
 * Words the German messages about orders the budget refuses, and thins out the boxes shown for
 * them. Both messages take their IDs from OrderIdList, whose default limit keeps a box readable
 * however many orders are affected. FirstBudgetMessageOnly wraps another IServices, answers
 * repeated budget refusals itself and forwards the rest.
 */
#include "document/refusal_messages.h"

#include "platform/core/number_text.h"

std::string OrderIdList(const std::vector<std::int32_t>& ids, std::size_t shown) {
    std::string text;
    const std::size_t listed = ids.size() > shown ? shown : ids.size();
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) {
            // Compared with the full size, not listed, so a shortened list has no early "und": 7,
            // 8, 9 with shown = 2 gives "7, 8, … und 1 weitere".
            text += (i + 1 == ids.size()) ? " und " : ", ";
        }
        text += platform::DecimalText(ids[i]);
    }
    if (listed < ids.size()) {
        text += ", … und " + std::to_string(ids.size() - listed) + " weitere";
    }
    return text;
}

std::string FurtherRefusalsText(const std::vector<LoadRefusal>& refusals) {
    // Also keeps size() - 1 below from wrapping around on an empty list.
    if (refusals.size() < 2) {
        return std::string();
    }
    std::vector<std::int32_t> ids;
    ids.reserve(refusals.size() - 1);
    for (std::size_t i = 1; i < refusals.size(); ++i) {
        ids.push_back(refusals[i].id);
    }
    if (ids.size() == 1) {
        return "Das Budget hat beim Öffnen einen weiteren Auftrag abgelehnt; er wurde nicht "
               "geladen.\nAuftrags-ID: " +
               OrderIdList(ids);
    }
    return "Das Budget hat beim Öffnen " + std::to_string(ids.size()) +
           " weitere Aufträge abgelehnt; sie wurden nicht geladen.\nAuftrags-IDs: " +
           OrderIdList(ids);
}

std::string LostOnReopenQuestion(const std::vector<std::int32_t>& lost) {
    // An empty list would read "0 davon"; ConfirmSave asks only when something is lost.
    const bool one = lost.size() == 1;
    return std::string(
               "Die Aufträge passen in keiner Reihenfolge ins Budget: Beim nächsten "
               "Öffnen würde es ") +
           (one ? "einen davon ablehnen; er ginge"
                : std::to_string(lost.size()) + " davon ablehnen; sie gingen") +
           " verloren.\nAuftrags-ID" + (one ? "" : "s") + ": " + OrderIdList(lost) +
           "\nTrotzdem speichern?";
}

int FirstBudgetMessageOnly::MessageBox(const platform::MessageBoxRequest& request) {
    if (request.kind == platform::MessageKind::BudgetRefusal) {
        if (shown) {
            // The caller still gets a valid answer for its buttons, as if the box had been shown.
            return platform::DefaultAnswer(request.buttons);
        }
        // Set before forwarding, so a refusal raised while the first box is open is held back too.
        // It is never reset: each load needs its own instance.
        shown = true;
    }
    return outer.MessageBox(request);
}

std::optional<std::string> FirstBudgetMessageOnly::GetOpenFileName(
    const platform::FileDialogRequest& request) {
    return outer.GetOpenFileName(request);
}

std::optional<std::string> FirstBudgetMessageOnly::GetSaveFileName(
    const platform::FileDialogRequest& request) {
    return outer.GetSaveFileName(request);
}
