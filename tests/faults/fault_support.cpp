/*
 * Builds documents for tests, captures what they save, and runs risky steps in a separate process.
 * The central path is a forked child that runs a test body, flattens the returned map into text
 * and sends it through a pipe; the parent reads to end of file, collects the exit status and
 * rebuilds the map. Changes the body makes to limits, user IDs or memory stay in the child, so a
 * result has to travel in that map.
 */
#include "tests/faults/fault_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// Present when the leak sanitizer is linked in: lets a child check for leaks before _exit.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace faults {

void AddOrders(CZelmoraDoc& doc, std::int32_t count, std::int32_t firstId, const std::string& tag) {
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t id = firstId + k;
        const std::string n = std::to_string(id);
        // Even k gives an internal order with status 0 or 2, odd k an external one with status 1
        // or 3. The fourth argument runs from 1 to 365 and starts over: k = 364 gives 365, k = 365
        // gives 1.
        if (k % 2 == 0) {
            doc.m_orderTable.AddInternal(id, "Größe " + tag + n, "Kostenstelle " + n, 1 + k % 365,
                                         k % 1000);
        } else {
            doc.m_orderTable.AddExternal(id, "Übergabe " + tag + n, "Kst " + n, 1 + k % 365,
                                         "Müller & Söhne " + n, 1);
        }
        doc.m_orderTable.SetStatus(k % 4, id);
    }
}

QByteArray SavedBytes(CZelmoraDoc& doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::string reason;
    // Inside a child body this exception turns into an "exception" entry of the report.
    if (!doc.WriteTo(buffer, reason)) {
        throw std::runtime_error("the document does not save: " + reason);
    }
    return bytes;
}

std::vector<std::string> FolderEntries(const QString& folder) {
    std::vector<std::string> names;
    // Hidden and System also list dot files, sockets, pipes and dangling links, so leftovers of a
    // save show up. Sorting by name lets tests compare with a fixed list.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        names.push_back(name.toStdString());
    }
    return names;
}

std::vector<OrderData> OrdersOf(const COrderTable& table) {
    std::vector<OrderData> orders;
    table.ForEachOrderAscending([&](const OrderData& data) { orders.push_back(data); });
    return orders;
}

namespace {

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may accept only part of the text, so the loop continues from the bytes already
        // taken.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

Report ParseReport(const std::string& text) {
    Report report;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\x1e', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        // Only the first '=' separates, so "text=a=b" yields key "text" with value "a=b". A record
        // without '=' is dropped, and a repeated key keeps its last value.
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) {
            report[line.substr(0, eq)] = line.substr(eq + 1);
        }
        start = end + 1;
    }
    return report;
}

}  // namespace

ChildOutcome RunInChild(const std::function<Report()>& body, unsigned timeoutSeconds) {
    int fds[2];
    if (::pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(timeoutSeconds);
        std::string text;
        try {
            // Records are separated by a control character, so values may hold line breaks.
            for (const auto& [key, value] : body()) {
                text += key + "=" + value + '\x1e';
            }
        } catch (const std::exception& e) {
            text = std::string("exception=") + e.what() + '\x1e';
        }
        // The weak symbol has a null address when the sanitizer is not linked in, so the address
        // must be tested before the call.
        if (&__lsan_do_recoverable_leak_check != nullptr &&
            __lsan_do_recoverable_leak_check() != 0) {
            text += "exception=the child leaked memory\x1e";
        }
        WriteAll(fds[1], text);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char chunk[4096];
    // Reading comes before waitpid: a report larger than the pipe's buffer would otherwise block
    // the child in write while the parent waits for it to exit.
    for (;;) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ChildOutcome outcome;
    // A child stopped by the alarm shows exitedNormally false, exitCode -1 and signal SIGALRM.
    outcome.exitedNormally = WIFEXITED(status);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.report = ParseReport(text);
    return outcome;
}

long PeakRssKib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool BecomeUnprivileged(std::string& why) {
    if (::geteuid() != 0) {
        return true;
    }
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    // Groups go first, because once the user ID has changed the process may no longer change them.
    // Setting the saved IDs too rules out a return to root.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNoGroup, kNoGroup, kNoGroup) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
        why = std::string("cannot drop root to uid 65534: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace faults
