// The memory of `zmr import --csv` and `--json`: the peak resident size of the zmr process
// importing a CSV of generated orders into a new document, beside the memory the resulting table
// takes when the document is opened, and the peak for one very long line. The import should stay
// within about twice the table plus a fixed buffer. Run it from a Release build: scripts/bench.sh.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/order_generator.h"
#include "bench/timing.h"
#include "document/zelmora_doc.h"
#include "platform/core/services.h"
#include "tools/zmr/order_report.h"
#include "tools/zmr/output.h"

namespace {

constexpr std::uint32_t kSeed = 20240611;

struct Run {
    int exitCode = -1;
    double peakMiB = -1;  // the child's peak resident size
    double seconds = 0;
};

// Runs program with args, its output to /dev/null; the peak resident size from wait4.
Run Measure(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> store{program};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Run run;
    std::fflush(stdout);  // or the child's reopening would print it once more
    const auto start = bench::Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr) {
            ::_exit(126);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
        return run;
    }
    run.seconds = bench::SecondsSince(start);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
    return run;
}

// Child mode: what opening the document adds to a fresh process's resident size, in MiB.
int TableChild(const std::string& path) {
    platform::RecordingServices quiet;
    const platform::ScopedServices scoped(quiet);
    auto doc = std::make_unique<CZelmoraDoc>();
    const std::int64_t before = bench::ResidentBytes();
    if (!doc->OnOpenDocument(path)) {
        return 1;
    }
    std::printf("%.1f\n", static_cast<double>(bench::ResidentBytes() - before) / (1 << 20));
    return 0;
}

bool WriteGenerated(const std::string& path, std::int32_t rows, bool json) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    {
        COrderTable table;
        bench::GenerateOrders(rows, kSeed, table);
        zmr::BufferedWriter out(file);
        if (json) {
            zmr::WriteJson(table, 0, {}, out);
        } else {
            zmr::WriteCsv(table, {}, out);
        }
        if (!out.Flush()) {
            std::fclose(file);
            return false;
        }
    }
    return std::fclose(file) == 0;
}

// A header, then one row whose title is `bytes` long.
bool WriteLongLine(const std::string& path, std::size_t bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok =
        std::fputs("ID,Titel,Kostenstelle,Aufwand,Bearbeiter ID,Kosten,Firmenname,Status\r\n,",
                   file) >= 0;
    const std::string chunk(1 << 20, 'x');
    for (std::size_t written = 0; ok && written < bytes; written += chunk.size()) {
        ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
    }
    ok = ok && std::fputs(",K,1,1,,,\r\n", file) >= 0;
    return std::fclose(file) == 0 && ok;
}

double FileMiB(const std::string& path) {
    return static_cast<double>(QFileInfo(QString::fromStdString(path)).size()) / (1 << 20);
}

std::vector<std::int32_t> ParseSizes(const char* text) {
    std::vector<std::int32_t> sizes;
    for (const char* p = text; *p != '\0';) {
        char* next = nullptr;
        sizes.push_back(static_cast<std::int32_t>(std::strtol(p, &next, 10)));
        if (sizes.back() <= 0 || next == p) {
            return {};
        }
        p = *next == ',' ? next + 1 : next;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--table-child") == 0) {
        return TableChild(argv[2]);
    }
    std::vector<std::int32_t> sizes{100000, 1000000};
    std::size_t longLine = std::size_t{256} << 20;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
            sizes = {1000};
            longLine = std::size_t{20} << 20;
        } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
            sizes = ParseSizes(argv[++i]);
        }
        // Other options are zelmora_bench's (scripts/bench.sh passes them to both).
    }
    if (sizes.empty()) {
        std::fprintf(stderr, "usage: zmr_import_bench [--smoke | --sizes N,N,...]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "zmr_import_bench: no temporary folder\n");
        return 1;
    }
    const std::string self = bench::SelfPath();
    const std::string zmr =
        QFileInfo(QString::fromStdString(self)).absolutePath().toStdString() + "/zmr";
    const auto file = [&](const char* name) { return dir.filePath(name).toStdString(); };

    // What an import costs without rows: the program, Qt and the buffers.
    const std::string empty = file("eins.csv");
    if (!WriteGenerated(empty, 1, false)) {
        return 1;
    }
    const Run base = Measure(zmr, {"import", "--csv", empty, file("leer.zmr")});
    if (base.exitCode != 0) {
        std::fprintf(stderr, "zmr_import_bench: zmr import of one row failed\n");
        return 1;
    }
    std::printf("zmr import --csv, peak resident size (one row: %.1f MiB)\n", base.peakMiB);
    for (const std::int32_t rows : sizes) {
        const std::string csv = file("auftraege.csv");
        const std::string doc = file("auftraege.zmr");
        QFile::remove(QString::fromStdString(doc));
        if (!WriteGenerated(csv, rows, false)) {
            std::fprintf(stderr, "zmr_import_bench: cannot write the CSV\n");
            return 1;
        }
        // The generator gives some external orders a cost of 0, which the entry rules refuse.
        const Run run = Measure(zmr, {"import", "--csv", "--keep-valid", csv, doc});
        const bench::ChildResult table = bench::RunChild(self, {"--table-child", doc});
        double tableMiB = -1;
        if (run.exitCode != 0 || table.exitCode != 0 ||
            std::sscanf(table.output.c_str(), "%lf", &tableMiB) != 1) {
            std::fprintf(stderr, "zmr_import_bench: the import of %d rows failed\n", rows);
            return 1;
        }
        std::printf(
            "  %9d rows  CSV %7.1f MiB  peak %7.1f MiB  table %7.1f MiB  "
            "(peak - one row) / table %.2f  %.2f s\n",
            rows, FileMiB(csv), run.peakMiB, tableMiB,
            tableMiB > 0 ? (run.peakMiB - base.peakMiB) / tableMiB : 0.0, run.seconds);
        QFile::remove(QString::fromStdString(csv));

        // The same orders as show --json writes them, read back by import --json.
        const std::string json = file("auftraege.json");
        QFile::remove(QString::fromStdString(doc));
        if (!WriteGenerated(json, rows, true)) {
            std::fprintf(stderr, "zmr_import_bench: cannot write the JSON\n");
            return 1;
        }
        const Run fromJson = Measure(zmr, {"import", "--json", "--keep-valid", json, doc});
        if (fromJson.exitCode != 0) {
            std::fprintf(stderr, "zmr_import_bench: the JSON import of %d rows failed\n", rows);
            return 1;
        }
        std::printf(
            "  %9d rows  JSON %6.1f MiB  peak %7.1f MiB  table %7.1f MiB  "
            "(peak - one row) / table %.2f  %.2f s\n",
            rows, FileMiB(json), fromJson.peakMiB, tableMiB,
            tableMiB > 0 ? (fromJson.peakMiB - base.peakMiB) / tableMiB : 0.0, fromJson.seconds);
        QFile::remove(QString::fromStdString(json));
    }
    // One line far beyond the bound on a record: refused, and read through a fixed buffer.
    const std::string huge = file("lang.csv");
    if (!WriteLongLine(huge, longLine)) {
        return 1;
    }
    const Run refused = Measure(zmr, {"import", "--csv", huge, file("lang.zmr")});
    std::printf("  one line of %.0f MiB  peak %7.1f MiB  exit status %d  %.2f s\n", FileMiB(huge),
                refused.peakMiB, refused.exitCode, refused.seconds);
    if (smoke && refused.exitCode != 1) {
        return 1;
    }
    return 0;
}
