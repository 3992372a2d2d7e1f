#include "tools/zmr/commands.h"

#include <QFile>
#include <QFileInfo>

#include "document/zelmora_doc.h"
#include "platform/core/console.h"
#include "platform/core/qt_text.h"
#include "tools/zmr/order_import.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/terminal_text.h"
#include "tools/zmr/zmr_services.h"

namespace zmr {

namespace {

int Finish(BufferedWriter& out, std::FILE* errors) {
    if (!out.Flush()) {
        platform::WriteText(errors, "Die Ausgabe konnte nicht geschrieben werden.\n");
        return kExitFileError;
    }
    return kExitOk;
}

void Say(std::FILE* errors, const std::string& line) {
    const std::string text = line + "\n";
    platform::WriteText(errors, text);
    std::fflush(errors);
}

std::string QuotedName(const std::string& path) {
    return "„" + Visible(platform::FileNameOf(path), Layout::Escape) + "“";
}

// The whole CSV file, or nothing with a German reason. Only regular files are read, so that a
// FIFO or a device cannot keep zmr waiting.
std::optional<std::string> ReadCsvFile(const std::string& path, std::string& reason) {
    const QString name = platform::ToQt(path);
    const QFileInfo info(name);
    if (!info.exists()) {
        reason = "Die Datei existiert nicht.";
    } else if (info.isDir()) {
        reason = "Der Name bezeichnet einen Ordner, keine Datei.";
    } else if (!info.isFile()) {
        reason = "Der Name bezeichnet keine gewöhnliche Datei.";
    } else {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            reason = file.error() == QFileDevice::PermissionsError
                         ? "Keine Berechtigung, die Datei zu lesen."
                         : "Die Datei kann nicht gelesen werden.";
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            reason = "Die Datei kann nicht gelesen werden.";
            return std::nullopt;
        }
        return bytes.toStdString();
    }
    return std::nullopt;
}

int Import(const Invocation& invocation, BufferedWriter& out, std::FILE* errors) {
    const std::string& csvPath = invocation.files[0];
    const std::string& docPath = invocation.files[1];
    std::string reason;
    const auto csv = ReadCsvFile(csvPath, reason);
    if (!csv) {
        Say(errors, "Die Datei " + QuotedName(csvPath) + " konnte nicht gelesen werden. " + reason);
        return kExitFileError;
    }
    ZmrServices services(errors);
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    // An existing document gets the rows added; it must open cleanly for that.
    const bool adding = QFileInfo::exists(platform::ToQt(docPath));
    if (adding && !doc.OnOpenDocument(docPath)) {
        return kExitFileError;
    }
    const ImportResult result =
        ImportCsv(*csv, {invocation.delimiter, invocation.raw}, doc.m_orderTable);
    if (!result.error.empty()) {
        Say(errors, "Die Datei " + QuotedName(csvPath) + " konnte nicht eingelesen werden. " +
                        Visible(result.error, Layout::Spaces));
        return kExitFileError;
    }
    for (const ImportRefusal& refusal : result.refusals) {
        Say(errors, "Zeile " + std::to_string(refusal.line) + ": " +
                        Visible(refusal.reason, Layout::Spaces));
    }
    if (!result.refusals.empty() && !invocation.keepValid) {
        Say(errors, "Nichts geschrieben: " + std::to_string(result.refusals.size()) +
                        (result.refusals.size() == 1 ? " Zeile" : " Zeilen") +
                        " abgelehnt (--keep-valid schreibt die übrigen).");
        return kExitFileError;
    }
    // The save itself writes an order of records that the next open takes back whole, and
    // writes nothing (status 1, the question on standard error) where no order can.
    if (!doc.DoSave(docPath)) {
        return kExitFileError;
    }
    out << std::to_string(result.added) << (result.added == 1 ? " Auftrag " : " Aufträge ")
        << (adding ? "hinzugefügt" : "übernommen") << ", verbleibendes Budget "
        << doc.m_orderTable.RemainingBudget() << '\n';
    return Finish(out, errors);
}

}  // namespace

int Run(const Invocation& invocation, BufferedWriter& out, std::FILE* errors) {
    if (invocation.command == Invocation::Command::Help) {
        out << kUsage;
        return Finish(out, errors);
    }
    if (invocation.command == Invocation::Command::Import) {
        return Import(invocation, out, errors);
    }
    ZmrServices services(errors);
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    services.NameRefusalsOf(doc);
    // Opens as the window does; a failure has been reported through the services already.
    if (!doc.OnOpenDocument(invocation.files[0])) {
        return kExitFileError;
    }
    switch (invocation.command) {
        case Invocation::Command::Show:
            if (invocation.json) {
                WriteJson(doc.m_orderTable, services.BudgetMessages(), doc.LoadRefusals(), out);
            } else {
                WriteTable(doc.m_orderTable, out);
            }
            return Finish(out, errors);
        case Invocation::Command::Export:
            WriteCsv(doc.m_orderTable,
                     {invocation.delimiter, !invocation.raw, invocation.bom, out.IsTerminal()},
                     out);
            return Finish(out, errors);
        case Invocation::Command::Resave:
            // Save As: written atomically, reported through the services on failure.
            return doc.DoSave(invocation.files[1]) ? kExitOk : kExitFileError;
        case Invocation::Command::Help:
        case Invocation::Command::Import:
            break;
    }
    return kExitOk;
}

}  // namespace zmr
