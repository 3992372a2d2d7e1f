/*
 * Runs a program as a child process and measures it. RunChild spawns it with a pipe on its
 * standard output, collects what it writes, reaps it, and returns output, time and exit code
 * together. When the peak is watched, one loop reads the pipe and samples the memory by turns.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "bench/timing.h"

extern char** environ;

namespace bench {

namespace {

// This process's environment with the extra entries in place of those of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // The name keeps its equals sign, so an extra entry "PATHS=x" does not replace "PATH=y".
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extra) {
            replaced = replaced || x.compare(0, name.size(), name) == 0;
        }
        if (!replaced) {
            entries.push_back(entry);
        }
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// VmHWM of a running process, in kB; -1 once it is gone.
long PeakKb(const std::string& statusFile) {
    std::ifstream status(statusFile);
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = -1;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnvironment, bool discardOutput,
                     bool watchPeak) {
    ChildResult result;
    int out[2];
    if (::pipe(out) != 0) {
        return result;
    }
    // The strings are all stored before pointers to them are taken, because a growing vector may
    // move them. The stores must live until the spawn; envStore follows the same rule.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStore = ChildEnvironment(extraEnvironment);
    std::vector<char*> envp;
    for (auto& e : envStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (discardOutput) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    }
    // The actions run in the child in this order, so the pipe is closed only after standard output
    // has its own copy.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    const auto start = Clock::now();
    // A probe prints its own reading of this clock, so subtracting startedAt gives the time to its
    // first paint.
    result.startedAt = std::chrono::duration<double>(start.time_since_epoch()).count();
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    char chunk[4096];
    int status = 0;
    bool exited = false;
    if (watchPeak) {
        const std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
        pollfd wait{out[0], POLLIN, 0};
        bool open = true;
        while (!exited) {
            // The poll's timeout of 1 ms paces the sampling; once the pipe has ended, the sleep
            // below does so instead.
            if (open && ::poll(&wait, 1, 1) > 0) {
                const ssize_t n = ::read(out[0], chunk, sizeof chunk);
                if (n > 0) {
                    result.output.append(chunk, static_cast<std::size_t>(n));
                } else {
                    open = false;
                }
            } else if (!open) {
                ::usleep(1000);
            }
            // PeakKb gives -1 when the child is gone, and max then keeps the last good figure.
            result.peakKb = std::max(result.peakKb, PeakKb(statusFile));
            exited = ::waitpid(pid, &status, WNOHANG) == pid;
        }
    }
    ssize_t n = 0;
    // Reads to the end before waiting, since a child blocked on a full pipe would never exit. The
    // end comes only when no writer is left, which is why the parent closed its own out[1] after
    // the spawn.
    while ((n = ::read(out[0], chunk, sizeof chunk)) > 0) {
        result.output.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (!exited) {
        ::waitpid(pid, &status, 0);
    }
    result.seconds = SecondsSince(start);
    // A child ended by a signal gives -1, while a probe that is never painted exits by itself with
    // 1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string SelfPath() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace bench
