// Times a document of 1 000, 100 000 and 1 000 000 orders through open, save, reset, purge and
// the lowest-free-ID scan, each beside the floor the machine sets for it, and ends with one line
// of ratios. Every figure is the median of its runs with the fastest and the slowest beside it.
// Warm figures (runs in this process) stand beside fresh-process ones, since a reopen into a
// warm heap flatters the open. Run it from a Release build: scripts/bench.sh.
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
#include "bench/quiet_warnings.h"
#include "bench/spreadsheet_figures.h"
#include "bench/sqlite_peer.h"
#include "bench/timing.h"
#include "bench/view_figures.h"
#include "document/zelmora_doc.h"
#include "platform/core/large_blocks.h"
#include "platform/core/services.h"
#include "tools/zmr/xlsx_export.h"

namespace {

constexpr std::uint32_t kSeed = 20240611;

struct Options {
    std::vector<std::int32_t> sizes{1000, 100000, 1000000};
    bool smoke = false;
};

using bench::Range;

// Figures of one size, in seconds (whole operation) unless named otherwise.
struct Figures {
    std::int32_t orders = 0;
    std::int64_t fileBytes = 0;
    Range read, walk, open, sqlite, save, write;
    Range reset, purge, lowestFree;
    Range addOne;
    // Save and the plain write on a file system without sync cost.
    Range saveShm, writeShm;
    // Fresh processes: read + decode + store (the open's floor), open, dropping the opened
    // document; open + synced save (resave), and its floor: read + decode, then the file
    // copied with fdatasync; the copy alone.
    Range freshFloor, freshOpen, freshClose, freshResave, resaveFloor, freshCopy, freshDecode;
    // zmr show, as a table and as JSON, whole processes writing to /dev/null.
    Range show, showJson;
    // The window started with the file, to its first rows on the screen (whole process), and
    // its floor: the fresh floor plus an empty Qt window's start.
    Range windowWithFile, windowQt;
    // Closing that window, from the close to the end of the program.
    Range windowClose;
    double rssPerOrder = -1;
    double rssAfterNewPerOrder = -1;
    double rssListedPerOrder = -1;
    bench::ViewFigures view;
    // zmr's CSV and .xlsx exports and imports, fresh processes.
    bench::SpreadsheetFigures sheet;
};

// A document of a few orders spread over the whole ID range: memory in MB.
struct Spread {
    std::int32_t orders = 0;
    double openMb = -1;    // resident after the open, in a process of its own
    double showMb = -1;    // zmr show's peak
    double windowMb = -1;  // the window with the file, peak to its first rows
    double emptyWindowMb = -1;
};

// Whole-process start-up to the first paint of the main window (median of runs).
struct Startup {
    Range app;
    Range qt;
    Range qtWidgets;  // the minimal window with the program's kinds of widgets
};

// The step between the IDs of `orders` orders spread over every ID a document may hold.
std::int32_t SpreadStride(std::int32_t orders) {
    return std::max<std::int32_t>(1, (COrderTable::kMaxOrderId + 1) / orders);
}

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

// A figure known only as a median.
Range Median(double seconds) {
    return {seconds, -1, -1};
}

// The median with the range of its runs, in ms.
std::string Ms(const Range& r) {
    char text[96];
    if (r.low < 0) {
        std::snprintf(text, sizeof text, "%9.2f ms (median)", r.median * 1e3);
    } else if (r.median >= 1.0) {
        std::snprintf(text, sizeof text, "%9.0f ms (%.0f-%.0f)", r.median * 1e3, r.low * 1e3,
                      r.high * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%9.2f ms (%.2f-%.2f)", r.median * 1e3, r.low * 1e3,
                      r.high * 1e3);
    }
    return text;
}

void Line(const char* name, const Range& r, std::int32_t orders, const std::string& ratios) {
    if (!r.Known()) {
        return;
    }
    std::printf("  %-24s %-30s %8.1f ns/order   %s\n", name, Ms(r).c_str(), r.median * 1e9 / orders,
                ratios.c_str());
}

void Single(const char* name, const Range& r, const char* what) {
    if (r.Known()) {
        std::printf("  %-24s %-30s %s\n", name, Ms(r).c_str(), what);
    }
}

double Over(const Range& value, const Range& base) {
    return value.Known() && base.median > 0 ? value.median / base.median : -1;
}

std::string Ratio(const char* floor, const Range& value, const Range& base) {
    char text[96];
    std::snprintf(text, sizeof text, "%5.2f x %s", Over(value, base), floor);
    return text;
}

Range Sum(const Range& a, const Range& b) {
    return {a.median + b.median, a.low + b.low, a.high + b.high};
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
    // What a New leaves of the dropped document, once its blocks are back with the system.
    doc->OnNewDocument();
    platform::WaitForReleasedMemory();
    const std::int64_t emptied = bench::ResidentBytes();
    std::printf("%.1f %.1f %.1f\n", orders > 0 ? static_cast<double>(after - before) / orders : 0.0,
                orders > 0 ? static_cast<double>(emptied - before) / orders : 0.0, after / 1e6);
    return 0;
}

// Child mode: the floor of an open in a fresh process, reading the file and decoding it;
// stored, the decoded orders are kept as the table keeps them.
int FloorChild(const std::string& path, bool store) {
    const auto start = bench::Clock::now();
    const std::vector<char> bytes = bench::ReadFileBytes(path);
    const std::int64_t fold = store ? bench::DecodeAndStore(bytes) : bench::WalkRecords(bytes);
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
    // zmr closes the replaced file at once, not on the benchmark's giving-back thread.
    platform::WaitForReleasedMemory();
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

// Child mode: the floor of a resave, reading and decoding the file, then writing its bytes to
// the target and syncing them.
int ResaveFloorChild(const std::string& path, const std::string& target) {
    const auto start = bench::Clock::now();
    const std::vector<char> bytes = bench::ReadFileBytes(path);
    if (bench::WalkRecords(bytes) < 0) {
        return 1;
    }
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

// What a child's figure is.
enum class Timed {
    Itself,        // the first number it prints
    Whole,         // fork to exit, its output discarded
    UntilStamped,  // from its start to the moment it prints (a window probe)
};

// Runs of each child, taken in turns so that a disturbance hits all alike; second gets the
// children's second numbers.
std::vector<Range> ChildRuns(const std::vector<std::vector<std::string>>& children, int runs,
                             const std::vector<std::string>& env = {}, Timed timed = Timed::Itself,
                             std::vector<Range>* second = nullptr) {
    std::vector<std::vector<double>> times(children.size());
    std::vector<std::vector<double>> seconds(children.size());
    for (int r = 0; r < runs; ++r) {
        for (std::size_t c = 0; c < children.size(); ++c) {
            const std::vector<std::string> args(children[c].begin() + 1, children[c].end());
            const bench::ChildResult result =
                bench::RunChild(children[c][0], args, env, timed == Timed::Whole);
            if (result.exitCode != 0) {
                return {};
            }
            double first = -1, next = -1;
            std::sscanf(result.output.c_str(), "%lf %lf", &first, &next);
            times[c].push_back(timed == Timed::Whole          ? result.seconds
                               : timed == Timed::UntilStamped ? first - result.startedAt
                                                              : first);
            seconds[c].push_back(next);
        }
    }
    std::vector<Range> ranges;
    for (std::size_t c = 0; c < children.size(); ++c) {
        ranges.push_back(bench::RangeOf(times[c]));
        if (second != nullptr) {
            second->push_back(bench::RangeOf(seconds[c]));
        }
    }
    return ranges;
}

// The environment of a window started by the benchmark: a scratch home for its settings, and
// on an X server the probe waits for the screen to show the window.
std::vector<std::string> WindowEnvironment(const std::string& home) {
    std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config"};
    if (std::getenv("DISPLAY") != nullptr) {
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("ZELMORA_PROBE_ON_SCREEN=1");
    } else {
        env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    return env;
}

std::string ProbePath(const char* name) {
    const std::string self = bench::SelfPath();
    return self.substr(0, self.rfind('/') + 1) + name;
}

// Writes one generated document, for looking at it in the program; spread, its IDs lie evenly
// over the whole range an ID may take.
int WriteDocument(const std::string& path, std::int32_t orders, bool spread) {
    platform::RecordingServices quiet;
    platform::ScopedServices scoped(quiet);
    CZelmoraDoc doc;
    bench::GenerateOrders(orders, kSeed, doc.m_orderTable, spread ? SpreadStride(orders) : 1);
    return doc.OnSaveDocument(path) ? 0 : 1;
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
    f.read = bench::Runs(reps, [&] { bytes = bench::ReadFileBytes(zmr); });
    f.fileBytes = static_cast<std::int64_t>(bytes.size());
    std::int64_t fold = 0;
    f.walk = bench::Runs(reps, [&] { fold = bench::WalkRecords(bytes); });
    if (fold < 0) {
        return Fail("the walk found the file short");
    }

    // Open into a fresh document, as at start-up with a file; destroying it is not timed.
    std::unique_ptr<CZelmoraDoc> doc;
    bool opened = true;
    f.open = bench::Runs(
        reps, [&] { doc = std::make_unique<CZelmoraDoc>(); },
        [&] { opened = opened && doc->OnOpenDocument(zmr); },
        [&] {
            opened = opened && bench::TableChecksum(doc->m_orderTable) == checksum;
            doc.reset();
            platform::WaitForReleasedMemory();
        });
    if (!opened || !recorder.messages.empty()) {
        return Fail("open did not give back the orders written");
    }

    std::vector<OrderData> rows;
    f.sqlite = bench::Runs(
        reps, [&] { rows = {}; }, [&] { rows = bench::ReadSqlite(db, orders); }, [] {});
    if (rows.size() != static_cast<std::size_t>(orders)) {
        return Fail("the database did not give back every order");
    }

    bool savedOk = true;
    f.save = bench::Runs(reps, [&] { savedOk = savedOk && source->OnSaveDocument(saved); });
    // The replaced files are closed on the giving-back thread: done before the floor's turn.
    platform::WaitForReleasedMemory();
    f.write = bench::Runs(reps, [&] { savedOk = savedOk && bench::WriteInOneGo(plain, bytes); });
    if (!savedOk || bench::ReadFileBytes(saved) != bytes) {
        return Fail("save did not write the same bytes");
    }
    // The same on a file system without sync cost, where the encoding is all that is left; in
    // turns, so that a disturbance hits both alike.
    if (::access("/dev/shm", W_OK) == 0) {
        const std::string shm = "/dev/shm/zelmora-bench-" + std::to_string(::getpid());
        std::vector<double> saves, writes;
        for (int i = 0; i < reps; ++i) {
            auto start = bench::Clock::now();
            savedOk = savedOk && source->OnSaveDocument(shm);
            saves.push_back(bench::SecondsSince(start));
            platform::WaitForReleasedMemory();
            start = bench::Clock::now();
            savedOk = savedOk && bench::WriteInOneGo(shm, bytes);
            writes.push_back(bench::SecondsSince(start));
        }
        f.saveShm = bench::RangeOf(saves);
        f.writeShm = bench::RangeOf(writes);
        std::remove(shm.c_str());
        if (!savedOk) {
            return Fail("could not save to /dev/shm");
        }
    }

    const std::string self = bench::SelfPath();
    const int freshRuns = options.smoke ? 1 : 5;
    std::vector<Range> drops;
    const std::vector<Range> fresh = ChildRuns({{self, "--store-floor-child", zmr},
                                                {self, "--open-child", zmr},
                                                {self, "--resave-child", zmr, saved},
                                                {self, "--resave-floor-child", zmr, plain},
                                                {self, "--copy-sync-child", zmr, plain},
                                                {self, "--floor-child", zmr}},
                                               freshRuns, {}, Timed::Itself, &drops);
    if (fresh.size() != 6) {
        return Fail("a fresh-process run failed");
    }
    f.freshFloor = fresh[0];
    f.freshOpen = fresh[1];
    f.freshClose = drops[1];
    f.freshResave = fresh[2];
    f.resaveFloor = fresh[3];
    f.freshCopy = fresh[4];
    f.freshDecode = fresh[5];
    if (!bench::MeasureSpreadsheets(zmr, dir.toStdString(), freshRuns,
                                    static_cast<std::size_t>(orders) <= zmr::kMaxXlsxOrders,
                                    f.sheet)) {
        return Fail("an export or import of zmr failed");
    }

    // zmr show against its own JSON, where the tool is built beside the benchmark.
    const std::string tool = ProbePath("zmr");
    if (::access(tool.c_str(), X_OK) == 0) {
        const std::vector<Range> shows = ChildRuns(
            {{tool, "show", zmr}, {tool, "show", "--json", zmr}}, freshRuns, {}, Timed::Whole);
        if (shows.size() == 2) {
            f.show = shows[0];
            f.showJson = shows[1];
        }
    }

    // Reset and purge work on an opened document; opening it again is not timed.
    auto OpenDoc = [&] {
        doc = std::make_unique<CZelmoraDoc>();
        doc->OnOpenDocument(zmr);
    };
    // Out of the clock, and the memory back before the next run.
    auto DropDoc = [&] {
        doc.reset();
        platform::WaitForReleasedMemory();
    };
    f.reset = bench::Runs(
        reps, OpenDoc, [&] { doc->OnNewDocument(); }, DropDoc);
    f.purge = bench::Runs(
        reps, OpenDoc, [&] { doc->m_orderTable.PurgeDone(); }, DropDoc);

    std::int32_t lowest = 0;
    const int scans = options.smoke ? 1 : 5;
    f.lowestFree = bench::Runs(reps, [&] {
        for (int i = 0; i < scans; ++i) {
            lowest += source->m_orderTable.LowestFreeId();
        }
    });
    f.lowestFree = {f.lowestFree.median / scans, f.lowestFree.low / scans,
                    f.lowestFree.high / scans};
    if (lowest != orders * scans * reps) {
        return Fail("the lowest free ID of a full table is not its size");
    }

    // Adding one order to a full table just opened, as the new-order command does.
    f.addOne = bench::Runs(
        reps, OpenDoc,
        [&] {
            const std::int32_t id = doc->m_orderTable.LowestFreeId();
            doc->m_orderTable.AddInternal(id, "Neuer Auftrag", "Technik", 5, 1);
        },
        DropDoc);

    const bench::ChildResult rss = bench::RunChild(bench::SelfPath(), {"--rss-child", zmr});
    if (rss.exitCode != 0 ||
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
        if (listed.exitCode != 0 ||
            std::sscanf(listed.output.c_str(), "%lf %lf", &opened, &f.rssListedPerOrder) != 2) {
            f.rssListedPerOrder = -1;
        }
        // The window started with the file to its first rows on the screen, beside an empty
        // Qt window's start (the floor is that and the fresh read + decode + store).
        const std::string home = dir.toStdString();
        const std::vector<Range> window =
            ChildRuns({{ProbePath("zelmora_startup_app"), zmr}, {ProbePath("zelmora_startup_qt")}},
                      freshRuns, WindowEnvironment(home), Timed::UntilStamped);
        if (window.size() == 2) {
            f.windowWithFile = window[0];
            f.windowQt = window[1];
        }
        std::vector<std::string> closeEnv = WindowEnvironment(home);
        closeEnv.push_back("ZELMORA_PROBE_CLOSE=1");
        const std::vector<Range> closing =
            ChildRuns({{ProbePath("zelmora_startup_app"), zmr}}, freshRuns, closeEnv);
        if (closing.size() == 1) {
            f.windowClose = closing[0];
        }
    }
    return true;
}

// A document of `orders` orders spread evenly over the whole ID range: what it takes to open,
// to show and to list.
bool RunSpread(std::int32_t orders, const QString& dir, Spread& s) {
    s.orders = orders;
    const std::string zmr = dir.toStdString() + "/spread-" + std::to_string(orders) + ".zmr";
    if (WriteDocument(zmr, orders, true) != 0) {
        return Fail("could not write the spread document");
    }
    double perOrder = -1, afterNew = -1;
    const bench::ChildResult rss = bench::RunChild(bench::SelfPath(), {"--rss-child", zmr});
    if (rss.exitCode == 0) {
        std::sscanf(rss.output.c_str(), "%lf %lf %lf", &perOrder, &afterNew, &s.openMb);
    }
    const std::string tool = ProbePath("zmr");
    if (::access(tool.c_str(), X_OK) == 0) {
        const bench::ChildResult shown = bench::RunChild(tool, {"show", zmr}, {}, true, true);
        if (shown.exitCode == 0) {
            s.showMb = static_cast<double>(shown.peakKb) * 1024 / 1e6;
        }
    }
    if (bench::ViewAvailable()) {
        const std::vector<std::string> env = WindowEnvironment(dir.toStdString());
        const bench::ChildResult window =
            bench::RunChild(ProbePath("zelmora_startup_app"), {zmr}, env, true, true);
        const bench::ChildResult empty =
            bench::RunChild(ProbePath("zelmora_startup_app"), {}, env, true, true);
        if (window.exitCode == 0 && empty.exitCode == 0) {
            s.windowMb = static_cast<double>(window.peakKb) * 1024 / 1e6;
            s.emptyWindowMb = static_cast<double>(empty.peakKb) * 1024 / 1e6;
        }
    }
    return true;
}

// The probes run in turns, so that a disturbance of the machine hits all alike.
Startup MeasureStartup(const QString& dir, int runs, const std::string& platform) {
    Startup result;
    const std::string app = ProbePath("zelmora_startup_app");
    const std::string qt = ProbePath("zelmora_startup_qt");
    // The program keeps its recent files in the settings: those of a scratch home.
    const std::string home = dir.toStdString();
    std::vector<std::string> env = {"QT_QPA_PLATFORM=" + platform, "HOME=" + home,
                                    "XDG_CONFIG_HOME=" + home + "/config"};
    if (platform == "xcb") {
        env.push_back("ZELMORA_PROBE_ON_SCREEN=1");
    }
    const std::vector<Range> ranges =
        ChildRuns({{app}, {qt}, {qt, "--widgets"}}, runs, env, Timed::UntilStamped);
    if (ranges.size() == 3) {
        result.app = ranges[0];
        result.qt = ranges[1];
        result.qtWidgets = ranges[2];
    }
    return result;
}

void Print(const Figures& f) {
    const std::int32_t n = f.orders;
    std::printf("\n%d orders, file %.1f MB (%.1f bytes/order); median (fastest-slowest)\n", n,
                f.fileBytes / 1e6, static_cast<double>(f.fileBytes) / n);
    Line("read file (floor)", f.read, n, "");
    Line("walk records (floor)", f.walk, n, Ratio("read", f.walk, f.read));
    Line("open document", f.open, n,
         Ratio("walk", f.open, f.walk) + "  " + Ratio("sqlite", f.open, f.sqlite));
    Line("fresh: read+decode+store", f.freshFloor, n, "(floor, fresh process)");
    Line("fresh: open", f.freshOpen, n, Ratio("read+decode+store", f.freshOpen, f.freshFloor));
    Line("fresh: drop document", f.freshClose, n, Ratio("open", f.freshClose, f.freshOpen));
    Line("fresh: read+decode", f.freshDecode, n, "(floor, fresh process, nothing stored)");
    Line("fresh: copy+fdatasync", f.freshCopy, n, "(fresh process)");
    Line("fresh: read+decode+copy", f.resaveFloor, n, "(floor: read, decode, copy, fdatasync)");
    Line("fresh: open+save", f.freshResave, n,
         Ratio("(read+decode)+(copy)", f.freshResave, Sum(f.freshDecode, f.freshCopy)) + "  " +
             Ratio("read+decode+copy in one", f.freshResave, f.resaveFloor) + "  " +
             Ratio("copy", f.freshResave, f.freshCopy));
    Line("sqlite read (peer)", f.sqlite, n, Ratio("walk", f.sqlite, f.walk));
    Line("write in one go (floor)", f.write, n, "");
    Line("save document", f.save, n, Ratio("write", f.save, f.write));
    Line("write, /dev/shm", f.writeShm, n, "");
    Line("save, /dev/shm", f.saveShm, n, Ratio("write", f.saveShm, f.writeShm));
    Line("zmr show --json", f.showJson, n, "(whole process, to /dev/null)");
    Line("zmr show", f.show, n, Ratio("json", f.show, f.showJson));
    const bench::SpreadsheetFigures& x = f.sheet;
    Line("zmr export, CSV", Median(x.csvExport), n, "(from the opened table)");
    if (x.xlsxExport < 0) {
        std::printf("  %-24s %s\n", "zmr export, .xlsx",
                    "(not taken: a sheet holds at most 1 048 575 orders)");
    }
    Line("zmr export, .xlsx", Median(x.xlsxExport), n,
         Ratio("CSV", Median(x.xlsxExport), Median(x.csvExport)));
    Line("zmr import, CSV", Median(x.csvImport), n, "(from the bytes in memory)");
    Line("zmr import, .xlsx", Median(x.xlsxImport), n,
         Ratio("CSV", Median(x.xlsxImport), Median(x.csvImport)));
    if (x.xlsxExport >= 0) {
        std::printf("  %-24s %10.1f MB CSV, %.1f MB .xlsx\n", "exported files", x.csvBytes / 1e6,
                    x.xlsxBytes / 1e6);
        std::printf("  %-24s %10.1f B/order CSV, %.1f B/order .xlsx\n", "peak memory, export",
                    x.csvExportPeak, x.xlsxExportPeak);
        std::printf("  %-24s %10.1f B/order CSV, %.1f B/order .xlsx\n", "peak memory, import",
                    x.csvImportPeak, x.xlsxImportPeak);
    } else {
        std::printf("  %-24s %10.1f MB CSV\n", "exported file", x.csvBytes / 1e6);
        std::printf("  %-24s %10.1f B/order CSV\n", "peak memory, export", x.csvExportPeak);
        std::printf("  %-24s %10.1f B/order CSV\n", "peak memory, import", x.csvImportPeak);
    }
    Line("table reset (New)", f.reset, n, Ratio("open", f.reset, f.open));
    Line("purge done", f.purge, n, Ratio("open", f.purge, f.open));
    Line("lowest free id, full", f.lowestFree, n, Ratio("walk", f.lowestFree, f.walk));
    Single("add one order", f.addOne, "(to the table alone)");
    Line("first fill of the list", f.view.firstFill, n, Ratio("open", f.view.firstFill, f.open));
    Line("fill list (refill)", f.view.fill, n, Ratio("open", f.view.fill, f.open));
    Line("refill after New", f.view.refillAfterNew, n,
         Ratio("open", f.view.refillAfterNew, f.open));
    Single("scroll top to bottom", f.view.scrollPaint, "(paint at the top, then at the bottom)");
    Single("last row", f.view.lastRowLookup, "(select it, paint, find and read its order)");
    Single("add one order, listed", f.view.firstAddRow, "(the first after the fill)");
    Single("add one more, listed", f.view.addRow, "(to the table and at the top, painted)");
    Line("delete completed", f.view.deleteDone, n,
         Ratio("open", f.view.deleteDone, f.open) + "  (purge, refill, paint)");
    Single("question, access key", f.view.accessKey, "(from the key N to the answer)");
    const char* where = std::getenv("DISPLAY") != nullptr ? "X server, on the screen" : "offscreen";
    if (f.windowWithFile.Known()) {
        const Range floor = Sum(f.freshFloor, f.windowQt);
        Single("empty Qt window", f.windowQt,
               (std::string("(whole process, ") + where + ")").c_str());
        Line("window with file", f.windowWithFile, n,
             Ratio("read+decode+store + Qt window", f.windowWithFile, floor) +
                 "  (whole process, to the first rows, " + where + ")");
    }
    Single("close window with file", f.windowClose, "(from the close to the end of the program)");
    if (f.rssPerOrder >= 0) {
        std::printf("  %-24s %10.1f B/order\n", "resident, open", f.rssPerOrder);
    }
    if (f.rssAfterNewPerOrder >= 0) {
        std::printf("  %-24s %10.1f B/order   (what New leaves of the opened document)\n",
                    "resident, after New", f.rssAfterNewPerOrder);
    }
    if (f.rssListedPerOrder >= 0) {
        std::printf("  %-24s %10.1f B/order\n", "resident, open+listed", f.rssListedPerOrder);
    }
}

void PrintSpread(const Spread& s) {
    std::printf("\n%d orders spread over the whole ID range:\n", s.orders);
    if (s.openMb >= 0) {
        std::printf("  %-24s %10.1f MB   (resident after the open, whole process)\n", "open",
                    s.openMb);
    }
    if (s.showMb >= 0) {
        std::printf("  %-24s %10.1f MB   (peak resident)\n", "zmr show", s.showMb);
    }
    if (s.windowMb >= 0) {
        std::printf("  %-24s %10.1f MB   (peak resident, to the first rows; empty: %.1f MB)\n",
                    "window with file", s.windowMb, s.emptyWindowMb);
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
    using Get = Range (*)(const Figures&);
    const std::pair<const char*, Get> perOrder[] = {
        {"open", [](const Figures& f) { return f.open; }},
        {"fresh-open", [](const Figures& f) { return f.freshOpen; }},
        {"resave", [](const Figures& f) { return f.freshResave; }},
        {"save", [](const Figures& f) { return f.save; }},
        {"show", [](const Figures& f) { return f.show; }},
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
        {"access-key", [](const Figures& f) { return f.view.accessKey; }},
    };
    for (std::size_t i = base + 1; i < all.size(); ++i) {
        const Figures& to = all[i];
        std::printf("\nper-order time at %d against %d orders (1.0 = linear):\n ", to.orders,
                    from.orders);
        for (const auto& [name, get] : perOrder) {
            if (get(from).median > 0 && get(to).Known()) {
                std::printf(" %s=%.2f", name,
                            (get(to).median / to.orders) / (get(from).median / from.orders));
            }
        }
        std::printf("\nsingle-order time at %d against %d orders (1.0 = independent):\n ",
                    to.orders, from.orders);
        for (const auto& [name, get] : single) {
            if (get(from).median > 0 && get(to).Known()) {
                std::printf(" %s=%.2f", name, get(to).median / get(from).median);
            }
        }
        std::printf("\n");
    }
}

void PrintStartup(const Startup& s, const char* platform) {
    if (!s.app.Known()) {
        return;
    }
    std::printf("\nstart-up to the first paint, empty document, whole process, %s:\n", platform);
    std::printf("  %-24s %-30s\n", "minimal Qt window", Ms(s.qt).c_str());
    std::printf("  %-24s %-30s %s\n", "Qt, the same widgets", Ms(s.qtWidgets).c_str(),
                Ratio("Qt", s.qtWidgets, s.qt).c_str());
    std::printf("  %-24s %-30s %s   %s\n", "Zelmora, empty", Ms(s.app).c_str(),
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

void PrintRatios(const Figures& f, const Spread& spread, const Startup& s, const Startup& x) {
    std::string line = "RATIOS";
    line += Figure("open/walk", Over(f.open, f.walk), " %s=%.2f");
    line += Figure("fresh-open/floor", Over(f.freshOpen, f.freshFloor), " %s=%.2f");
    line +=
        Figure("window/floor", Over(f.windowWithFile, Sum(f.freshFloor, f.windowQt)), " %s=%.2f");
    line +=
        Figure("resave/floors", Over(f.freshResave, Sum(f.freshDecode, f.freshCopy)), " %s=%.2f");
    line += Figure("resave/one-floor", Over(f.freshResave, f.resaveFloor), " %s=%.2f");
    line += Figure("show/json", Over(f.show, f.showJson), " %s=%.2f");
    line += Figure("open/sqlite", Over(f.open, f.sqlite), " %s=%.2f");
    line += Figure("save/write", Over(f.save, f.write), " %s=%.2f");
    line += Figure("shm-save/write", Over(f.saveShm, f.writeShm), " %s=%.2f");
    line += Figure("fill/open", Over(f.view.fill, f.open), " %s=%.2f");
    line += Figure("first-fill/open", Over(f.view.firstFill, f.open), " %s=%.2f");
    line += Figure("first-add", f.view.firstAddRow.median * 1e3, " %s=%.2fms");
    line += Figure("add-one", f.view.addRow.median * 1e3, " %s=%.2fms");
    line += Figure("access-key", f.view.accessKey.median * 1e3, " %s=%.2fms");
    line += Figure("new", f.reset.median * 1e3, " %s=%.1fms");
    line += Figure("delete-done", f.view.deleteDone.median * 1e3, " %s=%.1fms");
    line += Figure("drop", f.freshClose.median * 1e3, " %s=%.1fms");
    line += Figure("close", f.windowClose.median * 1e3, " %s=%.1fms");
    line += Figure("xlsx-export/csv", Over(Median(f.sheet.xlsxExport), Median(f.sheet.csvExport)),
                   " %s=%.2f");
    line += Figure("xlsx-import/csv", Over(Median(f.sheet.xlsxImport), Median(f.sheet.csvImport)),
                   " %s=%.2f");
    line += Figure("rss-after-new/order", f.rssAfterNewPerOrder, " %s=%.1fB");
    line += Figure("rss/order", f.rssPerOrder, " %s=%.0fB");
    line += Figure("rss+list/order", f.rssListedPerOrder, " %s=%.0fB");
    line += Figure("spread-open", spread.openMb, " %s=%.1fMB");
    line += Figure("spread-window", spread.windowMb, " %s=%.1fMB");
    line += Figure("startup", Over(s.app, s.qt), " %s=%.2f");
    line += Figure("startup-x", Over(x.app, x.qt), " %s=%.2f");
    line += Figure("startup/widgets", Over(s.app, s.qtWidgets), " %s=%.2f");
    line += Figure("startup-x/widgets", Over(x.app, x.qtWidgets), " %s=%.2f");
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

int main(int argc, char** argv) {
    bench::QuietSizeHintWarnings();
    // As the window does: the bench starts its children with posix_spawn, never a bare fork.
    platform::GiveBackLargeBlocksLater();
    if (argc == 3 && std::strcmp(argv[1], "--rss-child") == 0) {
        return RssChild(argv[2]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--spreadsheet-child") == 0) {
        return bench::SpreadsheetChild(argc, argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "--floor-child") == 0) {
        return FloorChild(argv[2], false);
    }
    if (argc == 3 && std::strcmp(argv[1], "--store-floor-child") == 0) {
        return FloorChild(argv[2], true);
    }
    if (argc == 3 && std::strcmp(argv[1], "--open-child") == 0) {
        return OpenChild(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--resave-child") == 0) {
        return ResaveChild(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--resave-floor-child") == 0) {
        return ResaveFloorChild(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--copy-sync-child") == 0) {
        return CopySyncChild(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--view-rss-child") == 0) {
        const bench::WindowSystem windowSystem;
        return bench::ViewRssChild(argv[2]);
    }
    if (argc == 4 &&
        (std::strcmp(argv[1], "--write") == 0 || std::strcmp(argv[1], "--write-spread") == 0)) {
        const auto orders = static_cast<std::int32_t>(std::atol(argv[3]));
        return orders > 0 ? WriteDocument(argv[2], orders, argv[1][7] == '-') : 2;
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: zelmora_bench [--smoke | --sizes N,N,...]\n"
                     "       zelmora_bench --write FILE.zmr ORDERS\n"
                     "       zelmora_bench --write-spread FILE.zmr ORDERS\n");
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
    // A few orders with their IDs spread over the whole range, one in every page of slots.
    Spread spread;
    if (!RunSpread(256, dir.path(), spread)) {
        return 1;
    }
    PrintSpread(spread);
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
    PrintRatios(all.back(), spread, startup, onX);
    return 0;
}
