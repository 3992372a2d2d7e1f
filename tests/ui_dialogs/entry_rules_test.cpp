#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

#include "ui/entry_rules.h"
#include "ui/resources/dialog_templates.h"

namespace {

// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
EntryTexts ValidInternal() {
    EntryTexts texts;
    texts.title = "Dach";
    texts.costCentre = "K1";
    texts.effort = "5";
    texts.employeeId = "42";
    return texts;
}

EntryTexts ValidExternal() {
    EntryTexts texts;
    texts.title = "Dach";
    texts.costCentre = "K1";
    texts.effort = "5";
    texts.cost = "1000";
    texts.company = "Firma";
    return texts;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The ID of the edit the first failing rule names, or 0 when every rule passes.
int FailingControl(std::span<const EntryRule> rules, const EntryTexts& texts) {
    const EntryRule* rule = FirstFailingRule(rules, texts);
    return rule != nullptr ? rule->controlId : 0;
}

struct FieldCase {
    std::string EntryTexts::*field;
    const char* text;
    int failingControl;  // 0: passes
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

// "Effort_007", "Title_Empty", "EmployeeId_2147483647x": the field and its text, every other
// character as an underscore.
std::string FieldCaseName(const testing::TestParamInfo<FieldCase>& info) {
    const std::pair<std::string EntryTexts::*, const char*> fields[] = {
        {&EntryTexts::title, "Title"},   {&EntryTexts::costCentre, "CostCentre"},
        {&EntryTexts::effort, "Effort"}, {&EntryTexts::employeeId, "EmployeeId"},
        {&EntryTexts::cost, "Cost"},     {&EntryTexts::company, "Company"}};
    std::string name = "Field";
    for (const auto& [field, fieldName] : fields) {
        if (field == info.param.field) {
            name = fieldName;
        }
    }
    std::string text = info.param.text;
    if (text.empty()) {
        text = "Empty";
    }
    for (char& c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name + "_" + text;
}

class InternalFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(InternalFieldTest, OneFieldChanged) {
    EntryTexts texts = ValidInternal();
    texts.*GetParam().field = GetParam().text;
    EXPECT_EQ(FailingControl(InternalOrderRules(), texts), GetParam().failingControl);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InternalFieldTest,
    testing::Values(
        FieldCase{&EntryTexts::title, " ", 0},  // a blank is not empty
        FieldCase{&EntryTexts::title, "", IDC_TITLE},
        FieldCase{&EntryTexts::costCentre, "", IDC_COST_CENTRE},
        FieldCase{&EntryTexts::effort, "0", IDC_EFFORT}, FieldCase{&EntryTexts::effort, "1", 0},
        FieldCase{&EntryTexts::effort, "365", 0}, FieldCase{&EntryTexts::effort, "366", IDC_EFFORT},
        FieldCase{&EntryTexts::effort, "007", 0}, FieldCase{&EntryTexts::effort, "12abc", 0},
        FieldCase{&EntryTexts::effort, "   ", IDC_EFFORT},
        FieldCase{&EntryTexts::effort, "", IDC_EFFORT},
        FieldCase{&EntryTexts::effort, "-5", IDC_EFFORT},
        // Eleven digits saturate to the largest number and never wrap round.
        FieldCase{&EntryTexts::effort, "99999999999", IDC_EFFORT},
        FieldCase{&EntryTexts::effort, "4294967297", IDC_EFFORT},
        FieldCase{&EntryTexts::employeeId, "0", IDC_EMPLOYEE_ID},
        FieldCase{&EntryTexts::employeeId, "", IDC_EMPLOYEE_ID},
        FieldCase{&EntryTexts::employeeId, "1", 0},
        FieldCase{&EntryTexts::employeeId, "2147483647", 0},
        FieldCase{&EntryTexts::employeeId, "002147483647", 0},
        FieldCase{&EntryTexts::employeeId, "2147483647x", 0},
        // Beyond the 32-bit range the number would saturate to another employee: refused.
        FieldCase{&EntryTexts::employeeId, "2147483648", IDC_EMPLOYEE_ID},
        FieldCase{&EntryTexts::employeeId, "99999999999", IDC_EMPLOYEE_ID},
        FieldCase{&EntryTexts::employeeId, " +99999999999abc", IDC_EMPLOYEE_ID}),
    FieldCaseName);

class ExternalFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(ExternalFieldTest, OneFieldChanged) {
    EntryTexts texts = ValidExternal();
    texts.*GetParam().field = GetParam().text;
    EXPECT_EQ(FailingControl(ExternalOrderRules(), texts), GetParam().failingControl);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExternalFieldTest,
                         testing::Values(FieldCase{&EntryTexts::effort, "366", IDC_EFFORT},
                                         FieldCase{&EntryTexts::cost, "150000", 0},
                                         FieldCase{&EntryTexts::cost, "1", 0},
                                         FieldCase{&EntryTexts::cost, "150001", IDC_COST},
                                         FieldCase{&EntryTexts::cost, "0", IDC_COST},
                                         FieldCase{&EntryTexts::cost, "", IDC_COST},
                                         FieldCase{&EntryTexts::cost, "99999999999", IDC_COST},
                                         FieldCase{&EntryTexts::company, "", IDC_COMPANY},
                                         FieldCase{&EntryTexts::company, " ", 0}),
                         FieldCaseName);

// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
TEST(EntryRulesTest, FirstFailureInTableOrderWins) {
    EntryTexts texts;  // everything empty
    const EntryRule* rule = FirstFailingRule(InternalOrderRules(), texts);
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->message, "Der Titel wurde nicht eingegeben!");
    EXPECT_EQ(rule->controlId, IDC_TITLE);

    texts.title = "T";
    rule = FirstFailingRule(InternalOrderRules(), texts);
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->message, "Die Kostenstelle wurde nicht eingegeben!");

    // The company name is reported only once everything before it is acceptable.
    EntryTexts external = ValidExternal();
    external.company.clear();
    external.cost = "150001";
    EXPECT_EQ(FailingControl(ExternalOrderRules(), external), IDC_COST);
    external.cost = "150000";
    rule = FirstFailingRule(ExternalOrderRules(), external);
    ASSERT_NE(rule, nullptr);
    EXPECT_STREQ(rule->message, "Der Firmenname wurde nicht eingegeben!");
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace
