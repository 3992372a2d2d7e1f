// The document against the files only POSIX systems have: a named pipe, a file-size limit.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>

#include "tests/support/document_file_fixture.h"

namespace {

// A named pipe would block the open until someone writes to it.
TEST_F(DocumentFile, OpenOfANamedPipeReportsAndReturnsFalse) {
    ASSERT_EQ(mkfifo(Path("rohr.zmr").toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(doc.OnOpenDocument(S(Path("rohr.zmr"))));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(LastMessage(),
              "Die Datei „rohr.zmr“ konnte nicht geöffnet werden.\n"
              "Der Name bezeichnet keine gewöhnliche Datei.");
    EXPECT_EQ(services.messages.back().icon, platform::MessageIcon::Error);
    EXPECT_EQ(doc.LastError(), LastMessage());
}

// Caps the size of files this process may write (root is bound by it too), so a save runs
// into a real short write as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    bool ok = false;

  private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(DocumentFile, SaveThatFailsMidwayKeepsTheOldFileByteForByte) {
    const QByteArray old = File({{0, "Alte Fassung", "K", 1, 1}});
    WriteAll(Path("a.zmr"), old);
    for (std::int32_t id = 0; id < 5000; ++id) {
        doc.m_orderTable.AddInternal(id, std::string(60, 'n'), "K", 1, 1);
    }
    doc.SetModifiedFlag(true);
    bool saved = true;
    {
        FileSizeLimit limit(10000);
        ASSERT_TRUE(limit.ok);
        saved = doc.OnSaveDocument(S(Path("a.zmr")));
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadFileBytes(Path("a.zmr")), old);
    EXPECT_EQ(Entries(), QStringList{"a.zmr"});  // no temporary file left behind
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(LastMessage().find("nicht vollständig geschrieben"), std::string::npos)
        << LastMessage();
    EXPECT_EQ(Orders(doc).size(), 5000u);
}

}  // namespace
