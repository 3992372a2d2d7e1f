#include "tools/zmr/commands.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "document/zelmora_doc.h"
#include "platform/core/console.h"
#include "platform/core/qt_text.h"
#include "tools/zmr/check_command.h"
#include "tools/zmr/edit_commands.h"
#include "tools/zmr/help_text.h"
#include "tools/zmr/import_target.h"
#include "tools/zmr/json_import.h"
#include "tools/zmr/order_import.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/terminal_text.h"
#include "tools/zmr/xlsx_export.h"
#include "tools/zmr/xlsx_import.h"
#include "tools/zmr/zmr_files.h"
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
    return QuotedFileName(path);
}

// Copies what is left of from onto to; false when a read or a write fails.
bool CopyDevice(QIODevice& from, QIODevice& to) {
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    while (true) {
        const qint64 got = from.read(chunk.data(), chunk.size());
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (to.write(chunk.constData(), got) != got) {
            return false;
        }
    }
}

// The CSV file opened for reading, or false with a German reason. Only regular files are read,
// so that a FIFO or a device cannot keep zmr waiting.
bool OpenCsvFile(const std::string& path, QFile& file, std::string& reason) {
    if (IsStandardStream(path)) {
        return OpenStandardInput(file, reason);
    }
    const QString name = platform::ToQt(path);
    const QFileInfo info(name);
    if (!info.exists()) {
        reason = "Die Datei existiert nicht.";
    } else if (info.isDir()) {
        reason = "Der Name bezeichnet einen Ordner, keine Datei.";
    } else if (!info.isFile()) {
        reason = "Der Name bezeichnet keine gewöhnliche Datei.";
    } else {
        file.setFileName(name);
        // Read in the reader's own chunks: no second buffer.
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            return true;
        }
        reason = file.error() == QFileDevice::PermissionsError
                     ? "Keine Berechtigung, die Datei zu lesen."
                     : "Die Datei kann nicht gelesen werden.";
    }
    return false;
}

int Import(const Invocation& invocation, BufferedWriter& out, std::FILE* errors) {
    const std::string& csvPath = invocation.files[0];
    const std::string& docPath = invocation.files[1];
    std::string reason;
    QFile csv;
    if (!OpenCsvFile(csvPath, csv, reason)) {
        Say(errors, "Die Datei " + QuotedName(csvPath) + " konnte nicht gelesen werden. " + reason);
        return kExitFileError;
    }
    ZmrServices services(errors);
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    doc.SetNamesAsGiven(true);
    services.NameRefusalsOf(doc);
    // An existing document gets the rows added; it must open cleanly for that, and keep every
    // record when it is written again.
    const bool adding = QFileInfo::exists(platform::ToQt(docPath));
    if (adding) {
        if (!doc.OnOpenDocument(docPath)) {
            return kExitFileError;
        }
        // As the window's: the save then asks, and here refuses, when someone else changed the
        // file since it was read.
        doc.SetPathName(docPath, false);
        for (const std::string& line : DroppedRecordLines(doc)) {
            Say(errors, Visible(line, Layout::Spaces));
        }
        if (const std::int64_t lost = RecordsNotKept(doc); lost > 0 && !invocation.keepValid) {
            Say(errors, RecordsNotKeptLine(lost, QuotedName(docPath)));
            return kExitFileError;
        }
    }
    ImportResult result;
    if (invocation.json) {
        // The JSON is read as it goes, one order at a time; an order is named by its index in
        // "orders".
        result = ImportJson(
            [&csv](char* buffer, std::size_t size) -> std::ptrdiff_t {
                return csv.read(buffer, static_cast<qint64>(size));
            },
            doc.m_orderTable);
        for (const ImportRefusal& refusal : result.refusals) {
            Say(errors, "orders[" + std::to_string(refusal.line) +
                            "]: " + Visible(refusal.reason, Layout::Spaces));
        }
    } else {
        ImportOptions options;
        if (invocation.delimiterGiven) {
            options.delimiter = invocation.delimiter;
        }
        options.raw = invocation.raw;
        options.encoding = invocation.encoding;
        options.asStored = invocation.asStored;
        const auto refused = [&](const ImportRefusal& refusal) {
            Say(errors, "Zeile " + std::to_string(refusal.line) + ": " +
                            Visible(refusal.reason, Layout::Spaces));
        };
        if (invocation.xlsx) {
            // A workbook is a zip, read from its directory at the end: held whole, compressed.
            const QByteArray bytes = csv.readAll();
            if (csv.error() != QFileDevice::NoError) {
                result.error = "Die Datei kann nicht gelesen werden.";
            } else {
                result = ImportXlsx(
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                    options, doc.m_orderTable, refused);
            }
        } else {
            // The CSV is read as it goes: memory for the orders, not for the file and its rows.
            // Its start is read once before (the encoding, the delimiter), so standard input is
            // first copied to a temporary file.
            QTemporaryFile spooled;
            QFile* input = &csv;
            if (csv.isSequential()) {
                if (!spooled.open() || !CopyDevice(csv, spooled)) {
                    Say(errors, "Die Datei " + QuotedName(csvPath) +
                                    " konnte nicht gelesen werden. Die Standardeingabe ließ sich "
                                    "nicht zwischenspeichern.");
                    return kExitFileError;
                }
                input = &spooled;
            }
            const ImportInput source{[input](char* buffer, std::size_t size) -> std::ptrdiff_t {
                                         return input->read(buffer, static_cast<qint64>(size));
                                     },
                                     [input] { return input->seek(0); }};
            result = ImportCsv(source, options, doc.m_orderTable, refused);
        }
    }
    if (!result.error.empty()) {
        Say(errors, "Die Datei " + QuotedName(csvPath) + " konnte nicht eingelesen werden. " +
                        Visible(result.error, Layout::Spaces));
        return kExitFileError;
    }
    if (result.refused > 0 && !invocation.keepValid) {
        const int n = result.refused;
        Say(errors, "Nichts geschrieben: " + std::to_string(n) +
                        (invocation.json ? (n == 1 ? " Auftrag" : " Aufträge")
                                         : (n == 1 ? " Zeile" : " Zeilen")) +
                        " abgelehnt (--keep-valid schreibt die übrigen).");
        return kExitFileError;
    }
    // A file that was not there when the import began is someone else's by now.
    if (!adding && QFileInfo::exists(platform::ToQt(docPath))) {
        Say(errors, "Die Datei " + QuotedName(docPath) +
                        " wurde während des Imports von einem anderen Programm angelegt; nichts "
                        "geschrieben.");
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
    // A name that is not UTF-8 would be opened or created as another name.
    if (const auto refused = RefusedFileName(invocation.files)) {
        Say(errors, MessageLine(*refused));
        return kExitFileError;
    }
    switch (invocation.command) {
        case Invocation::Command::Help:
            out << (invocation.topic.empty() ? kUsage : HelpOf(invocation.topic));
            return Finish(out, errors);
        case Invocation::Command::Version:
            out << "zmr " ZMR_VERSION "\n";
            return Finish(out, errors);
        case Invocation::Command::Import:
            return Import(invocation, out, errors);
        case Invocation::Command::Status:
            return RunStatus(invocation, out, errors);
        case Invocation::Command::DeleteDone:
            return RunDeleteDone(invocation, out, errors);
        case Invocation::Command::Add:
            return RunAdd(invocation, out, errors);
        case Invocation::Command::Check:
            return RunCheck(invocation, out, errors);
        default:
            break;
    }
    const bool toStandardOutput = invocation.command == Invocation::Command::Export &&
                                  invocation.xlsx && invocation.files[1] == "-";
    if (invocation.command == Invocation::Command::Resave ||
        (invocation.command == Invocation::Command::Export && invocation.xlsx &&
         !toStandardOutput)) {
        if (const std::string refused = RefusedSaveTarget(invocation.files[1]); !refused.empty()) {
            Say(errors, refused);
            return kExitFileError;
        }
    }
    ZmrServices services(errors);
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    services.NameRefusalsOf(doc);
    // Opens as the window does; a failure has been reported through the services already.
    if (!OpenDocumentInput(doc, invocation.files[0])) {
        return kExitFileError;
    }
    // As the window's document: a resave over the same name asks (and here answers no) when
    // someone else changed the file since it was read.
    doc.SetPathName(invocation.files[0], false);
    switch (invocation.command) {
        case Invocation::Command::Show:
            if (invocation.json) {
                WriteJson(doc.m_orderTable, services.BudgetMessages(), doc.LoadRefusals(), out);
            } else {
                WriteTable(doc.m_orderTable, out);
            }
            return Finish(out, errors);
        case Invocation::Command::Export:
            if (invocation.xlsx) {
                std::string reason;
                if (toStandardOutput) {
                    // A workbook is bytes, not text: it goes out untouched, terminal or not.
                    const bool written = WriteXlsxStream(
                        doc.m_orderTable,
                        [&](std::string_view bytes) {
                            out << bytes;
                            out.FlushIfFull();
                            return true;
                        },
                        reason);
                    if (!written) {
                        Say(errors, "Die Tabelle konnte nicht geschrieben werden. " +
                                        Visible(reason, Layout::Spaces));
                        return kExitFileError;
                    }
                    return Finish(out, errors);
                }
                if (!WriteXlsx(doc.m_orderTable, invocation.files[1], reason)) {
                    Say(errors, "Die Datei " + QuotedName(invocation.files[1]) +
                                    " konnte nicht geschrieben werden. " +
                                    Visible(reason, Layout::Spaces));
                    return kExitFileError;
                }
                return kExitOk;
            }
            WriteCsv(doc.m_orderTable,
                     {invocation.delimiter, !invocation.raw, invocation.bom, out.IsTerminal()},
                     out);
            return Finish(out, errors);
        case Invocation::Command::Resave:
            // Save As: written atomically, reported through the services on failure.
            return doc.DoSave(invocation.files[1]) ? kExitOk : kExitFileError;
        default:
            break;
    }
    return kExitOk;
}

}  // namespace zmr
