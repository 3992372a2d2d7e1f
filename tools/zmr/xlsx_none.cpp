// A build without the workbook libraries (the Windows cross build): --xlsx says so.
#include "tools/zmr/xlsx_export.h"
#include "tools/zmr/xlsx_import.h"

namespace zmr {

namespace {
// Shared by the four functions below, so export and import fail with the same text.
constexpr const char* kNotBuilt = "Diese Ausgabe von zmr ist ohne .xlsx gebaut; --csv geht.";
}

bool WriteXlsx(const COrderTable&, const std::string&, std::string& reason) {
    reason = kNotBuilt;
    return false;
}

// The callback is left unnamed and not called, so the caller receives no bytes.
bool WriteXlsxStream(const COrderTable&, const std::function<bool(std::string_view)>&,
                     std::string& reason) {
    reason = kNotBuilt;
    return false;
}

// The table and the sink stay untouched; the failure is told through error alone.
ImportResult ImportXlsx(std::string_view, const ImportOptions&, COrderTable&, const RefusalSink&) {
    ImportResult result;
    result.error = kNotBuilt;
    return result;
}

ImportResult ImportXlsx(std::string_view, const ImportOptions&, COrderTable&) {
    ImportResult result;
    result.error = kNotBuilt;
    return result;
}

}  // namespace zmr
