/*
 * Shows at most one message per call: the first broken rule in table order supplies both the text
 * and the edit to focus.
 */
#include "platform/qt/dialog.h"
#include "ui/entry_rules.h"

bool CheckEntryRules(platform::CDialog& dialog, std::span<const EntryRule> rules,
                     const EntryTexts& texts) {
    const EntryRule* failed = FirstFailingRule(rules, texts);
    if (failed == nullptr) {
        return true;
    }
    dialog.MessageBox(failed->message, "Falsche Eingabe...", platform::MessageIcon::Information,
                      platform::MessageButtons::Ok);
    dialog.GotoDlgCtrl(failed->controlId);
    return false;
}
