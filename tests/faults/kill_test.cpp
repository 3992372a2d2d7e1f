// `zmr resave` killed at random moments while it writes a large document over an existing
// one: afterwards the target is always the complete old or the complete new file.
#include "tests/faults/fault_support.h"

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

pid_t StartResave(const QString& in, const QString& out) {
    const QByteArray inPath = in.toLocal8Bit();
    const QByteArray outPath = out.toLocal8Bit();
    const pid_t pid = ::fork();
    if (pid == 0) {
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

TEST(KilledSave, TargetIsAlwaysTheWholeOldOrTheWholeNewFile) {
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
    int linkedNotRenamed = 0;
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
        // Nothing is left behind either (named temporary files would pile up here), except in
        // one moment: the finished, unnamed temporary file is linked under a name of its own
        // ("target.zmr.XXXXXX") just before that name is renamed over the target. A kill right
        // there leaves the whole new file under that name, never a part of it.
        std::vector<std::string> entries = FolderEntries(dir.path());
        const auto leftover =
            std::find_if(entries.begin(), entries.end(), [](const std::string& name) {
                return name.size() == 17 && name.rfind("target.zmr.", 0) == 0;
            });
        if (leftover != entries.end()) {
            ++linkedNotRenamed;
            const QString path = dir.filePath(QString::fromStdString(*leftover));
            EXPECT_EQ(ReadFileBytes(path), bytes[next]) << *leftover;
            QFile::remove(path);
            entries.erase(leftover);
        }
        EXPECT_EQ(entries, (std::vector<std::string>{"a.zmr", "b.zmr", "target.zmr"}));
    }
    std::printf(
        "%d kills: %d while the new file was being written, %d after it finished, %d between "
        "linking and renaming it\n",
        kRounds, killedMidWrite, completed, linkedNotRenamed);
    // The delays must have reached into the write, or the test proved nothing.
    EXPECT_GT(killedMidWrite, 0);
}

// The same over a file with a second name, which is written in place: whenever the kill leaves
// the target neither the whole old nor the whole new file, the backup copy beside it holds the
// whole old one.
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
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int next = 1 - current;
        const pid_t pid = StartResave(inputs[next], target);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        Wait(pid);

        std::vector<std::string> backups;
        for (const std::string& name : FolderEntries(dir.path())) {
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                backups.push_back(name);
            }
        }
        ASSERT_LE(backups.size(), 1u);
        const QByteArray now = ReadFileBytes(target);
        ASSERT_EQ(ReadFileBytes(dir.filePath("zweitname.zmr")), now);
        if (!backups.empty()) {
            ++backupsLeft;
            EXPECT_EQ(backups[0].rfind("target.zmr~", 0), 0u) << backups[0];
            const QString backup = dir.filePath(QString::fromStdString(backups[0]));
            ASSERT_EQ(ReadFileBytes(backup), bytes[current]);
            // What a user would do: put the old content back, then drop the copy.
            if (now != bytes[0] && now != bytes[1]) {
                ++cutOff;
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_EQ(file.write(bytes[current]), bytes[current].size());
                ASSERT_TRUE(file.resize(bytes[current].size()));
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
    std::printf("%d kills: %d left a backup, %d of them beside a cut-off target\n", kRounds,
                backupsLeft, cutOff);
}
