#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/load_refusal.h"
#include "document/writing_order.h"
#include "model/order_table.h"
#include "platform/core/document.h"

// The application's one document: owns the order table for its whole life, empties it for a
// new document and writes it to / reads it from a .zmr file.
class CZelmoraDoc : public platform::CDocument {
  public:
    // How the budget's refusals during a load reach the user: each one as the table issues it
    // (zmr prints a line per refusal), or the first as issued and one box that counts the rest
    // (the window, which would otherwise stack up one modal box per refused record).
    enum class RefusalMessages { Each, FirstAndSummary };

    CZelmoraDoc() = default;
    ~CZelmoraDoc() override = default;

    bool OnNewDocument() override;
    void Serialize(platform::CArchive& ar) override;
    // Only into a document whose table never held an order, told of refusals the same way.
    bool AdoptRead(platform::CDocument& read) override;
    // Asks before a save whose orders the next open could not take back whole.
    bool ConfirmSave(const std::string& path) override;

    // The records the budget refused during the last load, in file order; emptied by every
    // reset. While the budget's message for a refused record is being shown, that record is
    // already the last entry.
    const std::vector<LoadRefusal>& LoadRefusals() const { return loadRefusals; }
    void SetRefusalMessages(RefusalMessages value) { refusalMessages = value; }
    // The other records the last load did not keep, in file order: the first kNamedDrops of
    // them, and how many there were in all. Emptied by every reset.
    static constexpr std::size_t kNamedDrops = 1000;
    const std::vector<DroppedRecord>& DroppedRecords() const { return droppedRecords; }
    std::int64_t DroppedRecordCount() const { return droppedRecordCount; }

    COrderTable m_orderTable;

  private:
    void ResetTable();
    void Store(platform::CArchive& ar);
    void Load(platform::CArchive& ar);
    void LoadRecords(platform::CArchive& ar, std::int32_t count);
    bool AddExternalRecord(std::int32_t record, const OrderData& data);
    void NoteDropped(std::int32_t record, std::int32_t id, DroppedRecord::Why why);

    // The writing order that ConfirmSave worked out, with the table's change count it holds
    // for: the save that follows at once takes it instead of working it out again.
    struct ConfirmedPlan {
        std::uint64_t changes = 0;
        WritingOrder plan;
    };
    std::optional<ConfirmedPlan> confirmedPlan;

    std::vector<LoadRefusal> loadRefusals;
    std::vector<DroppedRecord> droppedRecords;
    std::int64_t droppedRecordCount = 0;
    // The IDs of the external records the last load accepted, in file order: the orders
    // replayed whole in that order once, so a save tries it.
    std::vector<std::int32_t> readOrder;
    RefusalMessages refusalMessages = RefusalMessages::Each;
};
