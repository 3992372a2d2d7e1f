#include "ui/entry_rules.h"

#include <limits>

#include "platform/core/number_text.h"
#include "ui/resources/dialog_templates.h"

namespace {

constexpr std::int32_t kNoUpperLimit = std::numeric_limits<std::int32_t>::max();

constexpr EntryRule kTitle{EntryField::Title, false, 0, 0, "Der Titel wurde nicht eingegeben!",
                           IDC_TITLE};
constexpr EntryRule kCostCentre{
    EntryField::CostCentre, false, 0, 0, "Die Kostenstelle wurde nicht eingegeben!",
    IDC_COST_CENTRE};
constexpr EntryRule kEffort{
    EntryField::Effort, true, 1, 365, "Bitte Aufwand zwischen 1 und 365 eingeben!", IDC_EFFORT};

// The message names 9999999999, beyond any 32-bit number: the upper limit is the largest
// 32-bit number, and a longer number fails rather than being cut down to it.
constexpr EntryRule kInternalRules[] = {
    kTitle,
    kCostCentre,
    kEffort,
    {EntryField::EmployeeId, true, 1, kNoUpperLimit,
     "Bitte BearbeiterID zwischen 1 und 9999999999 eingeben!", IDC_EMPLOYEE_ID},
};

constexpr EntryRule kExternalRules[] = {
    kTitle,
    kCostCentre,
    kEffort,
    {EntryField::Cost, true, 1, 150000, "Bitte Kosten zwischen 1 und 150000 eingeben!", IDC_COST},
    {EntryField::Company, false, 0, 0, "Der Firmenname wurde nicht eingegeben!", IDC_COMPANY},
};

}  // namespace

std::span<const EntryRule> InternalOrderRules() {
    return kInternalRules;
}

std::span<const EntryRule> ExternalOrderRules() {
    return kExternalRules;
}

const std::string& FieldText(const EntryTexts& texts, EntryField field) {
    switch (field) {
        case EntryField::Title:
            return texts.title;
        case EntryField::CostCentre:
            return texts.costCentre;
        case EntryField::Effort:
            return texts.effort;
        case EntryField::EmployeeId:
            return texts.employeeId;
        case EntryField::Cost:
            return texts.cost;
        case EntryField::Company:
            break;
    }
    return texts.company;
}

// Only a text without any character is empty; blanks count, and nothing is trimmed.
bool RulePasses(const EntryRule& rule, const std::string& text) {
    if (text.empty()) {
        return false;
    }
    if (!rule.numeric) {
        return true;
    }
    // The number of a text saturates, so without this check "99999999999" as Bearbeiter ID
    // would be stored as 2147483647: a different employee than the one typed.
    if (!platform::NumberOfTextFits(text)) {
        return false;
    }
    const std::int32_t number = platform::NumberOfText(text);
    return number >= rule.min && number <= rule.max;
}

const EntryRule* FirstFailingRule(std::span<const EntryRule> rules, const EntryTexts& texts) {
    for (const EntryRule& rule : rules) {
        if (!RulePasses(rule, FieldText(texts, rule.field))) {
            return &rule;
        }
    }
    return nullptr;
}
