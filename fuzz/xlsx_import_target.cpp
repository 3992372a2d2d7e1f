// Imports arbitrary bytes as a workbook (.xlsx) the way zmr import --xlsx does: the zip
// directory, the unpacking and its bound, the XML of the sheet and its strings, the rows. Any
// input must end in orders or a reason, never in a crash, a hang or memory out of bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/order_table.h"
#include "tools/zmr/xlsx_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool asStored : {false, true}) {
        COrderTable table;
        zmr::ImportOptions options;
        options.asStored = asStored;
        const zmr::ImportResult result = zmr::ImportXlsx(bytes, options, table);
        if (result.error.empty() && result.added != table.OrderCount()) {
            std::fprintf(stderr, "xlsx_import: %d orders added, %d in the table\n", result.added,
                         table.OrderCount());
            std::abort();
        }
    }
    return 0;
}
