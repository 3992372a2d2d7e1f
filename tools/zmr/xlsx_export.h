#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/order_table.h"

// The orders of a table as an Excel workbook (.xlsx) of one sheet, "Aufträge", ascending by ID:
// the export's German header row (kept in view, with an autofilter), then one row per order.
// Every text is a text cell, so no spreadsheet reads a cost centre "0815" as 815 or a title
// "12.03.2024" as a date, and none runs a formula; the numbers, the state among them, are
// number cells.
namespace zmr {

// The most characters a cell holds (Excel's limit, which LibreOffice cuts at).
inline constexpr std::size_t kMaxXlsxCellCharacters = 32767;
// The most orders a sheet holds below its header row: Excel and LibreOffice read 1 048 576
// rows and leave out the rest without a word.
inline constexpr std::size_t kMaxXlsxOrders = 1048575;

// Writes the workbook to path through the same atomic replace as a document save. False with
// a German reason (naming the order when one of its texts does not fit a cell); nothing is then
// written.
bool WriteXlsx(const COrderTable& table, const std::string& path, std::string& reason);

// Writes the workbook as a stream of bytes (standard output), through sink in pieces. False
// with a German reason; a sink that fails stops the writing.
bool WriteXlsxStream(const COrderTable& table,
                     const std::function<bool(std::string_view bytes)>& sink, std::string& reason);

}  // namespace zmr
