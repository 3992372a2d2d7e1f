#include "document/zelmora_doc.h"

#include <string>
#include <utility>

#include "platform/core/archive.h"
#include "platform/core/number_text.h"

bool CZelmoraDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) {
        return false;
    }
    ResetTable();
    return true;
}

// The table has no "clear": every order is marked done and purged, then the budget restored.
// The slot count stays.
void CZelmoraDoc::ResetTable() {
    // A state is no slot: changing it during the walk leaves the walk as it was.
    m_orderTable.ForEachOrderIdAscending(
        [this](std::int32_t id) { m_orderTable.SetStatus(StatusDone, id); });
    m_orderTable.PurgeDone();
    m_orderTable.ResetBudget();
}

void CZelmoraDoc::Serialize(platform::CArchive& ar) {
    if (ar.IsStoring()) {
        Store(ar);
    } else {
        Load(ar);
    }
}

void CZelmoraDoc::Store(platform::CArchive& ar) {
    ar << m_orderTable.OrderCount();
    m_orderTable.ForEachOrderViewDescending([&ar](const OrderView& data) {
        try {
            ar << data.id << data.title << data.costCentre << data.effort << data.employeeId
               << data.cost << data.company << data.status;
        } catch (platform::CArchiveException& e) {
            // Name the order, so that the user can find it (and, if need be, delete it).
            if (e.cause() == platform::CArchiveException::badText) {
                e.SetContext("Auftrag " + platform::DecimalText(data.id));
            }
            throw;
        }
    });
}

void CZelmoraDoc::Load(platform::CArchive& ar) {
    ResetTable();
    std::int32_t count = 0;
    ar >> count;
    // The count only bounds the loop; nothing is reserved from it, since a damaged file may
    // claim two billion records in a few bytes.
    // One record for all of them: every field is read anew, and its texts keep their storage.
    OrderData data;
    for (std::int32_t record = 0; record < count;) {
        ++record;  // counted up before use, so even a count of INT_MAX never overflows it
        try {
            ar >> data.id >> data.title >> data.costCentre >> data.effort >> data.employeeId >>
                data.cost >> data.company >> data.status;
        } catch (platform::CArchiveException& e) {
            e.SetContext("Datensatz " + platform::DecimalText(record));
            throw;
        }
        if (!COrderTable::IsStorableId(data.id)) {
            throw platform::CArchiveException(
                platform::CArchiveException::badIndex,
                "Ungültige Auftrags-ID " + platform::DecimalText(data.id) + " in Datensatz " +
                    platform::DecimalText(record) + ".");
        }
        if (data.company.empty()) {
            m_orderTable.AddInternal(data.id, data.title, data.costCentre, data.effort,
                                     data.employeeId);
            m_orderTable.SetStatus(data.status, data.id);
        } else if (data.employeeId == 0) {
            if (m_orderTable.AddExternal(data.id, data.title, data.costCentre, data.effort,
                                         data.company, data.cost)) {
                m_orderTable.SetStatus(data.status, data.id);
            }
        }
        // A record with both a company and an employee is neither kind: skipped, silently.
    }
}
