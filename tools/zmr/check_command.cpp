/*
 * Replays the loading of an order file into an empty order table and reports, as German lines,
 * what an open would refuse, skip, replace or change. RunCheck chooses the input and passes it,
 * with a sink that prints each line, to the streaming CheckRecords, which does the reading; the
 * overload without a sink wraps that same function and collects the lines. The table carries the
 * budget from record to record, so records have to be handled in file order, and once all are read
 * it also serves to plan a save. A read that breaks off ends the check early, with the reason in
 * stopped.
 */
#include "tools/zmr/check_command.h"

#include <QBuffer>
#include <QFile>

#include <unordered_map>
#include <vector>

#include "document/record_kind.h"
#include "document/refusal_messages.h"
#include "document/writing_order.h"
#include "model/order_status.h"
#include "model/order_table.h"
#include "platform/core/archive.h"
#include "platform/core/file_facts.h"
#include "platform/core/file_reasons.h"
#include "platform/core/number_text.h"
#include "platform/core/qt_text.h"
#include "platform/core/services.h"
#include "platform/core/utf8_text.h"
#include "tools/zmr/commands.h"
#include "tools/zmr/zmr_files.h"
#include "tools/zmr/zmr_services.h"

namespace zmr {

namespace {

using platform::DecimalText;

// record counts from 1, because the reading loop increments it before use.
std::string Where(std::int32_t record, std::int32_t id) {
    return "Datensatz " + DecimalText(record) + ", ID " + DecimalText(id) + ": ";
}

// The length is passed explicitly, so a zero byte in the text would not cut the line short.
void Say(std::FILE* errors, const std::string& line) {
    const std::string text = MessageLine(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), errors);
    std::fflush(errors);
}

// The budget's refusals are findings here, not messages: answered as a recording would answer
// them, but not kept (a file of a million refused records would keep a million).
class QuietServices : public platform::RecordingServices {
  public:
    int MessageBox(const platform::MessageBoxRequest& request) override {
        const int answer = RecordingServices::MessageBox(request);
        messages.clear();
        return answer;
    }
};

}  // namespace

// The tally's own count is not copied, since it equals the size of the vector: the streaming
// overload counts once per call of the sink.
CheckResult CheckRecords(QIODevice& device) {
    CheckResult result;
    CheckTally tally = CheckRecords(
        device, [&](const std::string& finding) { result.findings.push_back(finding); });
    result.records = tally.records;
    result.stopped = std::move(tally.stopped);
    return result;
}

CheckTally CheckRecords(QIODevice& device, const FindingSink& found) {
    CheckTally result;
    const auto finding = [&](const std::string& text) {
        ++result.findings;
        found(text);
    };
    COrderTable table;
    QuietServices quiet;
    // Stays in force until the function returns, so a budget refusal raised inside the table
    // reaches quiet and not a user. quiet is declared before scope and therefore outlives it.
    const platform::ScopedServices scope(quiet);
    // Which record holds each ID so far.
    std::unordered_map<std::int32_t, std::int32_t> holder;
    // The external orders in the order the budget took them, which the save tries as the
    // open's document does.
    std::vector<std::int32_t> readOrder;
    // A file of no bytes opens as an empty document.
    if (device.size() == 0) {
        // Returns before an archive exists, because there is no record count to read.
        return result;
    }
    try {
        platform::CArchive ar(device, platform::CArchive::load);
        std::int32_t count = 0;
        ar >> count;
        OrderData data;
        // A count of zero or below skips the loop and goes straight to the test for trailing
        // bytes.
        for (std::int32_t record = 0; record < count;) {
            ++record;
            try {
                // The order of these reads is the order of the fields in the file. data is reused,
                // so each record overwrites the one before it.
                ar >> data.id >> data.title >> data.costCentre >> data.effort >> data.employeeId >>
                    data.cost >> data.company >> data.status;
            } catch (platform::CArchiveException& e) {
                e.SetContext("Datensatz " + DecimalText(record));
                // Rethrows the same exception object, now with the record number, to the outer
                // handler that ends the check.
                throw;
            }
            // Counted once all eight fields are read, so refused and skipped records count too,
            // but one that breaks off halfway does not.
            ++result.records;
            const std::string where = Where(record, data.id);
            if (!COrderTable::IsStorableId(data.id)) {
                finding(where + "Ungültige Auftrags-ID (erlaubt sind 0 bis " +
                        DecimalText(COrderTable::kMaxOrderId) +
                        "); das Öffnen der Datei schlägt daran fehl.");
                // An open would end here; the check goes on, so that later records are reported as
                // well. The table and its budget stay untouched.
                continue;
            }
            // Stays false for a record that did not enter the table; such a record then replaces
            // no ID and sets no status.
            bool placed = false;
            switch (KindOfRecord(data)) {
                case RecordKind::Internal:
                    table.AddInternal(data.id, data.title, data.costCentre, data.effort,
                                      data.employeeId);
                    placed = true;
                    break;
                case RecordKind::External: {
                    // Taken before AddExternal, so that the message shows the budget this record
                    // was measured against.
                    const std::int32_t remaining = table.RemainingBudget();
                    placed = table.AddExternal(data.id, data.title, data.costCentre, data.effort,
                                               data.company, data.cost);
                    if (placed) {
                        // An ID accepted twice as external is listed twice here, and it stays
                        // listed when an internal record replaces it later.
                        readOrder.push_back(data.id);
                    } else {
                        finding(where + COrderTable::kBudgetMessage +
                                " Das Öffnen übergeht ihn (Kosten " + DecimalText(data.cost) +
                                ", Aufwand " + DecimalText(data.effort) +
                                ", verbleibendes Budget " + DecimalText(remaining) + ").");
                    }
                    break;
                }
                case RecordKind::Neither:
                    finding(where +
                            "Firmenname und Bearbeiter ID zugleich (weder intern noch extern); "
                            "das Öffnen übergeht ihn.");
                    break;
            }
            if (!placed) {
                continue;
            }
            if (const auto earlier = holder.find(data.id); earlier != holder.end()) {
                finding(where + "ersetzt Datensatz " + DecimalText(earlier->second) +
                        " mit derselben ID; das Öffnen behält nur diesen.");
                // The newest holder is kept, so a third record names the second: with ID 7 in
                // records 2, 5 and 9, record 5 replaces 2 and record 9 replaces 5.
                earlier->second = record;
            } else {
                holder.emplace(data.id, record);
            }
            if (!IsValidStatus(data.status)) {
                finding(where + "Status " + DecimalText(data.status) +
                        " gibt es nicht; das Öffnen setzt „" +
                        std::string(StatusName(StatusAssigned)) + "“.");
            }
            // The status goes first and the ID second. An invalid status is passed on as well,
            // after its finding.
            table.SetStatus(data.status, data.id);
        }
        // The open reads nothing after the last record; a save would not write it again.
        const qint64 read = device.pos() - static_cast<qint64>(ar.BufferedUnread());
        // The archive reads ahead, so the device position alone would overstate what was parsed.
        // With size 120, position 120 and 20 bytes still buffered, read is 100 and rest is 20.
        if (const qint64 rest = device.size() - read; rest > 0) {
            finding(rest == 1
                        ? std::string("Nach dem letzten Datensatz folgt 1 Byte, das das Öffnen "
                                      "nicht liest; ein Speichern schriebe es nicht mehr.")
                        : "Nach dem letzten Datensatz folgen " + std::to_string(rest) +
                              " Bytes, die das Öffnen nicht liest; ein Speichern schriebe sie "
                              "nicht mehr.");
        }
    } catch (const platform::CArchiveException& e) {
        // The table holds only part of the file at this point, so neither trailing bytes nor the
        // next save are judged.
        result.stopped = e.Reason();
        finding(e.Reason() + " Das Öffnen der Datei schlägt daran fehl.");
        return result;
    } catch (const std::bad_alloc&) {
        result.stopped = "Nicht genügend Arbeitsspeicher.";
        finding(result.stopped);
        return result;
    }
    // What the save itself would lose: the orders whose acceptance rests on a credit that is
    // gone, which the save asks about.
    const WritingOrder plan = PlanWritingOrder(table, readOrder);
    // All lost orders share one finding, which adds 1 to the count however many IDs it lists.
    if (!plan.lost.empty()) {
        finding("Beim nächsten Öffnen nach einem Speichern lehnte das Budget diese Aufträge ab: " +
                OrderIdList(plan.lost) + ".");
    }
    return result;
}

// Reads files[0] without a test, so the caller must supply a file name. Findings and the summary
// go to out, while failures to read the input or write the output go to errors.
int RunCheck(const Invocation& invocation, BufferedWriter& out, std::FILE* errors) {
    const std::string& path = invocation.files[0];
    const std::string failure =
        "Die Datei " + QuotedFileName(path) + " konnte nicht geöffnet werden. ";
    CheckTally result;
    const auto say = [&](const std::string& finding) { out << MessageLine(finding) << '\n'; };
    if (IsStandardStream(path)) {
        std::string reason;
        auto bytes = ReadStandardInput(reason);
        if (!bytes) {
            Say(errors, failure + reason);
            return kExitFileError;
        }
        // The buffer works on the array inside bytes without copying it, so bytes has to live
        // until the check is done.
        QBuffer buffer(&*bytes);
        buffer.open(QIODevice::ReadOnly);
        result = CheckRecords(buffer, say);
    } else {
        const QString name = platform::ToQt(path);
        QFile file(name);
        // Only regular files, as the open reads them.
        if (!platform::FactsOfPath(name).regular || !file.open(QIODevice::ReadOnly)) {
            // Reached for a path that is not a regular file, which is then never opened, and for
            // one that fails to open.
            Say(errors, failure + platform::OpenFailureReason(name));
            return kExitFileError;
        }
        result = CheckRecords(file, say);
    }
    if (result.findings == 0) {
        out << "Keine Befunde: das Öffnen übernimmt alle " << result.records
            << (result.records == 1 ? " Datensatz" : " Datensätze") << " so, wie sie sind.\n";
    } else {
        out << std::to_string(result.findings) << (result.findings == 1 ? " Befund" : " Befunde")
            << ".\n";
    }
    // Buffered output may fail only at this point, so the flush comes before the exit status is
    // chosen.
    if (!out.Flush()) {
        std::fputs("Die Ausgabe konnte nicht geschrieben werden.\n", errors);
        return kExitFileError;
    }
    return result.findings == 0 ? kExitOk : kExitFileError;
}

}  // namespace zmr
