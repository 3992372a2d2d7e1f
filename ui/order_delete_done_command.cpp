/*
 * Deletes the completed orders after a confirmation, then brings the modified flag and the list in
 * line with the table.
 */
#include "document/zelmora_doc.h"
#include "platform/core/services.h"
#include "ui/zelmora_view.h"

using platform::MessageButtons;
using platform::MessageIcon;

void CZelmoraView::OnOrderDeleteDone() {
    CZelmoraDoc* document = GetDocument();
    if (document == nullptr) {
        return;
    }
    platform::IServices& services = platform::Services();
    const int answer =
        services.MessageBox({"Sind Sie sicher, daß Sie alle erledigten Aufträge löschen wollen?",
                             "Sicher?", MessageIcon::None, MessageButtons::YesNo, GetWindow()});
    // Every answer but Yes cancels, before the table or the modified flag is touched.
    if (answer != platform::IDYES) {
        services.MessageBox({"Der Vorgang wurde abgebrochen...", "Abbruch...", MessageIcon::Error,
                             MessageButtons::Ok, GetWindow()});
        return;
    }
    document->m_orderTable.PurgeDone();
    // Also when nothing was done: the user confirmed a change of the table.
    document->SetModifiedFlag(true);
    // Must follow the purge: the rows show texts of their own, so without a refill the deleted
    // orders would still be listed and could be selected.
    FillList();
    services.MessageBox({"Alle erledigten Aufträge wurden gelöscht...", "Erledigt...",
                         MessageIcon::Information, MessageButtons::Ok, GetWindow()});
}
