#include "tools/zmr/xlsx_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "platform/core/file_replace.h"
#include "platform/core/qt_text.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/terminal_text.h"

namespace zmr {

namespace {

// Column widths in characters of the default font: IDs and numbers narrow, texts wide enough
// for a typical title or company name.
constexpr std::array<double, 8> kWidths = {9, 40, 14, 9, 13, 10, 28, 8};
// Past this many bytes of sheet, the zip needs its 64-bit form (which old Excel versions warn
// about, so small workbooks go without it).
constexpr std::uint64_t kZip64Above = 3'000'000'000;

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

std::size_t Characters(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// What XML cannot carry, the workbook format writes as _xHHHH_: the control characters but
// tab and line feed, and the carriage return, which an XML reader would turn into a line feed.
bool NeedsEscape(char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n';
}

// Whether text[at] is the underscore of what a reader would take for an escape: "_x", four hex
// digits, then an underscore, or a character whose own escape begins with one.
bool LooksLikeEscape(std::string_view text, std::size_t at) {
    return at + 6 < text.size() && text[at] == '_' && text[at + 1] == 'x' && IsHex(text[at + 2]) &&
           IsHex(text[at + 3]) && IsHex(text[at + 4]) && IsHex(text[at + 5]) &&
           (text[at + 6] == '_' || NeedsEscape(text[at + 6]));
}

// The cell's text in the workbook's form; such an underscore of the text's own is escaped as
// _x005F_, so that a reader gives back "_x0041_" and not "A".
const char* CellText(const std::string& text, std::string& scratch) {
    const bool plain =
        std::none_of(text.begin(), text.end(), NeedsEscape) && text.find("_x") == std::string::npos;
    if (plain) {
        return text.c_str();
    }
    scratch.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (NeedsEscape(c) || LooksLikeEscape(text, i)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "_x%04X_", static_cast<unsigned char>(c));
            scratch.append(escape);
        } else {
            scratch.push_back(c);
        }
    }
    return scratch.c_str();
}

// Hands the finished workbook to sink in pieces, checking every count.
bool CopyFile(const QString& from, const std::function<bool(std::string_view)>& sink,
              std::string& reason) {
    QFile file(from);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = "Die Arbeitsmappe konnte nicht zwischengespeichert werden.";
        return false;
    }
    constexpr qint64 kChunk = 1 << 20;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    while (true) {
        const qint64 got = file.read(chunk.data(), kChunk);
        if (got < 0) {
            reason = "Die Arbeitsmappe konnte nicht zwischengespeichert werden.";
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!sink(std::string_view(chunk.constData(), static_cast<std::size_t>(got)))) {
            reason = "Die Datei konnte nicht vollständig geschrieben werden.";
            return false;
        }
    }
}

// Writes the workbook into scratch. False with a German reason.
bool BuildWorkbook(const COrderTable& table, QTemporaryFile& scratch, std::string& reason) {
    // The sizes decide the zip's form; a text too long for a cell refuses before anything is
    // written.
    std::uint64_t sheetBytes = 0;
    std::string tooLong;
    table.ForEachOrderAscending([&](const OrderData& data) {
        sheetBytes += 400 + data.title.size() + data.costCentre.size() + data.company.size();
        for (const auto& [text, name] :
             {std::pair{&data.title, "Der Titel"}, std::pair{&data.costCentre, "Die Kostenstelle"},
              std::pair{&data.company, "Der Firmenname"}}) {
            const std::size_t length = Characters(*text);
            if (tooLong.empty() && length > kMaxXlsxCellCharacters) {
                tooLong = "Auftrag " + std::to_string(data.id) + ": " + name + " hat " +
                          std::to_string(length) + " Zeichen; eine Zelle einer .xlsx-Datei fasst " +
                          "höchstens " + std::to_string(kMaxXlsxCellCharacters) +
                          ". export --csv gibt ihn ungekürzt aus.";
            }
        }
    });
    if (!tooLong.empty()) {
        reason = tooLong;
        return false;
    }

    if (!scratch.open()) {
        reason = "Die Arbeitsmappe konnte nicht zwischengespeichert werden.";
        return false;
    }
    const QByteArray scratchName = QFile::encodeName(scratch.fileName());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // one row in memory at a time
    options.use_zip64 = sheetBytes > kZip64Above ? LXW_TRUE : LXW_FALSE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(scratchName.constData(), &options));
    if (!workbook) {
        reason = "Die Arbeitsmappe konnte nicht angelegt werden.";
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "Aufträge");
    lxw_format* bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    for (std::size_t c = 0; c < kWidths.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, column, column, kWidths[c], nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    const auto last = static_cast<lxw_row_t>(table.OrderCount());
    worksheet_autofilter(sheet, 0, 0, last, static_cast<lxw_col_t>(kCsvHeadings.size() - 1));

    lxw_error failed = LXW_NO_ERROR;
    const auto keep = [&](lxw_error error) {
        if (failed == LXW_NO_ERROR) {
            failed = error;
        }
    };
    for (std::size_t c = 0; c < kCsvHeadings.size(); ++c) {
        keep(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), kCsvHeadings[c], bold));
    }
    lxw_row_t row = 1;
    std::string scratchText;
    table.ForEachOrderAscending([&](const OrderData& data) {
        // An empty text is left an empty cell, which every reader gives back as "".
        const auto text = [&](lxw_col_t column, const std::string& value) {
            if (!value.empty()) {
                keep(worksheet_write_string(sheet, row, column, CellText(value, scratchText),
                                            nullptr));
            }
        };
        const auto number = [&](lxw_col_t column, std::int32_t value) {
            keep(worksheet_write_number(sheet, row, column, value, nullptr));
        };
        number(0, data.id);
        text(1, data.title);
        text(2, data.costCentre);
        number(3, data.effort);
        number(4, data.employeeId);
        number(5, data.cost);
        text(6, data.company);
        number(7, data.status);
        ++row;
    });
    const lxw_error closed = workbook_close(workbook.release());
    if (failed != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        reason = std::string("Die Arbeitsmappe konnte nicht geschrieben werden (") +
                 lxw_strerror(failed != LXW_NO_ERROR ? failed : closed) + ").";
        return false;
    }
    return true;
}

}  // namespace

bool WriteXlsx(const COrderTable& table, const std::string& path, std::string& reason) {
    platform::SaveTarget target;
    if (!platform::OpenSaveTarget(platform::ToQt(path), target, reason)) {
        return false;
    }
    QTemporaryFile scratch(QDir::temp().filePath("zmr-XXXXXX.xlsx"));
    if (!BuildWorkbook(table, scratch, reason)) {
        return false;
    }
    const QString finished = scratch.fileName();
    // A file that could only be written in place without a backup is left alone: there is
    // nobody to ask.
    platform::FileFacts written;
    return platform::ReplaceFileContent(
        target,
        [&](QIODevice& device, std::string& why) {
            return CopyFile(
                finished,
                [&](std::string_view bytes) {
                    return device.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size());
                },
                why);
        },
        [](const std::string&) { return false; }, reason, written);
}

bool WriteXlsxStream(const COrderTable& table,
                     const std::function<bool(std::string_view bytes)>& sink, std::string& reason) {
    QTemporaryFile scratch(QDir::temp().filePath("zmr-XXXXXX.xlsx"));
    return BuildWorkbook(table, scratch, reason) && CopyFile(scratch.fileName(), sink, reason);
}

}  // namespace zmr
