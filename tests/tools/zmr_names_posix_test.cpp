/*
 * Runs zmr with file names and texts that are not valid UTF-8 and checks that it refuses them with
 * exit code 1 and an exact message instead of replacing the bad bytes. A helper forks, sends the
 * child's standard error into a pipe and hands back the exit code. The first test goes through the
 * commands this way and then looks at the folder. The second asks the document class directly in
 * this process, with its messages recorded. Both end by checking that the refused names left no
 * files behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "document/zelmora_doc.h"
#include "tests/support/document_fixture.h"
#include "tests/tools/zmr_process.h"

namespace {

// zmr with arguments as raw bytes, as a shell passes $'neu-\xe4.zmr' (QProcess would take them
// as text), in folder; what it wrote to standard error.
int ZmrRaw(const std::string& folder, std::vector<std::string> args, std::string& errors) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        // The forked child leaves through _exit, not exit, so that it neither runs the test
        // program's exit handlers nor flushes its copied output buffers a second time.
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        // execv wants pointers to writable characters and a null at the end. The pointers lead
        // into program and args, so neither may change once argv is filled.
        std::vector<char*> argv;
        std::string program = ZMR_PATH;
        argv.push_back(program.data());
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(ZMR_PATH, argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n = 0;
    // The pipe is drained before waitpid: a child that filled it would block while writing, and
    // the parent would wait for it for ever. The loop ends because the parent has closed its own
    // writing end.
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        errors.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1 and one that could not start zmr gives 127, so neither
    // passes for zmr's own 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using ZmrNamesPosix = ZmrFiles;

// Decoded, such a name would turn into "neu-\xEF\xBF\xBD.zmr": another file.
TEST_F(ZmrNamesPosix, ANameThatIsNotUtf8IsRefusedNotReplaced) {
    const std::string folder = dir.path().toStdString();
    // A valid document, stored under the foreign name too, so that "show" can fail there only
    // because of the name.
    const QByteArray bytes = File({{0, "A", "K", 1, 5}});
    Write("one.zmr", bytes);
    // A file of that name, made by another program.
    const std::string foreign = folder + "/alt-\xE4.zmr";
    const int fd = ::open(foreign.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
    ::close(fd);
    const std::string reason =
        "Der Dateiname ist kein gültiges UTF-8. Er lässt sich nicht unverändert verwenden (mit "
        "ersetzten Zeichen wäre es eine andere Datei); bitte die Datei umbenennen.\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    for (const Case& c : std::vector<Case>{
             {{"resave", "one.zmr", "neu-\xE4.zmr"},
              "Die Datei „neu-\\xE4.zmr“ wird nicht verwendet. " + reason},
             {{"show", "alt-\xE4.zmr"},
              "Die Datei „alt-\\xE4.zmr“ wird nicht verwendet. " + reason},
             {{"import", "--csv", "x\xFF.csv", "one.zmr"},
              "Die Datei „x\\xFF.csv“ wird nicht verwendet. " + reason},
             {{"add", "neu-\xE4.zmr", "--intern", "Titel=T"},
              "Die Datei „neu-\\xE4.zmr“ wird nicht verwendet. " + reason},
             {{"add", "one.zmr", "--intern", "Titel=\xE4", "Kostenstelle=K", "Aufwand=1",
               "Bearbeiter ID=1"},
              "Titel ist kein gültiges UTF-8. Nichts geschrieben.\n"},
         }) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::string errors;
        EXPECT_EQ(ZmrRaw(folder, c.args, errors), 1);
        EXPECT_EQ(errors, c.err);
    }
    // Neither the raw name nor the one with U+FFFD (EF BF BD) in place of E4 may have appeared.
    for (const char* name : {"/neu-\xE4.zmr", "/neu-\xEF\xBF\xBD.zmr", "/alt-\xEF\xBF\xBD.zmr"}) {
        EXPECT_NE(::access((folder + name).c_str(), F_OK), 0) << name;
    }
    EXPECT_EQ(Read(dir.filePath("one.zmr")), bytes);
}

// The document itself refuses such a name, for every caller (the window's command line too).
TEST_F(ZmrNamesPosix, TheDocumentRefusesANameThatIsNotUtf8) {
    platform::RecordingServices services;
    const platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    const std::string name = dir.path().toStdString() + "/neu-\xE4.zmr";
    EXPECT_FALSE(doc.OnOpenDocument(name));
    EXPECT_FALSE(doc.DoSave(name));
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].text,
              "Die Datei „neu-\\xE4.zmr“ konnte nicht geöffnet werden.\nDer Dateiname ist kein "
              "gültiges UTF-8. Er lässt sich nicht unverändert verwenden (mit ersetzten Zeichen "
              "wäre es eine andere Datei); bitte die Datei umbenennen.");
    // rfind with position 0 matches at the start only, so this tests the beginning of the message.
    EXPECT_EQ(services.messages[1].text.rfind(
                  "Die Datei „neu-\\xE4.zmr“ konnte nicht gespeichert werden.\n", 0),
              0u);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
