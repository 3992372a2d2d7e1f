// `zmr resave` killed at random moments while it writes a large document over an existing
// one: afterwards the target is always the complete old or the complete new file.
#include "tests/faults/fault_support.h"

#include "platform/core/services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace faults;

namespace {

// Whether zmr runs as on a file system without unnamed files (FUSE, for one), by way of the
// test's preloaded recorder.
bool withoutUnnamedFiles = false;

pid_t StartResave(const QString& in, const QString& out) {
    const QByteArray inPath = in.toLocal8Bit();
    const QByteArray outPath = out.toLocal8Bit();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (withoutUnnamedFiles) {
            ::setenv("LD_PRELOAD", RECORDER_PATH, 1);
            ::setenv("ZELMORA_NO_UNNAMED_FILES", "1", 1);
        }
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::execl(ZMR_PATH, "zmr", "resave", inPath.constData(), outPath.constData(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// True when the stopped process holds a file in folder open for writing other than the inputs:
// the temporary file of the save (Qt may create it unnamed, so it leaves no name behind).
bool WritesInto(pid_t pid, const QString& folder) {
    const QDir fds(QString("/proc/%1/fd").arg(pid));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = QFile::symLinkTarget(fds.filePath(fd));
        const QString info = QString("/proc/%1/fdinfo/").arg(pid) + fd;
        QFile flags(info);
        if (!link.startsWith(folder + "/") || !flags.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : flags.readAll().split('\n')) {
            if (line.startsWith("flags:") &&
                (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) != O_RDONLY) {
                return true;
            }
        }
    }
    return false;
}

// What opening path shows the user: its one message (empty when it opened without one).
std::string OpenMessage(const QString& path) {
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    doc.OnOpenDocument(path.toStdString());
    return services.messages.empty() ? std::string() : services.messages.back().text;
}

int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

// Two documents of different length whose records differ from the first byte on, so a mixture
// of both or a cut-off file cannot pass for either: a.zmr (old) and b.zmr (new).
void WriteInputs(const QTemporaryDir& dir, QByteArray (&bytes)[2], QString (&inputs)[2]) {
    for (int k = 0; k < 2; ++k) {
        CZelmoraDoc doc;
        AddOrders(doc, k == 0 ? 80000 : 100000, 0, k == 0 ? "alt" : "neu");
        bytes[k] = SavedBytes(doc);
        inputs[k] = dir.filePath(k == 0 ? "a.zmr" : "b.zmr");
        ASSERT_TRUE(WriteFileBytes(inputs[k], bytes[k]));
    }
}

}  // namespace

class KilledRename : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { withoutUnnamedFiles = GetParam(); }
    void TearDown() override { withoutUnnamedFiles = false; }
};

TEST_P(KilledRename, TargetIsAlwaysTheWholeOldOrTheWholeNewFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes[2];
    QString inputs[2];
    ASSERT_NO_FATAL_FAILURE(WriteInputs(dir, bytes, inputs));
    const QString target = dir.filePath("target.zmr");
    ASSERT_TRUE(WriteFileBytes(target, bytes[0]));

    // Undisturbed runs give the time a whole resave takes here; the fastest of three, since a
    // first run with cold caches would stretch the delays past the end of most later runs.
    auto whole = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const int status = Wait(StartResave(inputs[1], target));
        whole = std::min(whole, std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_EQ(ReadFileBytes(target), bytes[1]);
    int current = 1;

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto wholeUs = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    std::uniform_int_distribution<long> delayUs(0, wholeUs);

    constexpr int kRounds = 60;
    int killedMidWrite = 0;
    int completed = 0;
    int temporariesLeft = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int next = 1 - current;
        const pid_t pid = StartResave(inputs[next], target);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        // Stopped first, so what it had open at that moment can be looked at.
        ::kill(pid, SIGSTOP);
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT);
        if (info.si_code == CLD_STOPPED && WritesInto(pid, dir.path())) {
            ++killedMidWrite;
        }
        ::kill(pid, SIGKILL);
        const int end = Wait(pid);

        const QByteArray now = ReadFileBytes(target);
        ASSERT_TRUE(now == bytes[0] || now == bytes[1])
            << "round " << round << ": target holds " << now.size() << " bytes";
        if (now == bytes[next]) {
            current = next;
        }
        if (WIFEXITED(end)) {
            ++completed;
        }
        // Nothing else is left behind, except the temporary file of a save killed while it
        // wrote ("target.zmr~zelmora-neu-XXXXXX"); the next save removes it, so a save that
        // ran to its end leaves none.
        std::vector<std::string> entries = FolderEntries(dir.path());
        const auto temporary = [](const std::string& name) {
            return name.rfind("target.zmr~zelmora-neu-", 0) == 0 && name.size() == 29;
        };
        const auto left = std::count_if(entries.begin(), entries.end(), temporary);
        if (left > 0) {
            ++temporariesLeft;
            EXPECT_FALSE(WIFEXITED(end)) << "a finished save left its temporary file";
            EXPECT_LE(left, 2);
        }
        entries.erase(std::remove_if(entries.begin(), entries.end(), temporary), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"a.zmr", "b.zmr", "target.zmr"}));
    }
    // One save that runs through removes what the killed ones left.
    ASSERT_EQ(WEXITSTATUS(Wait(StartResave(inputs[current], target))), 0);
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{"a.zmr", "b.zmr", "target.zmr"}));
    std::printf(
        "%d kills: %d while the new file was being written, %d after it finished, %d left a "
        "temporary file\n",
        kRounds, killedMidWrite, completed, temporariesLeft);
    // The delays must have reached into the write, or the test proved nothing.
    EXPECT_GT(killedMidWrite, 0);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, KilledRename, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithoutUnnamedFiles")
                                               : std::string("WithUnnamedFiles");
                         });

// The same over a file with a second name, which is written in place: whenever the kill leaves
// the target neither the whole old nor the whole new file, it refuses to open, naming the
// backup copy beside it, which holds the whole old one.
TEST(KilledSave, InPlaceWriteAlwaysLeavesTheWholeOldFileSomewhere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes[2];
    QString inputs[2];
    ASSERT_NO_FATAL_FAILURE(WriteInputs(dir, bytes, inputs));
    const QString target = dir.filePath("target.zmr");
    ASSERT_TRUE(WriteFileBytes(target, bytes[0]));
    ASSERT_EQ(::link(target.toLocal8Bit().constData(),
                     dir.filePath("zweitname.zmr").toLocal8Bit().constData()),
              0);
    const std::vector<std::string> names = {"a.zmr", "b.zmr", "target.zmr", "zweitname.zmr"};

    auto whole = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const int status = Wait(StartResave(inputs[run % 2], target));
        whole = std::min(whole, std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_EQ(ReadFileBytes(target), bytes[0]);
    ASSERT_EQ(FolderEntries(dir.path()), names);
    int current = 0;

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto wholeUs = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    // The in-place part (backup, write, sync) comes at the end of a resave, after reading and
    // encoding: most kills are aimed there.
    std::uniform_int_distribution<long> delayUs(wholeUs / 2, wholeUs);

    constexpr int kRounds = 60;
    int cutOff = 0;
    int backupsLeft = 0;
    int temporariesLeft = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int next = 1 - current;
        const pid_t pid = StartResave(inputs[next], target);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        Wait(pid);

        // A copy killed while it was written stays under a temporary name, which the next
        // save removes; only a whole copy is named as a backup.
        std::vector<std::string> backups;
        for (const std::string& name : FolderEntries(dir.path())) {
            if (name.rfind("target.zmr~zelmora-neu-", 0) == 0) {
                ++temporariesLeft;
            } else if (std::find(names.begin(), names.end(), name) == names.end()) {
                backups.push_back(name);
            }
        }
        ASSERT_LE(backups.size(), 1u);
        const QByteArray now = ReadFileBytes(target);
        ASSERT_EQ(ReadFileBytes(dir.filePath("zweitname.zmr")), now);
        if (!backups.empty()) {
            ++backupsLeft;
            EXPECT_EQ(backups[0].rfind("target.zmr~zelmora-sicherung-", 0), 0u) << backups[0];
            const QString backup = dir.filePath(QString::fromStdString(backups[0]));
            ASSERT_EQ(ReadFileBytes(backup), bytes[current]);
            // A target that is neither whole file refuses to open and names the backup.
            const std::string opened = OpenMessage(target);
            if (now != bytes[0] && now != bytes[1]) {
                ++cutOff;
                EXPECT_NE(opened.find("unterbrochen"), std::string::npos) << opened;
                EXPECT_NE(opened.find(backups[0]), std::string::npos) << opened;
                // What a user would do: put the old content back, then drop the copy.
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_EQ(file.write(bytes[current]), bytes[current].size());
                ASSERT_TRUE(file.resize(bytes[current].size()));
            } else {
                EXPECT_NE(opened.find(backups[0]), std::string::npos) << opened;
            }
            ASSERT_TRUE(QFile::remove(backup));
        } else {
            ASSERT_TRUE(now == bytes[0] || now == bytes[1])
                << "no backup, and the target holds " << now.size() << " bytes";
        }
        const QByteArray after = ReadFileBytes(target);
        if (after == bytes[next]) {
            current = next;
        }
    }
    std::printf(
        "%d kills: %d left a backup, %d of them beside a target that refused to open; %d "
        "temporary files seen\n",
        kRounds, backupsLeft, cutOff, temporariesLeft);
    // One save that runs through removes the temporary files the killed ones left.
    ASSERT_EQ(WEXITSTATUS(Wait(StartResave(inputs[current], target))), 0);
    EXPECT_EQ(FolderEntries(dir.path()), names);
}

// Two resaves of different documents into the same file at the same moment, by rename and
// in place: the file is always one whole document, and a save that did not get to write says
// so with status 1 instead of reporting success.
TEST(KilledSave, TwoSavesAtOnceNeverTearTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray bytes[2];
    QString inputs[2];
    ASSERT_NO_FATAL_FAILURE(WriteInputs(dir, bytes, inputs));
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "by rename");
        const QString target = dir.filePath(secondName ? "zweifach.zmr" : "einfach.zmr");
        ASSERT_TRUE(WriteFileBytes(target, bytes[0]));
        if (secondName) {
            ASSERT_EQ(::link(target.toLocal8Bit().constData(),
                             dir.filePath("zweitname.zmr").toLocal8Bit().constData()),
                      0);
        }
        constexpr int kRounds = 20;
        int oneFailed = 0;
        for (int round = 0; round < kRounds; ++round) {
            const pid_t first = StartResave(inputs[0], target);
            const pid_t second = StartResave(inputs[1], target);
            const int a = Wait(first);
            const int b = Wait(second);
            ASSERT_TRUE(WIFEXITED(a) && WIFEXITED(b));
            const QByteArray now = ReadFileBytes(target);
            ASSERT_TRUE(now == bytes[0] || now == bytes[1]) << "round " << round;
            if (WEXITSTATUS(a) != 0 || WEXITSTATUS(b) != 0) {
                ++oneFailed;
                // The one that reported success wrote what the file holds.
                EXPECT_TRUE(WEXITSTATUS(a) == 0 ? now == bytes[0] : now == bytes[1]);
            }
        }
        std::printf("%d rounds: in %d of them one save gave way to the other\n", kRounds,
                    oneFailed);
    }
}
