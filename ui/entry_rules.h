#pragma once

#include <cstdint>
#include <span>
#include <string>

// The checks of the order entry dialogs as data: each rule names a field, what the field must
// hold, the message shown when it does not and the edit that gets the focus then. Rules apply
// in table order and only the first failure counts.

enum class EntryField { Title, CostCentre, Effort, EmployeeId, Cost, Company };

struct EntryTexts {
    std::string title;
    std::string costCentre;
    std::string effort;
    std::string employeeId;
    std::string cost;
    std::string company;
};

struct EntryRule {
    EntryField field;
    bool numeric;  // false: not empty; true: not empty and its number within min..max
    std::int32_t min;
    std::int32_t max;
    const char* message;
    int controlId;
};

std::span<const EntryRule> InternalOrderRules();
std::span<const EntryRule> ExternalOrderRules();

const std::string& FieldText(const EntryTexts& texts, EntryField field);
bool RulePasses(const EntryRule& rule, const std::string& text);
// The first rule that the texts break, or null when all pass.
const EntryRule* FirstFailingRule(std::span<const EntryRule> rules, const EntryTexts& texts);

namespace platform {
class CDialog;
}

// Applies the rules to the texts of an open entry dialog (built with the dialogs, in zelmora_ui;
// everything above is free of Qt, so zmr's import applies the same rules). At the first failure the
// dialog shows the rule's message ("Falsche Eingabe...", information icon, OK) and then puts the
// focus into the rule's edit; false then.
bool CheckEntryRules(platform::CDialog& dialog, std::span<const EntryRule> rules,
                     const EntryTexts& texts);
