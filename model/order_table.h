#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/budget.h"
#include "model/order_data.h"
#include "model/order_status.h"
#include "model/slot_masks.h"
#include "model/text_arena.h"
#include "platform/core/large_blocks.h"

// The whole model of a document: the budget and a growable array of order slots whose index is
// the order ID. The table is the only owner of its orders. An order is kept as a fixed record
// with its texts in an arena, so that a million orders cost a few hundred heap blocks, not
// millions, and dropping them all frees only those.
class COrderTable {
  public:
    // IDs beyond this bound are never stored: a file could otherwise make the table grow to
    // 2^31 slots. Sixteen million orders is far beyond any real document.
    static constexpr std::int32_t kMaxOrderId = 16777215;
    // The one message the model issues: an external order that the budget refuses.
    static constexpr const char* kBudgetMessage = "Abgebrochen wegen Budgetüberschreitung...";
    static constexpr const char* kBudgetCaption = "Fehler...";

    COrderTable() = default;
    virtual ~COrderTable() = default;
    COrderTable(const COrderTable&) = delete;
    COrderTable& operator=(const COrderTable&) = delete;

    // Exchanges every order, the budget and the slots with other's.
    void Swap(COrderTable& other) noexcept;

    // Number of slots minus one; -1 without slots. Never decreases while the table lives.
    std::int32_t LastIndex() const { return slotCount - 1; }
    bool IsFree(std::int32_t id) const;
    // An empty slot (or an ID without a slot) gives -1.
    void GetStatus(std::int32_t id, std::int32_t& status) const;
    // An empty slot writes data.id = -1 and nothing else. An internal order leaves
    // data.company as the caller handed it in.
    void GetData(std::int32_t id, OrderData& data) const;
    // GetData that writes every field, an internal order's company empty: the record reads as
    // a fresh one would, so one record serves order after order.
    void GetOrder(std::int32_t id, OrderData& data) const;
    void SetStatus(std::int32_t status, std::int32_t id);
    void PurgeDone();
    void ResetBudget() { budget.Reset(); }
    // An ID outside 0..kMaxOrderId adds nothing.
    void AddInternal(std::int32_t id, std::string_view title, std::string_view costCentre,
                     std::int32_t effort, std::int32_t employeeId);
    // Charges the budget first; on refusal issues the budget message and adds nothing. An ID
    // outside 0..kMaxOrderId adds nothing, charges nothing and says nothing.
    bool AddExternal(std::int32_t id, std::string_view title, std::string_view costCentre,
                     std::int32_t effort, std::string_view company, std::int32_t cost);
    std::int32_t LowestFreeId() const;
    // Number of occupied slots.
    std::int32_t OrderCount() const { return orderCount; }
    // Grows with every change to the orders (added, replaced, state set, purged), so that
    // something worked out from them can tell whether it still holds.
    std::uint64_t Changes() const { return changes; }

    // Every order, by ascending or descending ID, handed to visit as one record reused for
    // all of them (an internal order's company empty).
    template <typename Visit>
    void ForEachOrderAscending(Visit&& visit) const;
    template <typename Visit>
    void ForEachOrderDescending(Visit&& visit) const;
    // The same by ascending or descending ID as views into the table, valid during the visit
    // only.
    template <typename Visit>
    void ForEachOrderViewAscending(Visit&& visit) const;
    template <typename Visit>
    void ForEachOrderViewDescending(Visit&& visit) const;
    // Only the orders added as external, by descending ID, as views: the others' records are
    // not read.
    template <typename Visit>
    void ForEachExternalViewDescending(Visit&& visit) const;
    // Only the IDs of every order, by ascending ID, without copying any text.
    template <typename Visit>
    void ForEachOrderIdAscending(Visit&& visit) const;

    // Bit i of bits[i / 64] set for every occupied slot i, 0 for the rest; as many words as the
    // slots need.
    void OccupiedBits(std::vector<std::uint64_t>& bits) const;

    // Read-only view of the budget, for reports and tests.
    std::int32_t RemainingBudget() const { return budget.Remaining(); }

    static bool IsStorableId(std::int32_t id) { return id >= 0 && id <= kMaxOrderId; }

  private:
    enum class Kind : std::uint8_t { Free, Internal, External };

    // The kind and state of a slot in one byte, kept apart from the records: a walk over the
    // slots, a mark of every order and a purge touch one byte per slot, not a whole record.
    // 0 is a free slot.
    static constexpr std::uint8_t SlotState(Kind kind, std::int32_t status) {
        return static_cast<std::uint8_t>((static_cast<unsigned>(kind) << 6) |
                                         static_cast<unsigned>(status));
    }
    static constexpr Kind KindOf(std::uint8_t state) { return static_cast<Kind>(state >> 6); }
    static constexpr std::int32_t StatusOf(std::uint8_t state) { return state & 0x3F; }
    static_assert(kStatusCount <= 0x40, "a state must fit in the six low bits of a slot state");

    // One order's values; its three texts lie back to back in the arena, from texts on.
    struct Record {
        const char* texts = nullptr;
        std::uint32_t titleLength = 0;
        std::uint32_t costCentreLength = 0;
        std::uint32_t companyLength = 0;
        std::int32_t effort = 0;
        std::int32_t employeeIdOrCost = 0;
    };

    // Slots come in pages of a fixed size: growing never moves the records, a page without an
    // order takes no memory, and one with none left can be given back.
    static constexpr int kPageBits = 16;
    static constexpr std::int32_t kPageSize = std::int32_t{1} << kPageBits;
    // The records and slot states of a page, or none at all.
    class Page {
      public:
        // A page of free slots.
        static Page Make();
        explicit operator bool() const { return block != nullptr; }
        void reset();
        Record& operator[](std::int32_t i) { return Records()[i]; }
        const Record& operator[](std::int32_t i) const {
            return reinterpret_cast<const Record*>(block.get())[i];
        }
        // A free slot's record is never read; storing an order makes it.
        void Store(std::int32_t i, const Record& record) {
            std::construct_at(Records() + i, record);
        }
        std::uint8_t* States() { return reinterpret_cast<std::uint8_t*>(block.get()) + kStatesAt; }
        const std::uint8_t* States() const {
            return reinterpret_cast<const std::uint8_t*>(block.get()) + kStatesAt;
        }

        // Orders in the page and the bytes of their texts.
        std::int32_t orders = 0;
        std::size_t textBytes = 0;

      private:
        // The records, then the states, in one zero-filled block: the parts that no order
        // touches take no memory.
        static constexpr std::size_t kStatesAt = sizeof(Record) * kPageSize;
        static constexpr std::size_t kBlockSize = kStatesAt + kPageSize;
        Record* Records() { return reinterpret_cast<Record*>(block.get()); }
        platform::LargeBlock block;
    };

    // Every occupied slot as visit(id, record, state); the descending walk takes the slots
    // that pick(eight states) marks, every occupied one unless told otherwise.
    template <typename Visit>
    void ForEachRecordAscending(Visit&& visit) const;
    struct Occupied {
        std::uint64_t operator()(std::uint64_t states) const { return slot_masks::NonZero(states); }
    };
    template <typename Visit, typename Pick = Occupied>
    void ForEachRecordDescending(Visit&& visit, Pick pick = {}) const;
    // The state byte of a slot; nullptr for a slot without a page or outside the table.
    const std::uint8_t* StateOf(std::int32_t id) const;
    std::uint8_t* StateOf(std::int32_t id);
    void Place(std::int32_t id, Kind kind, std::string_view title, std::string_view costCentre,
               std::string_view company, std::int32_t effort, std::int32_t employeeIdOrCost);
    static std::size_t TextBytes(const Record& record);
    void CompactTexts();
    // Inline: a save builds one for every order.
    static OrderView ViewOf(std::int32_t id, const Record& record, std::uint8_t state);
    // GetData of one record; clearCompany empties company for an internal order as well.
    static void CopyOut(const OrderView& view, Kind kind, OrderData& data, bool clearCompany);
    // GetData (clearCompany false) or GetOrder (true).
    void CopyOrder(std::int32_t id, OrderData& data, bool clearCompany) const;

    CBudget budget;
    // Not named "slots": Qt defines that word as a macro in every file that includes its headers.
    std::vector<Page> pages;
    std::int32_t slotCount = 0;
    std::int32_t orderCount = 0;
    std::uint64_t changes = 0;
    // Every slot below it is taken, so that the search for a free ID starts there.
    mutable std::int32_t freeFrom = 0;
    TextArena texts;
};

inline OrderView COrderTable::ViewOf(std::int32_t id, const Record& record, std::uint8_t state) {
    OrderView view;
    view.id = id;
    const char* text = record.texts != nullptr ? record.texts : "";
    view.title = std::string_view(text, record.titleLength);
    text += record.titleLength;
    view.costCentre = std::string_view(text, record.costCentreLength);
    text += record.costCentreLength;
    view.effort = record.effort;
    view.status = StatusOf(state);
    if (KindOf(state) == Kind::External) {
        view.company = std::string_view(text, record.companyLength);
        view.cost = record.employeeIdOrCost;
    } else {
        view.employeeId = record.employeeIdOrCost;
    }
    return view;
}

template <typename Visit>
void COrderTable::ForEachRecordAscending(Visit&& visit) const {
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Page& page = pages[p];
        if (!page) {
            continue;
        }
        const auto base = static_cast<std::int32_t>(p << kPageBits);
        const std::uint8_t* states = page.States();
        for (std::int32_t i = 0; i < kPageSize; i += slot_masks::kWidth) {
            slot_masks::EachUp(slot_masks::NonZero(slot_masks::Load(states + i)),
                               [&](int k) { visit(base + i + k, page[i + k], states[i + k]); });
        }
    }
}

template <typename Visit, typename Pick>
void COrderTable::ForEachRecordDescending(Visit&& visit, Pick pick) const {
    for (std::size_t p = pages.size(); p-- > 0;) {
        const Page& page = pages[p];
        if (!page) {
            continue;
        }
        const auto base = static_cast<std::int32_t>(p << kPageBits);
        const std::uint8_t* states = page.States();
        for (std::int32_t i = kPageSize - slot_masks::kWidth; i >= 0; i -= slot_masks::kWidth) {
            slot_masks::EachDown(pick(slot_masks::Load(states + i)),
                                 [&](int k) { visit(base + i + k, page[i + k], states[i + k]); });
        }
    }
}

template <typename Visit>
void COrderTable::ForEachOrderIdAscending(Visit&& visit) const {
    // The states alone: no record is read.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (!pages[p]) {
            continue;
        }
        const auto base = static_cast<std::int32_t>(p << kPageBits);
        const std::uint8_t* states = pages[p].States();
        for (std::int32_t i = 0; i < kPageSize; i += slot_masks::kWidth) {
            slot_masks::EachUp(slot_masks::NonZero(slot_masks::Load(states + i)),
                               [&](int k) { visit(base + i + k); });
        }
    }
}

template <typename Visit>
void COrderTable::ForEachOrderAscending(Visit&& visit) const {
    OrderData data;
    ForEachRecordAscending([&](std::int32_t id, const Record& record, std::uint8_t state) {
        CopyOut(ViewOf(id, record, state), KindOf(state), data, true);
        visit(static_cast<const OrderData&>(data));
    });
}

template <typename Visit>
void COrderTable::ForEachOrderDescending(Visit&& visit) const {
    OrderData data;
    ForEachRecordDescending([&](std::int32_t id, const Record& record, std::uint8_t state) {
        CopyOut(ViewOf(id, record, state), KindOf(state), data, true);
        visit(static_cast<const OrderData&>(data));
    });
}

template <typename Visit>
void COrderTable::ForEachOrderViewAscending(Visit&& visit) const {
    ForEachRecordAscending([&](std::int32_t id, const Record& record, std::uint8_t state) {
        visit(static_cast<const OrderView&>(ViewOf(id, record, state)));
    });
}

template <typename Visit>
void COrderTable::ForEachOrderViewDescending(Visit&& visit) const {
    ForEachRecordDescending([&](std::int32_t id, const Record& record, std::uint8_t state) {
        visit(static_cast<const OrderView&>(ViewOf(id, record, state)));
    });
}

template <typename Visit>
void COrderTable::ForEachExternalViewDescending(Visit&& visit) const {
    constexpr std::uint64_t kKindBits = 0x0101010101010101ULL * 0xC0;
    constexpr std::uint64_t kExternal =
        0x0101010101010101ULL * SlotState(Kind::External, StatusAssigned);
    ForEachRecordDescending(
        [&](std::int32_t id, const Record& record, std::uint8_t state) {
            visit(static_cast<const OrderView&>(ViewOf(id, record, state)));
        },
        [](std::uint64_t states) { return slot_masks::Equal(states, kKindBits, kExternal); });
}
