#pragma once

#include <cstdint>
#include <string>

// zmr's exports and imports of a document, CSV beside .xlsx, each in fresh processes: the time
// of the export from the opened table to the finished file, of the import from the file's bytes
// in memory to the filled table, and the peak resident memory each adds to the process.
namespace bench {

struct SpreadsheetFigures {
    double csvExport = -1, xlsxExport = -1, csvImport = -1, xlsxImport = -1;  // seconds
    double csvExportPeak = -1, xlsxExportPeak = -1, csvImportPeak = -1, xlsxImportPeak = -1;
    std::int64_t csvBytes = 0, xlsxBytes = 0;
};

// Medians of `runs` children of each kind, taken in turns; false when one failed. Without
// withXlsx (more orders than a sheet holds) only the CSV figures are taken.
bool MeasureSpreadsheets(const std::string& zmr, const std::string& folder, int runs, bool withXlsx,
                         SpreadsheetFigures& figures);

// Child mode: argv[2] is the kind (export-csv, export-xlsx, import-csv, import-xlsx), argv[3]
// the input, argv[4] the output; prints seconds and peak resident bytes added per order.
int SpreadsheetChild(int argc, char** argv);

}  // namespace bench
