/*
 * Keeps orders in pages of 65536 slots found by ID, where one state byte per slot decides whether
 * its record counts. Both Add methods end in Place, which stores texts, record and state; reads
 * find the state byte through StateOf and copy the record out through a view. PurgeDone frees the
 * slots of done orders. The page counters, orderCount, freeFrom and the arena's count of released
 * bytes have to follow each change of a slot between free and taken, and CompactTexts rewrites the
 * texts once the arena reports itself wasteful.
 */
#include "model/order_table.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "platform/core/large_blocks.h"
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
    // Every state 0: every slot free.
    page.block = platform::AllocateLargeBlock(kBlockSize);
    return page;
}

// The counters go with the block, so that a page made later in this place starts from zero.
void COrderTable::Page::reset() {
    block.reset();
    orders = 0;
    textBytes = 0;
}

// The high bits of the ID choose the page and the low 16 the slot: ID 70000 is slot 4464 of page
// 1. The page index needs its own check because PurgeDone can drop all pages while slotCount
// stays.
const std::uint8_t* COrderTable::StateOf(std::int32_t id) const {
    if (id < 0 || id >= slotCount) {
        return nullptr;
    }
    const auto page = static_cast<std::size_t>(id >> kPageBits);
    if (page >= pages.size() || !pages[page]) {
        return nullptr;
    }
    return pages[page].States() + (id & (kPageSize - 1));
}

std::uint8_t* COrderTable::StateOf(std::int32_t id) {
    // The table is not const here, so the cast only takes off the const that the call added.
    return const_cast<std::uint8_t*>(static_cast<const COrderTable&>(*this).StateOf(id));
}

bool COrderTable::IsFree(std::int32_t id) const {
    const std::uint8_t* state = StateOf(id);
    return state == nullptr || *state == 0;
}

void COrderTable::GetStatus(std::int32_t id, std::int32_t& status) const {
    const std::uint8_t* state = StateOf(id);
    status = state != nullptr && *state != 0 ? StatusOf(*state) : -1;
}

void COrderTable::CopyOut(const OrderView& view, Kind kind, OrderData& data, bool clearCompany) {
    data.id = view.id;
    // Assigning into the existing strings lets a record that serves order after order reuse their
    // memory.
    data.title.assign(view.title);
    data.costCentre.assign(view.costCentre);
    data.effort = view.effort;
    data.employeeId = view.employeeId;
    data.cost = view.cost;
    data.status = view.status;
    // An internal order leaves company as the caller handed it in, unless asked otherwise.
    if (kind == Kind::External || clearCompany) {
        data.company.assign(view.company);
    }
}

void COrderTable::CopyOrder(std::int32_t id, OrderData& data, bool clearCompany) const {
    const std::uint8_t* state = StateOf(id);
    if (state == nullptr || *state == 0) {
        data.id = -1;
        return;
    }
    const Record& record = pages[static_cast<std::size_t>(id >> kPageBits)][id & (kPageSize - 1)];
    CopyOut(ViewOf(id, record, *state), KindOf(*state), data, clearCompany);
}

void COrderTable::GetData(std::int32_t id, OrderData& data) const {
    CopyOrder(id, data, false);
}

void COrderTable::GetOrder(std::int32_t id, OrderData& data) const {
    CopyOrder(id, data, true);
}

void COrderTable::SetStatus(std::int32_t status, std::int32_t id) {
    std::uint8_t* state = StateOf(id);
    // Only the low six bits change and the kind stays: an external order set to accepted becomes
    // 0x82. Setting the state it already has still counts as a change.
    if (state != nullptr && *state != 0 && IsValidStatus(status)) {
        *state = SlotState(KindOf(*state), status);
        ++changes;
    }
}

std::size_t COrderTable::TextBytes(const Record& record) {
    return std::size_t{record.titleLength} + record.costCentreLength + record.companyLength;
}

// Removes the orders in state done, page by page: a first pass over the state bytes counts them,
// then the page is either dropped whole or cleared slot by slot. Counts as a change even when
// nothing is done.
void COrderTable::PurgeDone() {
    ++changes;
    bool anyLeft = false;
    for (std::size_t p = pages.size(); p-- > 0;) {
        Page& page = pages[p];
        if (!page) {
            continue;
        }
        std::uint8_t* states = page.States();
        const auto base = static_cast<std::int32_t>(p << kPageBits);
        // A page of done orders goes as a whole: its states tell, and its text bytes are known
        // without reading a record. The done slots are found eight at a time.
        constexpr std::uint64_t kStatusBits = 0x3F3F3F3F3F3F3F3FULL;
        // The mask strips the kind, so a done internal order (0x43) and a done external one (0x83)
        // both compare equal to 3, while a free slot (0) does not.
        constexpr std::uint64_t kDone = 0x0101010101010101ULL * StatusDone;
        std::int32_t done = 0;
        std::int32_t lowestDone = kPageSize;
        for (std::int32_t i = 0; i < kPageSize; i += slot_masks::kWidth) {
            const std::uint64_t mask =
                slot_masks::Equal(slot_masks::Load(states + i), kStatusBits, kDone);
            // The scan goes upwards, so the first group with a match holds the lowest done slot.
            if (mask != 0 && lowestDone == kPageSize) {
                lowestDone = i + slot_masks::Lowest(mask);
            }
            done += slot_masks::Count(mask);
        }
        if (done == 0) {
            anyLeft = anyLeft || page.orders > 0;
            continue;
        }
        // Every slot below freeFrom must be taken, so a slot freed further down has to pull it
        // back.
        freeFrom = std::min(freeFrom, base + lowestDone);
        orderCount -= done;
        if (done == page.orders) {
            texts.Release(page.textBytes);
            // The slot count stays as it is.
            page.reset();
            continue;
        }
        std::size_t releasedBytes = 0;
        // Starts at the group that contains the lowest done slot, rounded down because states are
        // loaded eight at a time: slot 21 gives 16.
        for (std::int32_t i = lowestDone & ~(slot_masks::kWidth - 1); i < kPageSize;
             i += slot_masks::kWidth) {
            const std::uint64_t mask =
                slot_masks::Equal(slot_masks::Load(states + i), kStatusBits, kDone);
            // The mask was taken before any state is cleared, so writing the states inside the
            // walk does not disturb it. The record still supplies the text lengths.
            slot_masks::EachUp(mask, [&](int k) {
                releasedBytes += TextBytes(page[i + k]);
                states[i + k] = 0;
            });
        }
        texts.Release(releasedBytes);
        page.textBytes -= releasedBytes;
        page.orders -= done;
        anyLeft = true;
    }
    if (!anyLeft) {
        // Swapping with an empty vector gives up its storage too, which clear() would keep.
        // slotCount is left alone, so LastIndex does not fall.
        std::vector<Page>().swap(pages);
        texts.Clear();
        // The memory of a dropped document goes back to the system, not only to the heap.
        platform::ReleaseFreedMemory();
    } else if (texts.IsWasteful()) {
        CompactTexts();
    }
}

// Copies the texts of the occupied slots into a new arena and points their records there. Views
// and text pointers obtained before this call must not be used after it.
void COrderTable::CompactTexts() {
    TextArena fresh;
    for (Page& page : pages) {
        if (!page) {
            continue;
        }
        for (std::int32_t i = 0; i < kPageSize; ++i) {
            if (page.States()[i] != 0) {
                Record& record = page[i];
                // The three texts lie back to back, so they move as one piece; the lengths in the
                // record still divide them. The old arena must live until the last copy, as it is
                // the source.
                record.texts =
                    fresh.Store(std::string_view(record.texts, TextBytes(record)), {}, {});
            }
        }
    }
    texts = std::move(fresh);
}

// Stores an order in its slot, replacing one already there. The caller has checked that the ID is
// storable. The lengths, the page and the texts come first, so an exception from one of them
// leaves the old order in its slot.
void COrderTable::Place(std::int32_t id, Kind kind, std::string_view title,
                        std::string_view costCentre, std::string_view company, std::int32_t effort,
                        std::int32_t employeeIdOrCost) {
    ++changes;
    Record record;
    record.titleLength = TextLength(title);
    record.costCentreLength = TextLength(costCentre);
    record.companyLength = TextLength(company);
    record.effort = effort;
    record.employeeIdOrCost = employeeIdOrCost;
    const auto index = static_cast<std::size_t>(id >> kPageBits);
    if (index >= pages.size()) {
        pages.resize(index + 1);
    }
    if (!pages[index]) {
        pages[index] = Page::Make();
    }
    record.texts = texts.Store(title, costCentre, company);
    Page& page = pages[index];
    const std::int32_t at = id & (kPageSize - 1);
    // Must run before page.Store, which overwrites the lengths needed to give back the old order's
    // bytes. Its counts are taken off here and the new order's added below, so a replacement
    // leaves orderCount as it was.
    if (page.States()[at] != 0) {
        // Replaced: the order before goes.
        const std::size_t bytes = TextBytes(page[at]);
        texts.Release(bytes);
        page.textBytes -= bytes;
        --page.orders;
        --orderCount;
    }
    page.Store(at, record);
    // A replacement starts as assigned too, whatever state the order before it had.
    page.States()[at] = SlotState(kind, StatusAssigned);
    page.textBytes += TextBytes(record);
    ++page.orders;
    ++orderCount;
    slotCount = std::max(slotCount, id + 1);
    if (id == freeFrom) {
        // Moved on past the taken slots now, once, so that the new-order command's search
        // does not walk a whole file's worth of them.
        LowestFreeId();
    }
    // Replacing orders also leaves unused bytes in the arena, so the check is not left to
    // PurgeDone alone.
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
    // Charged for a replacement as well. Neither Place nor PurgeDone credits a cost back;
    // ResetBudget restores the whole starting budget.
    if (!budget.Charge(cost, effort)) {
        platform::Services().MessageBox({kBudgetMessage, kBudgetCaption,
                                         platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                         nullptr, platform::MessageKind::BudgetRefusal});
        return false;
    }
    Place(id, Kind::External, title, costCentre, company, effort, cost);
    return true;
}

void COrderTable::OccupiedBits(std::vector<std::uint64_t>& bits) const {
    // Rounds up to whole words: 65 slots need 2. The zero fill stands for the pages skipped below.
    bits.assign((static_cast<std::size_t>(slotCount) + 63) / 64, 0);
    constexpr std::size_t kWordsPerPage = kPageSize / 64;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (!pages[p]) {
            continue;
        }
        const std::uint8_t* states = pages[p].States();
        const std::size_t first = p * kWordsPerPage;
        // The last page usually reaches beyond slotCount, so the walk stops at the words that
        // exist.
        const std::size_t end = std::min(bits.size(), first + kWordsPerPage);
        for (std::size_t w = first; w < end; ++w) {
            std::uint64_t word = 0;
            // Eight groups of eight states make one word; part 3, for example, fills bits 24 to
            // 31.
            for (int part = 0; part < 8; ++part) {
                const std::uint64_t mask = slot_masks::NonZero(slot_masks::Load(states));
                word |= slot_masks::Gather(mask) << (8 * part);
                states += slot_masks::kWidth;
            }
            bits[w] = word;
        }
    }
}

// Walks up from freeFrom to the first free slot and remembers it, which is why freeFrom is
// mutable. A missing page counts as free. With every slot taken the result is slotCount, the next
// ID after the last.
std::int32_t COrderTable::LowestFreeId() const {
    std::int32_t id = freeFrom;
    while (id < slotCount) {
        const auto page = static_cast<std::size_t>(id >> kPageBits);
        if (page >= pages.size() || !pages[page]) {
            break;
        }
        if (pages[page].States()[id & (kPageSize - 1)] == 0) {
            break;
        }
        ++id;
    }
    freeFrom = id;
    return id;
}

// The records point into the arena, so pages and texts have to change hands together. The change
// counter moves along too, so Changes() can be lower after a swap than before.
void COrderTable::Swap(COrderTable& other) noexcept {
    std::swap(budget, other.budget);
    pages.swap(other.pages);
    std::swap(slotCount, other.slotCount);
    std::swap(orderCount, other.orderCount);
    std::swap(changes, other.changes);
    std::swap(freeFrom, other.freeFrom);
    std::swap(texts, other.texts);
}
