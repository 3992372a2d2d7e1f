#include "model/order_table.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "model/large_blocks.h"
#include "platform/core/services.h"

namespace {

std::uint32_t TextLength(std::string_view text) {
    // The lengths are kept in 32 bits; a text of 4 GiB cannot be held anyway.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::bad_alloc();
    }
    return static_cast<std::uint32_t>(text.size());
}

}  // namespace

COrderTable::Page COrderTable::Page::Make() {
    Page page;
    page.block = AllocateLargeBlock(sizeof(Record) * kPageSize);
    std::uninitialized_value_construct_n(page.Records(), kPageSize);
    return page;
}

const COrderTable::Record* COrderTable::Slot(std::int32_t id) const {
    if (id < 0 || id >= slotCount) {
        return nullptr;
    }
    const auto page = static_cast<std::size_t>(id >> kPageBits);
    if (page >= pages.size() || !pages[page]) {
        return nullptr;
    }
    const Record& record = pages[page][id & (kPageSize - 1)];
    return record.kind == Kind::Free ? nullptr : &record;
}

COrderTable::Record* COrderTable::Slot(std::int32_t id) {
    return const_cast<Record*>(static_cast<const COrderTable&>(*this).Slot(id));
}

bool COrderTable::IsFree(std::int32_t id) const {
    return Slot(id) == nullptr;
}

void COrderTable::GetStatus(std::int32_t id, std::int32_t& status) const {
    const Record* record = Slot(id);
    status = record != nullptr ? record->status : -1;
}

OrderView COrderTable::ViewOf(std::int32_t id, const Record& record) {
    OrderView view;
    view.id = id;
    const char* text = record.texts != nullptr ? record.texts : "";
    view.title = std::string_view(text, record.titleLength);
    text += record.titleLength;
    view.costCentre = std::string_view(text, record.costCentreLength);
    text += record.costCentreLength;
    view.effort = record.effort;
    view.status = record.status;
    if (record.kind == Kind::External) {
        view.company = std::string_view(text, record.companyLength);
        view.cost = record.employeeIdOrCost;
    } else {
        view.employeeId = record.employeeIdOrCost;
    }
    return view;
}

void COrderTable::CopyOut(std::int32_t id, const Record& record, OrderData& data,
                          bool clearCompany) {
    const OrderView view = ViewOf(id, record);
    data.id = view.id;
    data.title.assign(view.title);
    data.costCentre.assign(view.costCentre);
    data.effort = view.effort;
    data.employeeId = view.employeeId;
    data.cost = view.cost;
    data.status = view.status;
    // An internal order leaves company as the caller handed it in, unless asked otherwise.
    if (record.kind == Kind::External || clearCompany) {
        data.company.assign(view.company);
    }
}

void COrderTable::GetData(std::int32_t id, OrderData& data) const {
    if (const Record* record = Slot(id)) {
        CopyOut(id, *record, data, false);
    } else {
        data.id = -1;
    }
}

void COrderTable::SetStatus(std::int32_t status, std::int32_t id) {
    if (Record* record = Slot(id); record != nullptr && IsValidStatus(status)) {
        record->status = static_cast<std::uint8_t>(status);
    }
}

std::size_t COrderTable::TextBytes(const Record& record) {
    return std::size_t{record.titleLength} + record.costCentreLength + record.companyLength;
}

void COrderTable::Free(Record& record) {
    texts.Release(TextBytes(record));
    record = Record{};
    --orderCount;
}

void COrderTable::PurgeDone() {
    bool anyLeft = false;
    for (std::size_t p = pages.size(); p-- > 0;) {
        if (!pages[p]) {
            continue;
        }
        // Counted first and cleared only in a page that keeps an order: a page of done orders
        // goes as a whole, without a write to each of its records.
        bool pageUsed = false;
        bool anyDone = false;
        for (std::int32_t i = kPageSize; i-- > 0;) {
            const Record& record = pages[p][i];
            if (record.kind == Kind::Free) {
                continue;
            }
            if (record.status == StatusDone) {
                anyDone = true;
                texts.Release(TextBytes(record));
                --orderCount;
                freeFrom = std::min(freeFrom, static_cast<std::int32_t>(p << kPageBits) + i);
            } else {
                pageUsed = true;
            }
        }
        if (!pageUsed) {
            // The slot count stays as it is.
            pages[p].reset();
        } else if (anyDone) {
            for (std::int32_t i = 0; i < kPageSize; ++i) {
                Record& record = pages[p][i];
                if (record.kind != Kind::Free && record.status == StatusDone) {
                    record = Record{};
                }
            }
        }
        anyLeft = anyLeft || pageUsed;
    }
    if (!anyLeft) {
        std::vector<Page>().swap(pages);
        texts.Clear();
        // The memory of a dropped document goes back to the system, not only to the heap.
        ReleaseFreedMemory();
    } else if (texts.IsWasteful()) {
        CompactTexts();
    }
}

void COrderTable::CompactTexts() {
    CTextArena fresh;
    for (auto& page : pages) {
        if (!page) {
            continue;
        }
        for (std::int32_t i = 0; i < kPageSize; ++i) {
            Record& record = page[i];
            if (record.kind == Kind::Free) {
                continue;
            }
            record.texts = fresh.Store(std::string_view(record.texts, TextBytes(record)), {}, {});
        }
    }
    texts = std::move(fresh);
}

void COrderTable::Place(std::int32_t id, Kind kind, std::string_view title,
                        std::string_view costCentre, std::string_view company, std::int32_t effort,
                        std::int32_t employeeIdOrCost) {
    Record record;
    record.titleLength = TextLength(title);
    record.costCentreLength = TextLength(costCentre);
    record.companyLength = TextLength(company);
    record.effort = effort;
    record.employeeIdOrCost = employeeIdOrCost;
    record.kind = kind;
    const auto page = static_cast<std::size_t>(id >> kPageBits);
    if (page >= pages.size()) {
        pages.resize(page + 1);
    }
    if (!pages[page]) {
        pages[page] = Page::Make();
    }
    record.texts = texts.Store(title, costCentre, company);
    Record& slot = pages[page][id & (kPageSize - 1)];
    if (slot.kind != Kind::Free) {
        Free(slot);
    }
    slot = record;
    ++orderCount;
    slotCount = std::max(slotCount, id + 1);
    if (id == freeFrom) {
        // Moved on past the taken slots now, once, so that the new-order command's search
        // does not walk a whole file's worth of them.
        LowestFreeId();
    }
    if (texts.IsWasteful()) {
        CompactTexts();
    }
}

void COrderTable::AddInternal(std::int32_t id, std::string_view title, std::string_view costCentre,
                              std::int32_t effort, std::int32_t employeeId) {
    if (!IsStorableId(id)) {
        return;
    }
    Place(id, Kind::Internal, title, costCentre, {}, effort, employeeId);
}

bool COrderTable::AddExternal(std::int32_t id, std::string_view title, std::string_view costCentre,
                              std::int32_t effort, std::string_view company, std::int32_t cost) {
    if (!IsStorableId(id)) {
        return false;
    }
    if (!budget.Charge(cost, effort)) {
        platform::Services().MessageBox({kBudgetMessage, kBudgetCaption,
                                         platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                         nullptr});
        return false;
    }
    Place(id, Kind::External, title, costCentre, company, effort, cost);
    return true;
}

std::int32_t COrderTable::LowestFreeId() const {
    std::int32_t id = freeFrom;
    while (id < slotCount) {
        const auto page = static_cast<std::size_t>(id >> kPageBits);
        if (page >= pages.size() || !pages[page]) {
            break;
        }
        if (pages[page][id & (kPageSize - 1)].kind == Kind::Free) {
            break;
        }
        ++id;
    }
    freeFrom = id;
    return id;
}
