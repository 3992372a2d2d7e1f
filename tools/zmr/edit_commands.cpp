/*
 * Loads a document, changes its orders in memory and saves it over the same path. RunStatus,
 * RunDeleteDone and RunAdd each pack their change into a callback for EditDocument, which opens or
 * starts the document, stops when the load lost records, runs the callback, saves, and only then
 * prints the success line. A refusal before the save therefore leaves the file as it was. A
 * callback that returns false must already have said why, because EditDocument adds no message of
 * its own.
 */
#include "tools/zmr/edit_commands.h"

#include <QFileInfo>

#include <cerrno>

#include "document/zelmora_doc.h"
#include "model/order_status.h"
#include "platform/core/cp1252.h"
#include "platform/core/file_facts.h"
#include "platform/core/number_text.h"
#include "platform/core/qt_text.h"
#include "platform/core/utf8_text.h"
#include "tools/zmr/commands.h"
#include "tools/zmr/import_target.h"
#include "tools/zmr/script_command_line.h"
#include "tools/zmr/terminal_text.h"
#include "tools/zmr/text_forms.h"
#include "tools/zmr/zmr_files.h"
#include "tools/zmr/zmr_services.h"
#include "ui/order_edits.h"

namespace zmr {

namespace {

void Say(std::FILE* errors, const std::string& line) {
    const std::string text = MessageLine(line) + "\n";
    // Written by length in one call, so a null byte inside the text would not cut the line short.
    std::fwrite(text.data(), 1, text.size(), errors);
    std::fflush(errors);
}

std::string Quoted(std::string_view text) {
    return "„" + std::string(text) + "“";
}

// The entry dialogs' edits take only characters that a document can store.
std::string TextProblem(const char* label, const std::string& text) {
    // Checked before the conversion so that broken bytes and a well-formed but unstorable
    // character get different messages: the bytes C3 28 fail here, while "Ł" is valid UTF-8 and
    // fails below because code page 1252 lacks it.
    if (!platform::IsUtf8(text)) {
        return std::string(label) + " ist kein gültiges UTF-8.";
    }
    // Only whether the conversion succeeds matters; the converted bytes are thrown away.
    std::string ignored;
    if (!platform::AppendUtf8AsCp1252(text, ignored)) {
        return std::string(label) +
               " enthält ein Zeichen, das eine Auftragsdatei nicht speichern kann.";
    }
    return {};
}

}  // namespace

int EditDocument(const std::string& path, bool create, const DocumentEdit& edit,
                 BufferedWriter& out, std::FILE* errors) {
    // Declared before doc because locals are destroyed in reverse order: the services must outlive
    // the document that uses them.
    ZmrServices services(errors);
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    doc.SetNamesAsGiven(true);
    services.NameRefusalsOf(doc);
    // Only a name that is free starts a new document; anything else there must open.
    const platform::FileFacts facts = platform::FactsOfPath(platform::ToQt(path));
    // ENOENT alone counts as a free name. A path that fails with another error, such as EACCES,
    // and a link whose target is missing both take the open branch, so neither is mistaken for a
    // new document.
    const bool fresh = create && !facts.exists && facts.error == ENOENT &&
                       !QFileInfo(platform::ToQt(path)).isSymLink();
    if (fresh) {
        doc.OnNewDocument();
    } else {
        if (!doc.OnOpenDocument(path)) {
            return kExitFileError;
        }
        // As the window holds it: the save over it asks when the file changed since.
        doc.SetPathName(path, false);
        // Records the load did not keep would be gone once the edit rewrites the file; as the
        // import does, the edit names them and writes nothing.
        for (const std::string& line : DroppedRecordLines(doc)) {
            Say(errors, line);
        }
        // Decided by the count, not by the lines above, which leave out budget refusals: one
        // record refused by the budget and none dropped prints no line there, yet lost is 1 and
        // the edit stops with the singular wording.
        if (const std::int64_t lost = RecordsNotKept(doc); lost > 0) {
            Say(errors, "Nichts geschrieben: " + std::to_string(lost) +
                            (lost == 1 ? " Datensatz der Datei " : " Datensätze der Datei ") +
                            QuotedFileName(path) +
                            (lost == 1 ? " wird nicht geladen (zmr check nennt ihn; zmr resave "
                                         "schreibt die Datei ohne ihn)."
                                       : " werden nicht geladen (zmr check nennt alle; zmr resave "
                                         "schreibt die Datei ohne sie)."));
            return kExitFileError;
        }
    }
    // Filled by the edit but printed only after the save, so a failed save never reports success.
    std::string done;
    {
        // The edit's own messages (the budget's refusal) concern no record of the file.
        ZmrServices editing(errors);
        const platform::ScopedServices editScope(editing);
        if (!edit(doc, done)) {
            return kExitFileError;
        }
    }
    // A file that was not there when the edit began is someone else's by now.
    if (fresh && platform::FactsOfPath(platform::ToQt(path)).exists) {
        Say(errors, "Die Datei " + QuotedFileName(path) +
                        " wurde inzwischen von einem anderen Programm angelegt; nichts "
                        "geschrieben.");
        return kExitFileError;
    }
    // Every edit command marks the document modified, also when nothing changed.
    doc.SetModifiedFlag(true);
    if (!doc.DoSave(path)) {
        return kExitFileError;
    }
    out << done << '\n';
    // The flush brings a failed write to light while the exit status can still show it. The
    // document is already saved by then, so this error concerns the report alone.
    if (!out.Flush()) {
        std::fputs("Die Ausgabe konnte nicht geschrieben werden.\n", errors);
        return kExitFileError;
    }
    return kExitOk;
}

int RunStatus(const Invocation& invocation, BufferedWriter& out, std::FILE* errors) {
    // Both dereferences rely on operands checked beforehand: the first must parse as a whole
    // number and the second must be a status that StatusOfWord knows.
    const std::int32_t id = *platform::WholeNumberOfText(invocation.operands[0]);
    const std::int32_t status = *StatusOfWord(invocation.operands[1]);
    // The callback may capture locals by reference because EditDocument runs it before returning
    // and does not keep it.
    return EditDocument(
        invocation.files[0], false,
        [&](CZelmoraDoc& doc, std::string& done) {
            COrderTable& table = doc.m_orderTable;
            // Starts at -1 so that an ID for which GetStatus supplies no status ends in the
            // refusal below. It also keeps the old status for the success line, since the change
            // overwrites it in the table.
            std::int32_t before = -1;
            table.GetStatus(id, before);
            // The window offers only the orders in its list.
            if (before < 0) {
                Say(errors, "Es gibt keinen Auftrag mit der ID " + platform::DecimalText(id) +
                                "; nichts geschrieben.");
                return false;
            }
            ChangeOrderStatus(table, id, status);
            done = "Auftrag " + platform::DecimalText(id) + ": Status " +
                   Quoted(StatusName(status)) + " (vorher " + Quoted(StatusName(before)) + ")";
            return true;
        },
        out, errors);
}

int RunDeleteDone(const Invocation& invocation, BufferedWriter& out, std::FILE* errors) {
    return EditDocument(
        invocation.files[0], false,
        [](CZelmoraDoc& doc, std::string& done) {
            // Zero is a success too: the file is still saved and the line reads "0 erledigte
            // Aufträge gelöscht", with the singular kept for exactly 1.
            const std::int32_t count = DeleteDoneOrders(doc.m_orderTable);
            done = platform::DecimalText(count) +
                   (count == 1 ? " erledigter Auftrag gelöscht" : " erledigte Aufträge gelöscht");
            return true;
        },
        out, errors);
}

int RunAdd(const Invocation& invocation, BufferedWriter& out, std::FILE* errors) {
    std::vector<AddFieldValue> fields;
    ParseAddFields(invocation.operands, invocation.external, fields);
    EntryTexts texts;
    // Optional, so that an ID left out (the proposed one is used) differs from an ID given as
    // empty text, which has to pass the checks like any other.
    std::optional<std::string> idText;
    for (const AddFieldValue& f : fields) {
        switch (f.field) {
            case AddField::Id:
                idText = f.value;
                break;
            case AddField::Title:
                texts.title = f.value;
                break;
            case AddField::CostCentre:
                texts.costCentre = f.value;
                break;
            case AddField::Effort:
                texts.effort = f.value;
                break;
            case AddField::EmployeeId:
                texts.employeeId = f.value;
                break;
            case AddField::Cost:
                texts.cost = f.value;
                break;
            case AddField::Company:
                texts.company = f.value;
                break;
        }
    }
    const OrderKind kind = invocation.external ? OrderKind::External : OrderKind::Internal;
    return EditDocument(
        invocation.files[0], true,
        [&](CZelmoraDoc& doc, std::string& done) {
            COrderTable& table = doc.m_orderTable;
            std::string id = ProposedOrderId(table);
            if (idText) {
                const auto number = platform::WholeNumberOfText(*idText);
                // The range is tested before the table is asked whether the ID is free, and a
                // missing number short-circuits ahead of the dereference.
                if (!number || !COrderTable::IsStorableId(*number)) {
                    Say(errors, "Ungültige Auftrags-ID " + Quoted(*idText) +
                                    " (erlaubt sind 0 bis " +
                                    platform::DecimalText(COrderTable::kMaxOrderId) +
                                    "); nichts geschrieben.");
                    return false;
                }
                if (!table.IsFree(*number)) {
                    Say(errors, "Die Auftrags-ID " + platform::DecimalText(*number) +
                                    " ist schon vergeben; nichts geschrieben.");
                    return false;
                }
                // Continues with the parsed number's decimal text rather than the text as typed,
                // so the table and the success line get the same form.
                id = platform::DecimalText(*number);
            } else if (!COrderTable::IsStorableId(table.LowestFreeId())) {
                Say(errors, "Es ist keine Auftrags-ID mehr frei; nichts geschrieben.");
                return false;
            }
            // Null means that every rule for this kind passed. These rules run before the
            // character check and the budget, so the first problem found is the only one reported.
            if (const EntryRule* failed = FirstFailingRule(EntryRulesOf(kind), texts)) {
                Say(errors,
                    std::string("Falsche Eingabe... ") + failed->message + " Nichts geschrieben.");
                return false;
            }
            // All three texts are checked whatever the kind; the numeric fields are left to the
            // entry rules.
            for (const auto& [label, text] :
                 {std::pair{"Titel", &texts.title}, std::pair{"Kostenstelle", &texts.costCentre},
                  std::pair{"Firmenname", &texts.company}}) {
                if (const std::string problem = TextProblem(label, *text); !problem.empty()) {
                    Say(errors, problem + " Nichts geschrieben.");
                    return false;
                }
            }
            // Read before the attempt so that a refusal names the budget the order was measured
            // against; the success line reads it again to show what is left afterwards.
            const std::int32_t remaining = table.RemainingBudget();
            // The budget's refusal has been said by the table, on its own line.
            if (!AddEnteredOrder(table, kind, id, texts)) {
                Say(errors, "Nichts geschrieben: Kosten " +
                                platform::DecimalText(platform::NumberOfText(texts.cost)) +
                                ", Aufwand " +
                                platform::DecimalText(platform::NumberOfText(texts.effort)) +
                                ", verbleibendes Budget " + platform::DecimalText(remaining) + ".");
                return false;
            }
            done = "Auftrag " + id + " angelegt (" +
                   (kind == OrderKind::Internal ? "intern" : "extern") +
                   "), verbleibendes Budget " + platform::DecimalText(table.RemainingBudget());
            return true;
        },
        out, errors);
}

}  // namespace zmr
