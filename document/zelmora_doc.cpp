#include "document/zelmora_doc.h"

#include <optional>
#include <string>
#include <utility>

#include "document/record_kind.h"
#include "document/refusal_messages.h"
#include "document/writing_order.h"
#include "platform/core/archive.h"
#include "platform/core/number_text.h"
#include "platform/core/services.h"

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
    loadRefusals.clear();
    droppedRecords.clear();
    droppedRecordCount = 0;
    readOrder.clear();
    readOrder.shrink_to_fit();
}

void CZelmoraDoc::Serialize(platform::CArchive& ar) {
    if (ar.IsStoring()) {
        Store(ar);
    } else {
        Load(ar);
    }
}

bool CZelmoraDoc::AdoptRead(platform::CDocument& read) {
    auto* other = dynamic_cast<CZelmoraDoc*>(&read);
    // Then this table is as the read's own was before it read: what a read here would have
    // started from.
    if (other == nullptr || other->refusalMessages != refusalMessages ||
        m_orderTable.LastIndex() != -1 || m_orderTable.Changes() != 0) {
        return false;
    }
    m_orderTable.Swap(other->m_orderTable);
    loadRefusals.swap(other->loadRefusals);
    droppedRecords.swap(other->droppedRecords);
    std::swap(droppedRecordCount, other->droppedRecordCount);
    readOrder.swap(other->readOrder);
    confirmedPlan.reset();
    return true;
}

bool CZelmoraDoc::ConfirmSave(const std::string& path) {
    (void)path;
    confirmedPlan =
        ConfirmedPlan{m_orderTable.Changes(), PlanWritingOrder(m_orderTable, readOrder)};
    const WritingOrder& plan = confirmedPlan->plan;
    if (plan.lost.empty()) {
        return true;
    }
    return platform::Services().MessageBox({LostOnReopenQuestion(plan.lost), platform::AppName(),
                                            platform::MessageIcon::Warning,
                                            platform::MessageButtons::YesNo, DialogOwner()}) ==
           platform::IDYES;
}

namespace {

// One order's record field by field, naming the order when a text cannot be stored.
template <class Order>
void StoreFields(platform::CArchive& ar, const Order& data) {
    try {
        ar << data.id << data.title << data.costCentre << data.effort << data.employeeId
           << data.cost << data.company << data.status;
    } catch (platform::CArchiveException& e) {
        // Name the order, so that the user can find it (and, if need be, delete it).
        if (e.GetCause() == platform::CArchiveException::badText) {
            e.SetContext("Auftrag " + platform::DecimalText(data.id));
        }
        throw;
    }
}

// One order's record, from the table's view of it or from a copy.
template <class Order>
void StoreRecord(platform::CArchive& ar, const Order& data) {
    using platform::CArchive;
    // Nearly every record has short texts: its size then has a bound, and the record goes into
    // the buffer with one check for room instead of one per field.
    if (data.title.size() < CArchive::kShortText && data.costCentre.size() < CArchive::kShortText &&
        data.company.size() < CArchive::kShortText) {
        char* out =
            ar.Room(5 * 4 + 3 + data.title.size() + data.costCentre.size() + data.company.size());
        out = CArchive::PutInt32(out, data.id);
        out = CArchive::PutShortText(out, data.title);
        if (out != nullptr) {
            out = CArchive::PutShortText(out, data.costCentre);
        }
        if (out != nullptr) {
            out = CArchive::PutInt32(out, data.effort);
            out = CArchive::PutInt32(out, data.employeeId);
            out = CArchive::PutInt32(out, data.cost);
            out = CArchive::PutShortText(out, data.company);
        }
        if (out != nullptr) {
            ar.Commit(CArchive::PutInt32(out, data.status));
            return;
        }
        // A text the code page cannot hold: nothing is committed, and the field-by-field
        // write raises the error with the order named.
    }
    StoreFields(ar, data);
}

}  // namespace

void CZelmoraDoc::Store(platform::CArchive& ar) {
    ar << m_orderTable.OrderCount();
    // Descending ID order, unless the reader, charging the budget in file order, would then
    // refuse an order that another order of the records lets it keep.
    // Planning reads every external order's record, scattered through the table: done once per
    // save when the table has not changed since ConfirmSave.
    std::optional<std::vector<std::int32_t>> order;
    if (confirmedPlan && confirmedPlan->changes == m_orderTable.Changes()) {
        order = std::move(confirmedPlan->plan.ids);
    } else {
        order = PlanWritingOrder(m_orderTable, readOrder).ids;
    }
    confirmedPlan.reset();
    if (order) {
        // One record reused for every order keeps the texts' storage from one order to the next.
        OrderData data;
        for (const std::int32_t id : *order) {
            m_orderTable.GetOrder(id, data);
            StoreRecord(ar, data);
        }
        return;
    }
    m_orderTable.ForEachOrderViewDescending(
        [&ar](const OrderView& data) { StoreRecord(ar, data); });
}

void CZelmoraDoc::Load(platform::CArchive& ar) {
    ResetTable();
    std::int32_t count = 0;
    ar >> count;
    if (refusalMessages == RefusalMessages::Each) {
        LoadRecords(ar, count);
        return;
    }
    platform::IServices& outer = platform::Services();
    {
        FirstBudgetMessageOnly filter(outer);
        const platform::ScopedServices scope(filter);
        LoadRecords(ar, count);
    }
    const std::string rest = FurtherRefusalsText(loadRefusals);
    if (!rest.empty()) {
        outer.MessageBox({rest, COrderTable::kBudgetCaption, platform::MessageIcon::Error,
                          platform::MessageButtons::Ok, nullptr});
    }
}

void CZelmoraDoc::LoadRecords(platform::CArchive& ar, std::int32_t count) {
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
        // An order that does not add to the count took an earlier record's place.
        const std::int32_t orders = m_orderTable.OrderCount();
        switch (KindOfRecord(data)) {
            case RecordKind::Internal:
                m_orderTable.AddInternal(data.id, data.title, data.costCentre, data.effort,
                                         data.employeeId);
                m_orderTable.SetStatus(data.status, data.id);
                break;
            case RecordKind::External:
                if (!AddExternalRecord(record, data)) {
                    continue;
                }
                m_orderTable.SetStatus(data.status, data.id);
                break;
            case RecordKind::Neither:
                // Skipped without a message, but noted for whoever rewrites the file.
                NoteDropped(record, data.id, DroppedRecord::Why::NeitherKind);
                continue;
        }
        if (m_orderTable.OrderCount() == orders) {
            NoteDropped(record, data.id, DroppedRecord::Why::Replaced);
        }
    }
}

void CZelmoraDoc::NoteDropped(std::int32_t record, std::int32_t id, DroppedRecord::Why why) {
    if (droppedRecords.size() < kNamedDrops) {
        droppedRecords.push_back({record, id, why});
    }
    ++droppedRecordCount;
}

// Noted as refused before the table charges it, so that whoever shows the budget's message can
// name the record; taken back when the budget accepts it.
bool CZelmoraDoc::AddExternalRecord(std::int32_t record, const OrderData& data) {
    loadRefusals.push_back({record, data.id, data.cost, data.effort});
    if (m_orderTable.AddExternal(data.id, data.title, data.costCentre, data.effort, data.company,
                                 data.cost)) {
        loadRefusals.pop_back();
        readOrder.push_back(data.id);
        return true;
    }
    return false;
}
