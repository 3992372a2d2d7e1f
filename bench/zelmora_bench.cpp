// Times a document of 1 000, 100 000 and 1 000 000 orders through open, save, reset, purge and
// the lowest-free-ID scan, each beside the floor the machine sets for it, and ends with one line
// of ratios. Warm figures (best of several runs in this process) stand beside fresh-process
// ones, since a reopen into a warm heap flatters the open. Run it from a Release build:
// scripts/bench.sh.
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/floors.h"
#include "bench/order_generator.h"
#include "bench/spreadsheet_figures.h"
#include "bench/sqlite_peer.h"
#include "bench/timing.h"
#include "bench/view_figures.h"
#include "document/zelmora_doc.h"
#include "platform/core/services.h"

namespace {

constexpr std::uint32_t kSeed = 20240611;

struct Options {
    std::vector<std::int32_t> sizes{1000, 100000, 1000000};
    bool smoke = false;
};

// Figures of one size, in seconds (whole operation) unless named otherwise.
struct Figures {
    std::int32_t orders = 0;
    std::int64_t fileBytes = 0;
    double read = 0, walk = 0, open = 0, sqlite = 0, save = 0, write = 0;
    double reset = 0, purge = 0, lowestFree = 0;
    double addOne = 0;
    // Save and the plain write on a file system without sync cost.
    double saveShm = -1, writeShm = -1;
    // Fresh processes, medians: read + walk, open, dropping the opened document, open + synced
    // save, and copying the file with fdatasync.
    double freshFloor = -1, freshOpen = -1, freshClose = -1, freshResave = -1, freshCopy = -1;
    // The window started with the file, to its first rows painted (whole process).
    double windowWithFile = -1, windowFloor = -1;
    // Closing that window, from the close to the end of the program (median).
    double windowClose = -1;
    double rssPerOrder = -1;
    double rssAfterNewPerOrder = -1;
    double rssListedPerOrder = -1;
    bench::ViewFigures view;
    // zmr's CSV and .xlsx exports and imports, fresh processes.
    bench::SpreadsheetFigures sheet;
};

// Whole-process start-up to the first paint of the main window, seconds (median of runs).
struct Startup {
    double app = -1;
    double qt = -1;
    double qtWidgets = -1;  // the minimal window with the program's kinds of widgets
};

int Reps(std::int32_t orders, bool smoke) {
    if (smoke) {
        return 1;
    }
    return orders >= 1000000 ? 5 : orders >= 100000 ? 9 : 31;
}

bool Fail(const char* what) {
    std::fprintf(stderr, "zelmora_bench: %s\n", what);
    return false;
}

void Line(const char* name, double seconds, std::int32_t orders, const std::string& ratios) {
    std::printf("  %-22s %10.3f ms %9.1f ns/order   %s\n", name, seconds * 1e3,
                seconds * 1e9 / orders, ratios.c_str());
}

std::string Ratio(const char* floor, double value, double base) {
    char text[64];
    std::snprintf(text, sizeof text, "%5.2f x %s", value / base, floor);
    return text;
}

// Child mode: resident bytes per order that opening the file adds to a fresh process.
int RssChild(const std::string& path) {
    platform::RecordingServices quiet;
    platform::ScopedServices scoped(quiet);
    auto doc = std::make_unique<CZelmoraDoc>();
    const std::int64_t before = bench::ResidentBytes();
    if (!doc->OnOpenDocument(path)) {
        return 1;
    }
    const std::int64_t after = bench::ResidentBytes();
    const std::int32_t orders = doc->m_orderTable.OrderCount();
    // What a New leaves of the dropped document.
    doc->OnNewDocument();
    const std::int64_t emptied = bench::ResidentBytes();
    std::printf("%.1f %.1f\n", orders > 0 ? static_cast<double>(after - before) / orders : 0.0,
                orders > 0 ? static_cast<double>(emptied - before) / orders : 0.0);
    return 0;
}

// Child mode: the floor of an open in a fresh process, reading the file and walking it.
int FloorChild(const std::string& path) {
    const auto start = bench::Clock::now();
    const std::vector<char> bytes = bench::ReadFileBytes(path);
    const std::int64_t fold = bench::WalkRecords(bytes);
    std::printf("%.6f\n", bench::SecondsSince(start));
    return fold < 0 ? 1 : 0;
}

// Child mode: an open in a fresh process, and dropping the document again.
int OpenChild(const std::string& path) {
    platform::RecordingServices quiet;
    platform::ScopedServices scoped(quiet);
    auto doc = std::make_unique<CZelmoraDoc>();
    const auto start = bench::Clock::now();
    if (!doc->OnOpenDocument(path)) {
        return 1;
    }
    const double open = bench::SecondsSince(start);
    const auto dropStart = bench::Clock::now();
    doc.reset();
    std::printf("%.6f %.6f\n", open, bench::SecondsSince(dropStart));
    return 0;
}

// Child mode: open and save to another file (synced, as every save), in a fresh process.
int ResaveChild(const std::string& path, const std::string& target) {
    platform::RecordingServices quiet;
    platform::ScopedServices scoped(quiet);
    const auto start = bench::Clock::now();
    CZelmoraDoc doc;
    if (!doc.OnOpenDocument(path) || !doc.OnSaveDocument(target)) {
        return 1;
    }
    std::printf("%.6f\n", bench::SecondsSince(start));
    return 0;
}

// Child mode: the floor of a resave, copying the file and syncing the copy.
int CopySyncChild(const std::string& path, const std::string& target) {
    const auto start = bench::Clock::now();
    const std::vector<char> bytes = bench::ReadFileBytes(path);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return 1;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return 1;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    std::printf("%.6f\n", bench::SecondsSince(start));
    return synced ? 0 : 1;
}

double MedianOf(std::vector<double> values);

// The median of runs of each child, taken in turns so that a disturbance hits all alike. The
// children's own figures (first number of their output) are used, or their whole time.
std::vector<double> MedianChildren(const std::vector<std::vector<std::string>>& children, int runs,
                                   const std::vector<std::string>& env = {},
                                   bool wholeProcess = false,
                                   std::vector<double>* second = nullptr) {
    std::vector<std::vector<double>> times(children.size());
    std::vector<std::vector<double>> seconds(children.size());
    for (int r = 0; r < runs; ++r) {
        for (std::size_t c = 0; c < children.size(); ++c) {
            const std::vector<std::string> args(children[c].begin() + 1, children[c].end());
            const bench::ChildResult result = bench::RunChild(children[c][0], args, env);
            if (result.exitCode != 0) {
                return {};
            }
            double first = -1, next = -1;
            std::sscanf(result.output.c_str(), "%lf %lf", &first, &next);
            times[c].push_back(wholeProcess ? result.seconds : first);
            seconds[c].push_back(next);
        }
    }
    std::vector<double> medians;
    for (std::size_t c = 0; c < children.size(); ++c) {
        medians.push_back(MedianOf(times[c]));
        if (second != nullptr) {
            second->push_back(MedianOf(seconds[c]));
        }
    }
    return medians;
}

std::string ProbePath(const char* name) {
    const std::string self = bench::SelfPath();
    return self.substr(0, self.rfind('/') + 1) + name;
}

bool RunSize(std::int32_t orders, const Options& options, const QString& dir, Figures& f) {
    const std::string base = dir.toStdString() + "/orders-" + std::to_string(orders);
    const std::string zmr = base + ".zmr";
    const std::string saved = base + "-saved.zmr";
    const std::string plain = base + "-plain.zmr";
    const std::string db = base + ".sqlite";
    const int reps = Reps(orders, options.smoke);
    f.orders = orders;

    platform::RecordingServices recorder;
    platform::ScopedServices scoped(recorder);

    // The document as a user would have it: generated through the table, saved once.
    auto source = std::make_unique<CZelmoraDoc>();
    bench::GenerateOrders(orders, kSeed, source->m_orderTable);
    const std::uint64_t checksum = bench::TableChecksum(source->m_orderTable);
    if (!recorder.messages.empty()) {
        return Fail("the budget refused a generated order");
    }
    if (!source->OnSaveDocument(zmr) || !bench::WriteSqlite(source->m_orderTable, db)) {
        return Fail("could not write the test files");
    }

    std::vector<char> bytes;
    f.read = bench::Best(reps, [&] { bytes = bench::ReadFileBytes(zmr); });
    f.fileBytes = static_cast<std::int64_t>(bytes.size());
    std::int64_t fold = 0;
    f.walk = bench::Best(reps, [&] { fold = bench::WalkRecords(bytes); });
    if (fold < 0) {
        return Fail("the walk found the file short");
    }

    // Open into a fresh document, as at start-up with a file; destroying it is not timed.
    std::unique_ptr<CZelmoraDoc> doc;
    bool opened = true;
    f.open = bench::Best(
        reps, [&] { doc = std::make_unique<CZelmoraDoc>(); },
        [&] { opened = opened && doc->OnOpenDocument(zmr); },
        [&] {
            opened = opened && bench::TableChecksum(doc->m_orderTable) == checksum;
            doc.reset();
        });
    if (!opened || !recorder.messages.empty()) {
        return Fail("open did not give back the orders written");
    }

    std::vector<OrderData> rows;
    f.sqlite = bench::Best(
        reps, [&] { rows = {}; }, [&] { rows = bench::ReadSqlite(db, orders); }, [] {});
    if (rows.size() != static_cast<std::size_t>(orders)) {
        return Fail("the database did not give back every order");
    }

    bool savedOk = true;
    f.save = bench::Best(reps, [&] { savedOk = savedOk && source->OnSaveDocument(saved); });
    f.write = bench::Best(reps, [&] { savedOk = savedOk && bench::WriteInOneGo(plain, bytes); });
    if (!savedOk || bench::ReadFileBytes(saved) != bytes) {
        return Fail("save did not write the same bytes");
    }
    // The same on a file system without sync cost, where the encoding is all that is left.
    if (::access("/dev/shm", W_OK) == 0) {
        const std::string shm = "/dev/shm/zelmora-bench-" + std::to_string(::getpid());
        f.saveShm = bench::Best(reps, [&] { savedOk = savedOk && source->OnSaveDocument(shm); });
        f.writeShm =
            bench::Best(reps, [&] { savedOk = savedOk && bench::WriteInOneGo(shm, bytes); });
        std::remove(shm.c_str());
        if (!savedOk) {
            return Fail("could not save to /dev/shm");
        }
    }

    const std::string self = bench::SelfPath();
    const int freshRuns = options.smoke ? 1 : orders >= 1000000 ? 5 : 7;
    std::vector<double> drops;
    const std::vector<double> fresh = MedianChildren({{self, "--floor-child", zmr},
                                                      {self, "--open-child", zmr},
                                                      {self, "--resave-child", zmr, saved},
                                                      {self, "--copy-sync-child", zmr, plain}},
                                                     freshRuns, {}, false, &drops);
    if (fresh.size() != 4) {
        return Fail("a fresh-process run failed");
    }
    f.freshFloor = fresh[0];
    f.freshOpen = fresh[1];
    f.freshClose = drops[1];
    f.freshResave = fresh[2];
    f.freshCopy = fresh[3];
    if (!bench::MeasureSpreadsheets(zmr, dir.toStdString(), freshRuns, f.sheet)) {
        return Fail("an export or import of zmr failed");
    }

    // Reset and purge work on an opened document; opening it again is not timed.
    auto OpenDoc = [&] {
        doc = std::make_unique<CZelmoraDoc>();
        doc->OnOpenDocument(zmr);
    };
    auto DropDoc = [&] { doc.reset(); };
    f.reset = bench::Best(
        reps, OpenDoc, [&] { doc->OnNewDocument(); }, DropDoc);
    f.purge = bench::Best(
        reps, OpenDoc, [&] { doc->m_orderTable.PurgeDone(); }, DropDoc);

    std::int32_t lowest = 0;
    const int scans = options.smoke ? 1 : 5;
    f.lowestFree = bench::Best(reps,
                               [&] {
                                   for (int i = 0; i < scans; ++i) {
                                       lowest += source->m_orderTable.LowestFreeId();
                                   }
                               }) /
                   scans;
    if (lowest != orders * scans * reps) {
        return Fail("the lowest free ID of a full table is not its size");
    }

    // Adding one order to a full table just opened, as the new-order command does.
    f.addOne = bench::Best(
        reps, OpenDoc,
        [&] {
            const std::int32_t id = doc->m_orderTable.LowestFreeId();
            doc->m_orderTable.AddInternal(id, "Neuer Auftrag", "Technik", 5, 1);
        },
        DropDoc);

    const bench::ChildResult rss = bench::RunChild(bench::SelfPath(), {"--rss-child", zmr});
    if (rss.exitCode == 0 &&
        std::sscanf(rss.output.c_str(), "%lf %lf", &f.rssPerOrder, &f.rssAfterNewPerOrder) != 2) {
        f.rssPerOrder = f.rssAfterNewPerOrder = -1;
    }

    if (bench::ViewAvailable()) {
        if (!bench::MeasureView(zmr, std::max(1, reps / 2), f.view)) {
            return Fail("the list did not show the orders of the document");
        }
        const bench::ChildResult listed = bench::RunChild(
            bench::SelfPath(), {"--view-rss-child", zmr}, {"QT_QPA_PLATFORM=offscreen"});
        double opened = -1;
        if (listed.exitCode == 0 &&
            std::sscanf(listed.output.c_str(), "%lf %lf", &opened, &f.rssListedPerOrder) != 2) {
            f.rssListedPerOrder = -1;
        }
        // The window started with the file to its first rows painted, beside the fresh floor.
        const std::string home = dir.toStdString();
        const std::vector<double> window = MedianChildren(
            {{ProbePath("zelmora_startup_app"), zmr}, {self, "--floor-child", zmr}}, freshRuns,
            {"QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config"},
            true);
        if (window.size() == 2) {
            f.windowWithFile = window[0];
            f.windowFloor = window[1];
        }
        const std::vector<double> closing =
            MedianChildren({{ProbePath("zelmora_startup_app"), zmr}}, freshRuns,
                           {"QT_QPA_PLATFORM=offscreen", "HOME=" + home,
                            "XDG_CONFIG_HOME=" + home + "/config", "ZELMORA_PROBE_CLOSE=1"});
        if (closing.size() == 1) {
            f.windowClose = closing[0];
        }
    }
    return true;
}

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Both probes run in turns, so that a disturbance of the machine hits both alike.
Startup MeasureStartup(const QString& dir, int runs, const std::string& platform) {
    Startup result;
    const std::string folder = bench::SelfPath().substr(0, bench::SelfPath().rfind('/') + 1);
    const std::string app = folder + "zelmora_startup_app";
    const std::string qt = folder + "zelmora_startup_qt";
    // The program keeps its recent files in the settings: those of a scratch home.
    const std::string home = dir.toStdString();
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=" + platform, "HOME=" + home,
                                          "XDG_CONFIG_HOME=" + home + "/config"};
    std::vector<double> appTimes;
    std::vector<double> qtTimes;
    std::vector<double> widgetTimes;
    for (int i = 0; i < runs; ++i) {
        const bench::ChildResult a = bench::RunChild(app, {}, env);
        const bench::ChildResult q = bench::RunChild(qt, {}, env);
        const bench::ChildResult w = bench::RunChild(qt, {"--widgets"}, env);
        if (a.exitCode != 0 || q.exitCode != 0 || w.exitCode != 0) {
            return Startup{};
        }
        appTimes.push_back(a.seconds);
        qtTimes.push_back(q.seconds);
        widgetTimes.push_back(w.seconds);
    }
    result.app = MedianOf(appTimes);
    result.qt = MedianOf(qtTimes);
    result.qtWidgets = MedianOf(widgetTimes);
    return result;
}

void Print(const Figures& f) {
    const std::int32_t n = f.orders;
    std::printf("\n%d orders, file %.1f MB (%.1f bytes/order)\n", n, f.fileBytes / 1e6,
                static_cast<double>(f.fileBytes) / n);
    Line("read file (floor)", f.read, n, "");
    Line("walk records (floor)", f.walk, n, Ratio("read", f.walk, f.read));
    Line("open document", f.open, n,
         Ratio("walk", f.open, f.walk) + "  " + Ratio("sqlite", f.open, f.sqlite));
    Line("fresh: read+walk", f.freshFloor, n, "(floor, fresh process)");
    Line("fresh: open", f.freshOpen, n, Ratio("read+walk", f.freshOpen, f.freshFloor));
    Line("fresh: drop document", f.freshClose, n, Ratio("open", f.freshClose, f.freshOpen));
    Line("fresh: copy+fdatasync", f.freshCopy, n, "(floor, fresh process)");
    Line("fresh: open+save", f.freshResave, n, Ratio("copy", f.freshResave, f.freshCopy));
    Line("sqlite read (peer)", f.sqlite, n, Ratio("walk", f.sqlite, f.walk));
    Line("write in one go (floor)", f.write, n, "");
    Line("save document", f.save, n, Ratio("write", f.save, f.write));
    if (f.saveShm >= 0) {
        Line("write, /dev/shm", f.writeShm, n, "");
        Line("save, /dev/shm", f.saveShm, n, Ratio("write", f.saveShm, f.writeShm));
    }
    const bench::SpreadsheetFigures& x = f.sheet;
    Line("zmr export, CSV", x.csvExport, n, "(from the opened table)");
    Line("zmr export, .xlsx", x.xlsxExport, n, Ratio("CSV", x.xlsxExport, x.csvExport));
    Line("zmr import, CSV", x.csvImport, n, "(from the bytes in memory)");
    Line("zmr import, .xlsx", x.xlsxImport, n, Ratio("CSV", x.xlsxImport, x.csvImport));
    std::printf("  %-22s %10.1f MB CSV, %.1f MB .xlsx\n", "exported files", x.csvBytes / 1e6,
                x.xlsxBytes / 1e6);
    std::printf("  %-22s %10.1f B/order CSV, %.1f B/order .xlsx\n", "peak memory, export",
                x.csvExportPeak, x.xlsxExportPeak);
    std::printf("  %-22s %10.1f B/order CSV, %.1f B/order .xlsx\n", "peak memory, import",
                x.csvImportPeak, x.xlsxImportPeak);
    Line("table reset (New)", f.reset, n, Ratio("open", f.reset, f.open));
    Line("purge done", f.purge, n, Ratio("open", f.purge, f.open));
    Line("lowest free id, full", f.lowestFree, n, Ratio("walk", f.lowestFree, f.walk));
    std::printf("  %-22s %10.3f ms\n", "add one order", f.addOne * 1e3);
    if (f.view.fill >= 0) {
        Line("first fill of the list", f.view.firstFill, n,
             Ratio("open", f.view.firstFill, f.open));
        Line("fill list (refill)", f.view.fill, n, Ratio("open", f.view.fill, f.open));
        Line("refill after New", f.view.refillAfterNew, n,
             Ratio("open", f.view.refillAfterNew, f.open));
        std::printf("  %-22s %10.3f ms   (paint at the top, then at the bottom)\n",
                    "scroll top to bottom", f.view.scrollPaint * 1e3);
        std::printf("  %-22s %10.3f ms   (select it, paint, find and read its order)\n", "last row",
                    f.view.lastRowLookup * 1e3);
        std::printf("  %-22s %10.3f ms   (the first after the fill)\n", "add one order, listed",
                    f.view.firstAddRow * 1e3);
        std::printf("  %-22s %10.3f ms   (to the table and at the top of the list, painted)\n",
                    "add one more, listed", f.view.addRow * 1e3);
        Line("delete completed", f.view.deleteDone, n,
             Ratio("open", f.view.deleteDone, f.open) + "  (purge, refill, paint)");
    }
    if (f.windowWithFile >= 0) {
        Line("window with file", f.windowWithFile, n,
             Ratio("read+walk", f.windowWithFile, f.windowFloor) +
                 "  (whole processes, to the first rows painted)");
    }
    if (f.windowClose >= 0) {
        std::printf("  %-22s %10.3f ms   (from the close to the end of the program)\n",
                    "close window with file", f.windowClose * 1e3);
    }
    if (f.rssPerOrder >= 0) {
        std::printf("  %-22s %10.1f B/order\n", "resident, open", f.rssPerOrder);
    }
    if (f.rssAfterNewPerOrder >= 0) {
        std::printf("  %-22s %10.1f B/order   (what New leaves of the opened document)\n",
                    "resident, after New", f.rssAfterNewPerOrder);
    }
    if (f.rssListedPerOrder >= 0) {
        std::printf("  %-22s %10.1f B/order\n", "resident, open+listed", f.rssListedPerOrder);
    }
}

// Per-order time of each size against the first size of at least 100 000 orders (smaller ones
// are mostly fixed costs), 1.0 being linear; the single-order figures against their own time
// there, 1.0 being independent of the size.
void PrintLinearity(const std::vector<Figures>& all) {
    std::size_t base = 0;
    while (base + 1 < all.size() && all[base].orders < 100000) {
        ++base;
    }
    if (base + 1 >= all.size()) {
        return;
    }
    const Figures& from = all[base];
    using Get = double (*)(const Figures&);
    const std::pair<const char*, Get> perOrder[] = {
        {"open", [](const Figures& f) { return f.open; }},
        {"fresh-open", [](const Figures& f) { return f.freshOpen; }},
        {"resave", [](const Figures& f) { return f.freshResave; }},
        {"save", [](const Figures& f) { return f.save; }},
        {"new", [](const Figures& f) { return f.reset; }},
        {"purge", [](const Figures& f) { return f.purge; }},
        {"first-fill", [](const Figures& f) { return f.view.firstFill; }},
        {"fill", [](const Figures& f) { return f.view.fill; }},
        {"delete-done", [](const Figures& f) { return f.view.deleteDone; }},
        {"window", [](const Figures& f) { return f.windowWithFile; }},
        {"close", [](const Figures& f) { return f.windowClose; }},
    };
    const std::pair<const char*, Get> single[] = {
        {"add-one", [](const Figures& f) { return f.view.addRow; }},
        {"first-add", [](const Figures& f) { return f.view.firstAddRow; }},
        {"scroll", [](const Figures& f) { return f.view.scrollPaint; }},
        {"last-row", [](const Figures& f) { return f.view.lastRowLookup; }},
    };
    for (std::size_t i = base + 1; i < all.size(); ++i) {
        const Figures& to = all[i];
        std::printf("\nper-order time at %d against %d orders (1.0 = linear):\n ", to.orders,
                    from.orders);
        for (const auto& [name, get] : perOrder) {
            if (get(from) > 0 && get(to) >= 0) {
                std::printf(" %s=%.2f", name, (get(to) / to.orders) / (get(from) / from.orders));
            }
        }
        std::printf("\nsingle-order time at %d against %d orders (1.0 = independent):\n ",
                    to.orders, from.orders);
        for (const auto& [name, get] : single) {
            if (get(from) > 0 && get(to) >= 0) {
                std::printf(" %s=%.2f", name, get(to) / get(from));
            }
        }
        std::printf("\n");
    }
}

void PrintStartup(const Startup& s, const char* platform) {
    if (s.app < 0) {
        return;
    }
    std::printf("\nstart-up to the first paint, whole process, median, %s:\n", platform);
    std::printf("  %-22s %10.1f ms\n", "minimal Qt window", s.qt * 1e3);
    std::printf("  %-22s %10.1f ms   %s\n", "Qt, the same widgets", s.qtWidgets * 1e3,
                Ratio("Qt", s.qtWidgets, s.qt).c_str());
    std::printf("  %-22s %10.1f ms   %s   %s\n", "Zelmora, empty", s.app * 1e3,
                Ratio("Qt", s.app, s.qt).c_str(),
                Ratio("Qt with the same widgets", s.app, s.qtWidgets).c_str());
}

std::string Figure(const char* name, double value, const char* format) {
    char text[64];
    if (value < 0) {
        std::snprintf(text, sizeof text, " %s=n/a", name);
    } else {
        std::snprintf(text, sizeof text, format, name, value);
    }
    return text;
}

void PrintRatios(const Figures& f, const Startup& s, const Startup& x) {
    std::string line = "RATIOS";
    line += Figure("open/walk", f.open / f.walk, " %s=%.2f");
    line +=
        Figure("fresh-open/floor", f.freshOpen < 0 ? -1 : f.freshOpen / f.freshFloor, " %s=%.2f");
    line += Figure("window/floor", f.windowWithFile < 0 ? -1 : f.windowWithFile / f.windowFloor,
                   " %s=%.2f");
    line += Figure("resave/copy", f.freshResave < 0 ? -1 : f.freshResave / f.freshCopy, " %s=%.2f");
    line += Figure("open/sqlite", f.open / f.sqlite, " %s=%.2f");
    line += Figure("save/write", f.save / f.write, " %s=%.2f");
    line += Figure("shm-save/write", f.saveShm < 0 ? -1 : f.saveShm / f.writeShm, " %s=%.2f");
    line += Figure("fill/open", f.view.fill < 0 ? -1 : f.view.fill / f.open, " %s=%.2f");
    line += Figure("first-fill/open", f.view.firstFill < 0 ? -1 : f.view.firstFill / f.open,
                   " %s=%.2f");
    line +=
        Figure("first-add", f.view.firstAddRow < 0 ? -1 : f.view.firstAddRow * 1e3, " %s=%.2fms");
    line += Figure("add-one", f.view.addRow < 0 ? -1 : f.view.addRow * 1e3, " %s=%.2fms");
    line += Figure("new", f.reset * 1e3, " %s=%.1fms");
    line +=
        Figure("delete-done", f.view.deleteDone < 0 ? -1 : f.view.deleteDone * 1e3, " %s=%.1fms");
    line += Figure("drop", f.freshClose < 0 ? -1 : f.freshClose * 1e3, " %s=%.1fms");
    line += Figure("close", f.windowClose < 0 ? -1 : f.windowClose * 1e3, " %s=%.1fms");
    line += Figure("xlsx-export/csv", f.sheet.xlsxExport / f.sheet.csvExport, " %s=%.2f");
    line += Figure("xlsx-import/csv", f.sheet.xlsxImport / f.sheet.csvImport, " %s=%.2f");
    line += Figure("rss-after-new/order", f.rssAfterNewPerOrder, " %s=%.1fB");
    line += Figure("rss/order", f.rssPerOrder, " %s=%.0fB");
    line += Figure("rss+list/order", f.rssListedPerOrder, " %s=%.0fB");
    line += Figure("startup", s.app < 0 ? -1 : s.app / s.qt, " %s=%.2f");
    line += Figure("startup-x", x.app < 0 ? -1 : x.app / x.qt, " %s=%.2f");
    line += Figure("startup/widgets", s.app < 0 ? -1 : s.app / s.qtWidgets, " %s=%.2f");
    line += Figure("startup-x/widgets", x.app < 0 ? -1 : x.app / x.qtWidgets, " %s=%.2f");
    std::printf("\n%s\n", line.c_str());
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            options.smoke = true;
            options.sizes = {1000};
        } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
            options.sizes.clear();
            for (const char* p = argv[++i]; *p != '\0';) {
                char* next = nullptr;
                options.sizes.push_back(static_cast<std::int32_t>(std::strtol(p, &next, 10)));
                p = *next == ',' ? next + 1 : next;
                if (options.sizes.back() <= 0) {
                    return false;
                }
            }
        } else {
            return false;
        }
    }
    return !options.sizes.empty();
}

}  // namespace

// Writes one generated document, for looking at it in the program.
int WriteDocument(const std::string& path, std::int32_t orders) {
    platform::RecordingServices quiet;
    platform::ScopedServices scoped(quiet);
    CZelmoraDoc doc;
    bench::GenerateOrders(orders, kSeed, doc.m_orderTable);
    return doc.OnSaveDocument(path) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--rss-child") == 0) {
        return RssChild(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--spreadsheet-child") == 0) {
        return bench::SpreadsheetChild(argc, argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "--floor-child") == 0) {
        return FloorChild(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--open-child") == 0) {
        return OpenChild(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--resave-child") == 0) {
        return ResaveChild(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--copy-sync-child") == 0) {
        return CopySyncChild(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--view-rss-child") == 0) {
        const bench::WindowSystem windowSystem;
        return bench::ViewRssChild(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        return WriteDocument(argv[2], static_cast<std::int32_t>(std::atol(argv[3])));
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: zelmora_bench [--smoke | --sizes N,N,...]\n"
                     "       zelmora_bench --write FILE.zmr ORDERS\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "zelmora_bench: no temporary folder\n");
        return 1;
    }
    // Qt wants a private runtime folder; a session without one gets the scratch folder.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        ::setenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit().constData(), 1);
    }
    const bench::WindowSystem windowSystem;
    std::vector<Figures> all;
    for (const std::int32_t orders : options.sizes) {
        Figures f;
        if (!RunSize(orders, options, dir.path(), f)) {
            return 1;
        }
        Print(f);
        std::fflush(stdout);
        all.push_back(f);
    }
    PrintLinearity(all);
    Startup startup;
    Startup onX;
    if (bench::ViewAvailable()) {
        startup = MeasureStartup(dir.path(), options.smoke ? 1 : 15, "offscreen");
        PrintStartup(startup, "offscreen");
        // On an X server too, when there is one (scripts/bench.sh starts a virtual one).
        if (!options.smoke && std::getenv("DISPLAY") != nullptr) {
            onX = MeasureStartup(dir.path(), 15, "xcb");
            PrintStartup(onX, "X server");
        }
    }
    PrintRatios(all.back(), startup, onX);
    return 0;
}
