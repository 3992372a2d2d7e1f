/*
 * Measures time and memory of spreadsheet exports and imports by having the program start itself
 * again for each measurement. MeasureSpreadsheets runs the children and SpreadsheetChild is what
 * they execute; the two share only the argument order and one printed line with two numbers. Fresh
 * processes are needed because a process's peak memory never falls, so an earlier job would hide
 * the growth of a later one.
 */
#include "bench/spreadsheet_figures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/child_process.h"
#include "bench/floors.h"
#include "bench/timing.h"
#include "document/zelmora_doc.h"
#include "platform/core/services.h"
#include "tools/zmr/order_import.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/output.h"
#include "tools/zmr/xlsx_export.h"
#include "tools/zmr/xlsx_import.h"

namespace bench {

namespace {

// The process's peak resident size (VmHWM), in bytes.
std::int64_t PeakBytes() {
    // Each line starts with a key; the rest of a line that does not match is skipped. The value is
    // in KiB, hence the factor 1024, and -1 means the key was not found.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::int64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

std::int64_t FileSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<std::int64_t>(file.tellg()) : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even number of values this is the upper of the middle two, not their mean: of four,
    // the third smallest.
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int SpreadsheetChild(int argc, char** argv) {
    if (argc != 5) {
        return 2;
    }
    const std::string kind = argv[2];
    const std::string input = argv[3];
    const std::string output = argv[4];
    platform::RecordingServices quiet;
    platform::ScopedServices scoped(quiet);
    auto doc = std::make_unique<CZelmoraDoc>();
    double seconds = 0;
    std::int64_t before = 0;
    std::int32_t orders = 0;
    if (kind == "export-csv" || kind == "export-xlsx") {
        if (!doc->OnOpenDocument(input)) {
            return 1;
        }
        orders = doc->m_orderTable.OrderCount();
        // Taken after opening the document, so the figure covers only what the export adds above
        // the peak reached so far.
        before = PeakBytes();
        const auto start = Clock::now();
        if (kind == "export-csv") {
            std::FILE* file = std::fopen(output.c_str(), "wb");
            if (file == nullptr) {
                return 1;
            }
            bool written = false;
            {
                zmr::BufferedWriter out(file);
                zmr::WriteCsv(doc->m_orderTable, {}, out);
                written = out.Flush();
            }
            // fclose stands first so that the file is closed even when the flush failed. The
            // writer's block has ended by then, so the writer is gone before its file.
            written = std::fclose(file) == 0 && written;
            if (!written) {
                return 1;
            }
        } else {
            std::string reason;
            if (!zmr::WriteXlsx(doc->m_orderTable, output, reason)) {
                std::fprintf(stderr, "%s\n", reason.c_str());
                return 1;
            }
        }
        seconds = SecondsSince(start);
    } else if (kind == "import-csv" || kind == "import-xlsx") {
        // Read before the first peak and the clock, which keeps the file's own bytes and the disk
        // out of the import's figures.
        const std::vector<char> bytes = ReadFileBytes(input);
        before = PeakBytes();
        const auto start = Clock::now();
        const std::string_view view(bytes.data(), bytes.size());
        // Every value the generated document holds, as a round trip needs.
        zmr::ImportOptions options;
        options.asStored = true;
        const zmr::ImportResult result = kind == "import-csv"
                                             ? zmr::ImportCsv(view, options, doc->m_orderTable)
                                             : zmr::ImportXlsx(view, options, doc->m_orderTable);
        seconds = SecondsSince(start);
        // A single refused row fails the measurement, since the time would then belong to a
        // smaller import.
        if (!result.error.empty() || !result.refusals.empty()) {
            std::fprintf(
                stderr, "%s\n",
                result.error.empty() ? result.refusals[0].reason.c_str() : result.error.c_str());
            return 1;
        }
        orders = result.added;
    } else {
        return 2;
    }
    const double peak = orders > 0 ? static_cast<double>(PeakBytes() - before) / orders : 0.0;
    // MeasureSpreadsheets parses exactly these two numbers, so their order and format must change
    // in both places.
    std::printf("%.6f %.1f\n", seconds, peak);
    return 0;
}

// Here zmr is the path of the document to export, not of a program. The figures are written once
// all children have succeeded.
bool MeasureSpreadsheets(const std::string& zmr, const std::string& folder, int runs, bool withXlsx,
                         SpreadsheetFigures& f) {
    const std::string self = SelfPath();
    const std::string csv = folder + "/export.csv";
    const std::string xlsx = folder + "/export.xlsx";
    // The last two members point into the caller's figures, where the medians go. Imports pass "-"
    // as output because the child insists on five arguments, though it does not use that one.
    struct Kind {
        const char* name;
        std::string input, output;
        double* seconds;
        double* peak;
    };
    // The exports first: their files are what the imports read.
    std::vector<Kind> kinds = {
        {"export-csv", zmr, csv, &f.csvExport, &f.csvExportPeak},
        {"export-xlsx", zmr, xlsx, &f.xlsxExport, &f.xlsxExportPeak},
        {"import-csv", csv, "-", &f.csvImport, &f.csvImportPeak},
        {"import-xlsx", xlsx, "-", &f.xlsxImport, &f.xlsxImportPeak},
    };
    if (!withXlsx) {
        std::erase_if(kinds,
                      [](const Kind& k) { return std::string_view(k.name).ends_with("xlsx"); });
    }
    std::vector<std::vector<double>> seconds(kinds.size()), peaks(kinds.size());
    // The runs form the outer loop so that a slow spell of the machine spreads over the kinds
    // instead of distorting one.
    for (int r = 0; r < runs; ++r) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const ChildResult result = RunChild(
                self, {"--spreadsheet-child", kinds[k].name, kinds[k].input, kinds[k].output});
            double s = -1, p = -1;
            if (result.exitCode != 0 ||
                std::sscanf(result.output.c_str(), "%lf %lf", &s, &p) != 2) {
                return false;
            }
            seconds[k].push_back(s);
            peaks[k].push_back(p);
        }
    }
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        *kinds[k].seconds = Median(seconds[k]);
        *kinds[k].peak = Median(peaks[k]);
    }
    // Sizes must be read before the files are removed. Without .xlsx the second removal finds
    // nothing, and its result is ignored.
    f.csvBytes = FileSize(csv);
    f.xlsxBytes = withXlsx ? FileSize(xlsx) : 0;
    std::remove(csv.c_str());
    std::remove(xlsx.c_str());
    return true;
}

}  // namespace bench
