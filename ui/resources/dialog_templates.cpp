/*
 * Describes the order dialogs as data: each function returns a template with title, size, font and
 * controls, for a dialog class to hand to its CDialog base. A control is given as kind, number,
 * text, x, y, width, height and style. Each template is a static local, built at the first call
 * and returned by reference, so all dialogs of a kind share it. The dialog classes reach the
 * controls by number to exchange values, show fields and route clicks, so a number or a group
 * changed here must still fit the code there.
 */
#include "ui/resources/dialog_templates.h"

#include "model/order_status.h"
#include "platform/core/services.h"

using platform::ControlKind;
using platform::ES_AUTOHSCROLL;
using platform::ES_NUMBER;
using platform::ES_READONLY;
using platform::IDC_STATIC;
using platform::WS_BORDER;
using platform::WS_DISABLED;
using platform::WS_GROUP;
using platform::WS_HIDDEN;
using platform::WS_TABSTOP;

namespace {

// Dialog units are measured by the dialog's font, so another font or size here rescales every
// dialog in this file.
constexpr const char* kFont = "MS Sans Serif";
constexpr int kPointSize = 8;

// A bordered single-line edit that scrolls as the text grows.
constexpr unsigned kEdit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
// The style concerns the characters only; it sets no limit on how large the number may become.
constexpr unsigned kDigitsEdit = kEdit | ES_NUMBER;

}  // namespace

// The ID edit is disabled, so the proposed ID can be seen but not changed. The edits follow each
// other 22 units apart, each label 3 units below the top of its edit. Labels are aligned by their
// right edge, x plus width being 58: 44 + 14 for "Titel", 16 + 42 for "Bearbeiter ID". A longer
// label therefore needs a smaller x.
const platform::DialogTemplate& InternalOrderTemplate() {
    static const platform::DialogTemplate dialog{
        IDD_INTERNAL_ORDER,
        "Internen Auftrag eingeben...",
        271,
        130,
        kFont,
        kPointSize,
        {
            {ControlKind::LText, IDC_STATIC, "ID", 50, 17, 8, 8, 0},
            {ControlKind::Edit, IDC_ORDER_ID, "", 69, 14, 134, 15, kDigitsEdit | WS_DISABLED},
            {ControlKind::LText, IDC_STATIC, "Titel", 44, 39, 14, 8, 0},
            {ControlKind::Edit, IDC_TITLE, "", 69, 36, 134, 15, kEdit},
            {ControlKind::LText, IDC_STATIC, "Kostenstelle", 19, 61, 39, 8, 0},
            {ControlKind::Edit, IDC_COST_CENTRE, "", 69, 58, 134, 15, kEdit},
            {ControlKind::LText, IDC_STATIC, "Aufwand", 29, 83, 29, 8, 0},
            {ControlKind::Edit, IDC_EFFORT, "", 69, 80, 134, 15, kDigitsEdit},
            {ControlKind::LText, IDC_STATIC, "Bearbeiter ID", 16, 105, 42, 8, 0},
            {ControlKind::Edit, IDC_EMPLOYEE_ID, "", 69, 102, 134, 15, kDigitsEdit},
            {ControlKind::DefPushButton, platform::IDOK, "OK", 214, 7, 50, 14, WS_TABSTOP},
            {ControlKind::PushButton, platform::IDCANCEL, "Abbrechen", 214, 24, 50, 14, WS_TABSTOP},
        }};
    return dialog;
}

// Fields that both kinds have carry the same control numbers as in the internal dialog; cost and
// company take the place of the employee ID. The rows are 21 units apart here, and the labels end
// at 61: 47 + 14 for "Titel", 38 + 23 for "Kosten".
const platform::DialogTemplate& ExternalOrderTemplate() {
    static const platform::DialogTemplate dialog{
        IDD_EXTERNAL_ORDER,
        "Externen Auftrag eingeben...",
        271,
        167,
        kFont,
        kPointSize,
        {
            {ControlKind::LText, IDC_STATIC, "ID", 53, 17, 8, 8, 0},
            {ControlKind::Edit, IDC_ORDER_ID, "", 69, 14, 134, 15, kDigitsEdit | WS_DISABLED},
            {ControlKind::LText, IDC_STATIC, "Titel", 47, 38, 14, 8, 0},
            {ControlKind::Edit, IDC_TITLE, "", 69, 35, 134, 15, kEdit},
            {ControlKind::LText, IDC_STATIC, "Kostenstelle", 22, 59, 39, 8, 0},
            {ControlKind::Edit, IDC_COST_CENTRE, "", 69, 56, 134, 15, kEdit},
            {ControlKind::LText, IDC_STATIC, "Aufwand", 32, 80, 29, 8, 0},
            {ControlKind::Edit, IDC_EFFORT, "", 69, 77, 134, 15, kDigitsEdit},
            {ControlKind::LText, IDC_STATIC, "Kosten", 38, 101, 23, 8, 0},
            {ControlKind::Edit, IDC_COST, "", 69, 98, 134, 15, kDigitsEdit},
            {ControlKind::LText, IDC_STATIC, "Firmenname", 22, 122, 39, 8, 0},
            {ControlKind::Edit, IDC_COMPANY, "", 69, 119, 134, 15, kEdit},
            {ControlKind::DefPushButton, platform::IDOK, "OK", 214, 7, 50, 14, WS_TABSTOP},
            {ControlKind::PushButton, platform::IDCANCEL, "Abbrechen", 214, 24, 50, 14, WS_TABSTOP},
        }};
    return dialog;
}

// The order of the two radio buttons carries meaning: DDX_Radio counts from the button that starts
// the group, so internal gives 0 and external 1 in COrderTypeDlg::m_nType. WS_GROUP on OK ends the
// radio group.
const platform::DialogTemplate& OrderTypeTemplate() {
    static const platform::DialogTemplate dialog{
        IDD_ORDER_TYPE,
        "Auftragstyp wählen...",
        186,
        62,
        kFont,
        kPointSize,
        {
            {ControlKind::AutoRadioButton, IDC_RADIO_INTERNAL, "&Interner Auftrag", 21, 12, 86, 16,
             WS_GROUP | WS_TABSTOP},
            {ControlKind::AutoRadioButton, IDC_RADIO_EXTERNAL, "&Externer Auftrag", 22, 28, 86, 16,
             WS_TABSTOP},
            {ControlKind::DefPushButton, platform::IDOK, "OK", 129, 10, 50, 14, WS_GROUP},
        }};
    return dialog;
}

// The company edit and the employee ID edit share one place, at 64, 113, so only one of them may
// be visible. Both start hidden together with their labels and the cost, and
// COrderInfoDlg::OnInitDialog shows the set that fits the order. The labels that it shows need
// numbers of their own; the others stay IDC_STATIC because no code addresses them.
const platform::DialogTemplate& OrderInfoTemplate() {
    // The dialog only reads: its fields cannot be changed, yet Tab reaches them, their texts can
    // be selected and copied, and they keep the normal text colour.
    constexpr unsigned kShown = kEdit | ES_READONLY;
    constexpr unsigned kShownDigits = kDigitsEdit | ES_READONLY;
    static const platform::DialogTemplate dialog{
        IDD_ORDER_INFO,
        "Auftrag nach ID anzeigen",
        282,
        181,
        kFont,
        kPointSize,
        {
            {ControlKind::DefPushButton, platform::IDOK, "OK", 217, 7, 50, 14, WS_TABSTOP},
            {ControlKind::PushButton, platform::IDCANCEL, "Abbrechen", 217, 24, 50, 14, WS_TABSTOP},
            {ControlKind::Edit, IDC_ORDER_ID, "", 64, 25, 134, 15, kShownDigits},
            {ControlKind::Edit, IDC_TITLE, "", 64, 47, 134, 15, kShown},
            {ControlKind::Edit, IDC_COST_CENTRE, "", 64, 69, 134, 15, kShown},
            {ControlKind::Edit, IDC_EFFORT, "", 64, 91, 134, 15, kShownDigits},
            {ControlKind::Edit, IDC_EMPLOYEE_ID, "", 64, 113, 134, 15, kShownDigits | WS_HIDDEN},
            {ControlKind::LText, IDC_STATIC, "ID", 45, 28, 8, 8, 0},
            {ControlKind::LText, IDC_STATIC, "Titel", 39, 50, 14, 8, 0},
            {ControlKind::LText, IDC_STATIC, "Kostenstelle", 14, 72, 39, 8, 0},
            {ControlKind::LText, IDC_STATIC, "Aufwand", 24, 94, 29, 8, 0},
            {ControlKind::LText, IDC_LABEL_EMPLOYEE_ID, "Bearbeiter ID", 11, 116, 42, 8, WS_HIDDEN},
            {ControlKind::Edit, IDC_COST, "", 64, 133, 134, 15, kShownDigits | WS_HIDDEN},
            {ControlKind::Edit, IDC_COMPANY, "", 64, 113, 134, 15, kShown | WS_HIDDEN},
            {ControlKind::LText, IDC_LABEL_COST, "Kosten", 30, 136, 23, 8, WS_HIDDEN},
            {ControlKind::LText, IDC_LABEL_COMPANY, "Firmenname", 14, 117, 39, 8, WS_HIDDEN},
            {ControlKind::Edit, IDC_STATUS_TEXT, "", 64, 154, 134, 15, kShown},
            {ControlKind::LText, IDC_STATIC, "Status", 32, 156, 21, 8, 0},
        }};
    return dialog;
}

const platform::DialogTemplate& StatusTemplate() {
    // A lambda, because the radio buttons are appended in a loop; it runs once, when the static is
    // first initialised.
    static const platform::DialogTemplate dialog = [] {
        platform::DialogTemplate status{IDD_STATUS, "Status ändern", 142, 114,
                                        kFont,      kPointSize,      {}};
        // The radio buttons form one group, which the first one starts.
        for (const StatusRadio& radio : kStatusRadios) {
            // The control list is still empty only for the first button, so that one alone gets
            // WS_GROUP.
            const unsigned style = status.controls.empty() ? (WS_GROUP | WS_TABSTOP) : WS_TABSTOP;
            // The state itself is the index into kStatuses, so a state's value must be its
            // position there. The static_assert in the header compares only the order of the two
            // tables.
            status.controls.push_back({ControlKind::AutoRadioButton, radio.controlId,
                                       kStatuses[static_cast<std::size_t>(radio.status)].name, 20,
                                       radio.y, radio.cx, 10, style});
        }
        // A new group starts here, which keeps OK and Cancel out of the radio buttons' group.
        status.controls.push_back({ControlKind::DefPushButton, platform::IDOK, "OK", 90, 39, 45, 14,
                                   WS_GROUP | WS_TABSTOP});
        status.controls.push_back(
            {ControlKind::PushButton, platform::IDCANCEL, "Abbrechen", 90, 59, 45, 14, WS_TABSTOP});
        return status;
    }();
    return dialog;
}
