#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "tests/document/document_fixture.h"
#include "tests/platform_core/test_bytes.h"

namespace {

using testing_bytes::Hex;

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class DocumentFile : public DocumentTest {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Path(const char* name) const { return dir.filePath(name); }
    static std::string S(const QString& path) { return path.toStdString(); }

    void AddSomeOrders() {
        doc.m_orderTable.AddInternal(0, "Alt", "K", 1, 1);
        ASSERT_TRUE(doc.m_orderTable.AddExternal(1, "Alt", "K", 10, "F", 1000));
        doc.SetModifiedFlag(true);
    }

    const std::string& LastMessage() const {
        static const std::string none;
        return services.messages.empty() ? none : services.messages.back().text;
    }

    QStringList Entries() const {
        return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

    QTemporaryDir dir;
};

TEST_F(DocumentFile, OpenThatCannotReadTheFileReportsAndReturnsFalse) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.zmr"));
    ASSERT_EQ(mkfifo(Path("rohr.zmr").toLocal8Bit().constData(), 0600), 0);
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case c : {Case{"fehlt.zmr", "Die Datei existiert nicht."},
                         Case{"ordner.zmr", "Der Name bezeichnet einen Ordner, keine Datei."},
                         // A named pipe would block the open until someone writes to it.
                         Case{"rohr.zmr", "Der Name bezeichnet keine gewöhnliche Datei."}}) {
        SCOPED_TRACE(c.name);
        services.messages.clear();
        EXPECT_FALSE(doc.OnOpenDocument(S(Path(c.name))));
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(LastMessage(), std::string("Die Datei „") + c.name +
                                     "“ konnte nicht geöffnet werden.\n" + c.reason);
        EXPECT_EQ(services.messages.back().icon, platform::MessageIcon::Error);
        EXPECT_EQ(doc.LastError(), LastMessage());
    }
}

TEST_F(DocumentFile, ZeroLengthFileOpensAsAnEmptyDocument) {
    WriteAll(Path("leer.zmr"), QByteArray());
    AddSomeOrders();
    ASSERT_TRUE(doc.OnOpenDocument(S(Path("leer.zmr"))));
    EXPECT_TRUE(Orders(doc).empty());
    EXPECT_EQ(doc.m_orderTable.RemainingBudget(), 150000);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(DocumentFile, OpenReadsTheFileAndClearsTheModifiedFlag) {
    WriteAll(Path("a.zmr"), File({{3, "Neu", "K", 1, 1}}));
    AddSomeOrders();
    ASSERT_TRUE(doc.OnOpenDocument(S(Path("a.zmr"))));
    const auto orders = Orders(doc);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].title, "Neu");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentFile, FailedReadReportsAndLeavesTheDocumentModified) {
    WriteAll(Path("kurz.zmr"), Hex("02 00 00 00 00 00 00 00 01 41"));
    ASSERT_FALSE(doc.OnOpenDocument(S(Path("kurz.zmr"))));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(LastMessage(),
              "Die Datei „kurz.zmr“ konnte nicht geöffnet werden.\n"
              "Datensatz 1: Die Datei endet vorzeitig.");
}

TEST_F(DocumentFile, SaveWritesTheFileAndClearsTheModifiedFlag) {
    AddSomeOrders();
    ASSERT_TRUE(doc.OnSaveDocument(S(Path("a.zmr"))));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadAll(Path("a.zmr")), Save());
    EXPECT_EQ(Entries(), QStringList{"a.zmr"});
}

TEST_F(DocumentFile, SaveWhereTheFolderIsARegularFileFails) {
    WriteAll(Path("datei"), "kein Ordner");
    AddSomeOrders();
    EXPECT_FALSE(doc.OnSaveDocument(S(Path("datei") + "/a.zmr")));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(LastMessage(),
              "Die Datei „a.zmr“ konnte nicht gespeichert werden.\nDer Ordner existiert nicht.");
    EXPECT_EQ(ReadAll(Path("datei")), "kein Ordner");
    EXPECT_EQ(Entries(), QStringList{"datei"});
}

TEST_F(DocumentFile, SaveOverADirectoryFails) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("a.zmr"));
    AddSomeOrders();
    EXPECT_FALSE(doc.OnSaveDocument(S(Path("a.zmr"))));
    EXPECT_TRUE(doc.IsModified());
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
    EXPECT_EQ(ReadAll(Path("a.zmr")), old);
    EXPECT_EQ(Entries(), QStringList{"a.zmr"});  // no temporary file left behind
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(LastMessage().find("nicht vollständig geschrieben"), std::string::npos)
        << LastMessage();
    EXPECT_EQ(Orders(doc).size(), 5000u);
}

TEST_F(DocumentFile, SaveWithAnUnstorableTextLateInTheFileKeepsTheOldFile) {
    const QByteArray old = File({{0, "Alte Fassung", "K", 1, 1}});
    WriteAll(Path("a.zmr"), old);
    // Written highest ID first: far more than the archive buffers reaches the file before
    // the bad text of order 0.
    for (std::int32_t id = 1; id < 5000; ++id) {
        doc.m_orderTable.AddInternal(id, std::string(60, 'n'), "K", 1, 1);
    }
    doc.m_orderTable.AddInternal(0, "日本", "K", 1, 1);
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(S(Path("a.zmr"))));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadAll(Path("a.zmr")), old);
    EXPECT_EQ(Entries(), QStringList{"a.zmr"});
}

TEST_F(DocumentFile, SaveModifiedAsksAndFollowsTheAnswer) {
    struct Case {
        int answer;
        bool goOn;
        bool written;
    };
    for (const Case c : {Case{platform::IDYES, true, true}, Case{platform::IDNO, true, false},
                         Case{platform::IDCANCEL, false, false}}) {
        SCOPED_TRACE(c.answer);
        QFile::remove(Path("a.zmr"));
        services.messages.clear();
        CZelmoraDoc fresh;
        fresh.m_orderTable.AddInternal(0, "A", "K", 1, 1);
        fresh.SetModifiedFlag(true);
        services.SetNextAnswer(c.answer);
        services.SetNextFileName(S(Path("a.zmr")));
        EXPECT_EQ(fresh.SaveModified(), c.goOn);
        ASSERT_GE(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text, "Änderungen in Unbenannt speichern?");
        EXPECT_EQ(services.messages[0].buttons, platform::MessageButtons::YesNoCancel);
        EXPECT_EQ(QFile::exists(Path("a.zmr")), c.written);
        EXPECT_EQ(fresh.IsModified(), !c.written);
        EXPECT_EQ(fresh.GetTitle(), c.written ? "a.zmr" : "Unbenannt");
        services.SetNextFileName(std::nullopt);  // drain an unused name
        services.GetSaveFileName({});
    }
}

TEST_F(DocumentFile, SaveModifiedOnAnUnmodifiedDocumentAsksNothing) {
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(DocumentFile, SaveModifiedNamesTheFile) {
    AddSomeOrders();
    ASSERT_TRUE(doc.DoSave(S(Path("b.zmr"))));
    doc.SetModifiedFlag(true);
    services.SetNextAnswer(platform::IDYES);
    EXPECT_TRUE(doc.SaveModified());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text, "Änderungen in b.zmr speichern?");
    EXPECT_TRUE(services.fileDialogs.empty());  // saved under its own name
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentFile, DoSaveWithoutANameAsks) {
    AddSomeOrders();
    services.SetNextFileName(std::nullopt);
    EXPECT_FALSE(doc.DoSave(""));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Entries().isEmpty());

    services.SetNextFileName(S(Path("c.zmr")));
    ASSERT_TRUE(doc.DoSave(""));
    ASSERT_EQ(services.fileDialogs.size(), 2u);
    EXPECT_EQ(services.fileDialogs[1].initialName, "Unbenannt");
    EXPECT_EQ(doc.GetPathName(), S(Path("c.zmr")));
    EXPECT_EQ(doc.GetTitle(), "c.zmr");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadAll(Path("c.zmr")), Save());
}

}  // namespace
