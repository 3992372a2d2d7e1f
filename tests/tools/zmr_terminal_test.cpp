// zmr writing to a real pseudo-terminal: whatever a document holds, nothing in the output can
// act on the terminal (set its title, move the cursor, switch character sets or direction).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/support/document_fixture.h"

namespace {

struct TerminalRun {
    int exitCode = -1;
    QByteArray screen;  // every byte the terminal received
};

// Runs zmr with its standard output and standard error on the slave side of a new pty.
TerminalRun RunOnTerminal(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = ZMR_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    EXPECT_GT(pid, 0) << std::strerror(errno);
    TerminalRun run;
    if (pid < 0) {
        return run;
    }
    char buffer[4096];
    while (true) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            run.screen.append(buffer, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has closed the slave side
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void ExpectNothingActsOnTheTerminal(const QByteArray& screen) {
    for (qsizetype i = 0; i < screen.size(); ++i) {
        const auto b = static_cast<unsigned char>(screen[i]);
        EXPECT_FALSE((b < 0x20 && b != '\n' && b != '\r' && b != '\t') || b == 0x7F)
            << "control byte " << int(b) << " at " << i;
        if (b == 0xC2 && i + 1 < screen.size()) {
            EXPECT_GE(static_cast<unsigned char>(screen[i + 1]), 0xA0) << "C1 control at " << i;
        }
    }
    EXPECT_FALSE(screen.contains("\u202E"));
}

TEST(ZmrTerminal, ExportShowAndJsonLeaveTheTerminalAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("a.zmr").toStdString();
    {
        // OSC 0 (set title), CSI (clear screen), a C1 OSC (the undefined byte 9D), SO (shift out),
        // BEL; and a right-to-left override in the wide form.
        QByteArray bytes = Int(3) +
                           Bytes({0, "Titel\x1B]0;pwned\x07\x1B[2J", "K\x0E", 1, 1, 0, "", 0}) +
                           Bytes({1, "=cmd|' /C calc'!A0",
                                  "\x9D"
                                  "0;t",
                                  2, 2, 0, "", 1}) +
                           Int(2) + QByteArray("\xFF\xFE\xFF\x02\x2E\x20\x41\x00", 8) + Text("K") +
                           Int(1) + Int(0) + Int(5) + Text("F") + Int(0);
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), file),
                  static_cast<std::size_t>(bytes.size()));
        std::fclose(file);
    }
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"export", "--csv", path},
             {"export", "--csv", "--raw", path},
             {"show", path},
             {"show", "--json", path},
             {"show", dir.filePath("\x1B]0;pwned\x07.zmr").toStdString()},
         }) {
        SCOPED_TRACE(args[1]);
        const TerminalRun run = RunOnTerminal(args);
        ExpectNothingActsOnTheTerminal(run.screen);
        EXPECT_TRUE(run.screen.contains("pwned")) << run.screen.toStdString();
        if (args[0] == "export") {
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_TRUE(run.screen.contains("Titel\\x1B]0;pwned\\x07\\x1B[2J"));
            EXPECT_TRUE(run.screen.contains(",\\u009D0;t,"));
            EXPECT_TRUE(run.screen.contains("\\u202EA"));
        }
    }
}

}  // namespace
