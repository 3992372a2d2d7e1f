/*
 * Counts and words the records that a load left out, so that callers can refuse to rewrite a file
 * that would lose them. RecordsNotKept gives the total on which that decision rests, while
 * DroppedRecordLines explains only the records dropped for reasons other than the budget.
 */
#include "tools/zmr/import_target.h"

#include "document/zelmora_doc.h"
#include "platform/core/number_text.h"

namespace zmr {

std::int64_t RecordsNotKept(const CZelmoraDoc& doc) {
    // Two budget refusals and one dropped record give 3.
    return static_cast<std::int64_t>(doc.LoadRefusals().size()) + doc.DroppedRecordCount();
}

std::vector<std::string> DroppedRecordLines(const CZelmoraDoc& doc) {
    std::vector<std::string> lines;
    for (const DroppedRecord& r : doc.DroppedRecords()) {
        const std::string where = " (Auftrags-ID " + platform::DecimalText(r.id) +
                                  " in Datensatz " + platform::DecimalText(r.record) + ")";
        lines.push_back(r.why == DroppedRecord::Why::NeitherKind
                            ? "Übersprungen: Firmenname und Bearbeiter ID zugleich" + where
                            : "Ersetzt einen früheren Datensatz mit derselben ID, der verloren "
                              "ginge" +
                                  where);
    }
    // The count can exceed the list of named records: with 12 dropped and 10 named, ten lines are
    // followed by one for the other 2.
    const std::int64_t unnamed =
        doc.DroppedRecordCount() - static_cast<std::int64_t>(doc.DroppedRecords().size());
    if (unnamed > 0) {
        lines.push_back("… und " + std::to_string(unnamed) + " weitere solche Datensätze");
    }
    return lines;
}

std::string RecordsNotKeptLine(std::int64_t count, const std::string& quotedName) {
    return "Nichts geschrieben: " + std::to_string(count) +
           (count == 1 ? " Datensatz der Datei " + quotedName +
                             " wird nicht geladen (--keep-valid schreibt die Datei ohne ihn)."
                       : " Datensätze der Datei " + quotedName +
                             " werden nicht geladen (--keep-valid schreibt die Datei ohne sie).");
}

}  // namespace zmr
