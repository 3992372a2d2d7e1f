#pragma once

#include <string_view>

#include "tools/zmr/order_import.h"

// Orders from the first sheet of an Excel workbook (.xlsx), as Excel and LibreOffice write it:
// shared and inline strings, numbers, empty cells and cells left out. The first row with any
// cell is the header; the rows go through the same rules as a CSV's (ImportTable), reported by
// their row number in the sheet. Texts are taken as they stand: a workbook needs no guard
// against formulas.
namespace zmr {

// Refusals go to refused as they happen (see OrderRows).
ImportResult ImportXlsx(std::string_view bytes, const ImportOptions& options, COrderTable& table,
                        const RefusalSink& refused);
// The same with the refusals collected in file order.
ImportResult ImportXlsx(std::string_view bytes, const ImportOptions& options, COrderTable& table);

}  // namespace zmr
