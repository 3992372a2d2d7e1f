// The document against the files only POSIX systems have: a named pipe, a file-size limit.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/core/file_facts.h"
#include "platform/core/file_prefetch.h"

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

// A file read ahead at the start is the file the open reads only if it is still the same one:
// another file put in its place is read as itself, and a named pipe neither blocks the read
// ahead nor opens.
TEST_F(DocumentFile, ReadAheadIsUsedOnlyForTheSameFile) {
    WriteAll(Path("a.zmr"), File({{0, "Erste Fassung", "K", 1, 1}}));
    platform::StartFilePrefetch(S(Path("a.zmr")));
    ASSERT_TRUE(doc.OnOpenDocument(S(Path("a.zmr"))));
    ASSERT_EQ(Orders(doc).size(), 1u);
    EXPECT_EQ(Orders(doc)[0].title, "Erste Fassung");

    WriteAll(Path("b.zmr"), File({{0, "Zweite", "K", 1, 1}, {4, "Fassung", "K", 2, 2}}));
    platform::StartFilePrefetch(S(Path("a.zmr")));
    // Most likely read ahead by now, so that the bytes are the first file's.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(std::rename(Path("b.zmr").toLocal8Bit().constData(),
                          Path("a.zmr").toLocal8Bit().constData()),
              0);
    ASSERT_TRUE(doc.OnOpenDocument(S(Path("a.zmr"))));
    const std::vector<OrderData> second = Orders(doc);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].title, "Zweite");
    EXPECT_EQ(second[1].title, "Fassung");

    ASSERT_EQ(mkfifo(Path("rohr.zmr").toLocal8Bit().constData(), 0600), 0);
    platform::StartFilePrefetch(S(Path("rohr.zmr")));
    EXPECT_FALSE(doc.OnOpenDocument(S(Path("rohr.zmr"))));
    EXPECT_TRUE(platform::TakeFilePrefetch(platform::FactsOfPath(Path("rohr.zmr"))).isEmpty());
    EXPECT_EQ(services.messages.size(), 1u);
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
