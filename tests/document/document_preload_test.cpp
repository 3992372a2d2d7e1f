// The file the window was started with, read on a thread of its own while the window is built:
// whatever the open then does, the document, the messages and their order are those of an
// open that reads the file itself.
#include <QFile>

#include <future>
#include <thread>

#include "platform/core/document_preload.h"
#include "platform/core/save_leftovers.h"
#include "tests/support/document_file_fixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using platform::ScopedDocumentPreload;

// Makes a document that reports refusals as a first message and a summary. AdoptRead turns down a
// document that reports each refusal, so both the opening document and the one handed to the
// preload are made here.
std::unique_ptr<CZelmoraDoc> WindowDocument() {
    auto doc = std::make_unique<CZelmoraDoc>();
    doc->SetRefusalMessages(CZelmoraDoc::RefusalMessages::FirstAndSummary);
    return doc;
}

// What an open leaves for anyone to see.
struct Outcome {
    bool opened = false;
    std::vector<OrderData> orders;
    std::vector<std::string> messages;
    std::int32_t budget = 0;
    std::size_t refusals = 0;
    std::int64_t dropped = 0;
    bool modified = false;
    // Bytes of a fresh save of the opened document; stays empty when the open failed.
    QByteArray saved;
};

// Opens one file with and without a preload and gathers both results in the same form, so that
// ExpectSame can compare them. Each open gets its own document and its own message recorder.
class DocumentPreload : public DocumentFile {
  protected:
    void SetUp() override {
        DocumentFile::SetUp();
        // Without this the document would refuse every preload because of its message setting, and
        // the tests that expect no adoption would pass for the wrong reason.
        doc.SetRefusalMessages(CZelmoraDoc::RefusalMessages::FirstAndSummary);
    }

    // Collects everything before it saves, because a successful save clears the modified flag and
    // could add messages of its own.
    Outcome Of(CZelmoraDoc& opened, bool result, const platform::RecordingServices& heard) {
        Outcome o;
        o.opened = result;
        o.orders = Orders(opened);
        for (const auto& message : heard.messages) {
            o.messages.push_back(message.text);
        }
        o.budget = opened.m_orderTable.RemainingBudget();
        o.refusals = opened.LoadRefusals().size();
        o.dropped = opened.DroppedRecordCount();
        o.modified = opened.IsModified();
        if (result) {
            // The copy goes to another name, so the file under test stays untouched for the next
            // open, and it is removed once its bytes are read.
            const QString copy = Path("kopie.zmr");
            EXPECT_TRUE(opened.OnSaveDocument(S(copy)));
            o.saved = ReadFileBytes(copy);
            QFile::remove(copy);
        }
        return o;
    }

    // The open as it was before any preload.
    Outcome WithoutPreload(const QString& path) {
        platform::RecordingServices heard;
        const platform::ScopedServices scoped(heard);
        auto plain = WindowDocument();
        const bool result = plain->OnOpenDocument(S(path));
        return Of(*plain, result, heard);
    }

    // Does not wait for the read before opening, so the open may arrive while the other thread is
    // still busy, and a good file must be adopted even then. The recorder is installed for this
    // thread only, so it hears what the open reports here.
    Outcome WithPreload(const QString& path, bool& adopted) {
        platform::RecordingServices heard;
        const platform::ScopedServices scoped(heard);
        auto opened = WindowDocument();
        ScopedDocumentPreload preload(WindowDocument(), S(path));
        const bool result = opened->OnOpenDocument(S(path));
        adopted = preload.Adopted();
        return Of(*opened, result, heard);
    }
};

void ExpectSame(const Outcome& a, const Outcome& b) {
    EXPECT_EQ(a.opened, b.opened);
    EXPECT_EQ(a.messages, b.messages);
    // The loop indexes both lists, so a different length has to end the function first; the
    // remaining comparisons are then skipped.
    ASSERT_EQ(a.orders.size(), b.orders.size());
    for (std::size_t i = 0; i < a.orders.size(); ++i) {
        EXPECT_EQ(a.orders[i].id, b.orders[i].id);
        EXPECT_EQ(a.orders[i].title, b.orders[i].title);
        EXPECT_EQ(a.orders[i].company, b.orders[i].company);
        EXPECT_EQ(a.orders[i].cost, b.orders[i].cost);
        EXPECT_EQ(a.orders[i].status, b.orders[i].status);
    }
    EXPECT_EQ(a.budget, b.budget);
    EXPECT_EQ(a.refusals, b.refusals);
    EXPECT_EQ(a.dropped, b.dropped);
    EXPECT_EQ(a.modified, b.modified);
    EXPECT_EQ(a.saved, b.saved);
}

TEST_F(DocumentPreload, TakenOnlyWhereTheOpenCouldNotTellAndAlwaysTheSame) {
    // The third record repeats ID 3 and replaces the first, and the last is of neither kind. None
    // of this calls for a message, so the early read can be taken.
    const std::vector<Record> plain = {{3, "Dach", "K1", 5, 42, 0, "", 1},
                                       {1, "Tür", "K2", 2, 0, 3000, "Holz", 2},
                                       {3, "Dach neu", "K1", 5, 42, 0, "", 0},
                                       {7, "", "", 0, 0, 0, "", 0}};
    // The first order uses up 149000 of the budget, which leaves too little for the 5000 of the
    // second and again of the third. Both are refused with messages, and the open then has to read
    // the file itself.
    const std::vector<Record> refused = {{1, "Teuer", "K", 1, 0, 149000, "A", 0},
                                         {2, "Zu teuer", "K", 1, 0, 5000, "B", 0},
                                         {3, "Noch einer", "K", 1, 0, 5000, "C", 0},
                                         {4, "Intern", "K", 1, 7, 0, "", 0}};
    const QByteArray whole = File(plain);
    // Only the plain file is adopted. The cut removes three bytes from the last record, and the
    // count of 9 announces five records more than the four present.
    const struct {
        const char* name;
        QByteArray bytes;
        bool adopted;
    } cases[] = {
        {"orders, one replaced, one of neither kind", whole, true},
        {"budget refusals: messages", File(refused), false},
        {"cut off in a record", whole.left(whole.size() - 3), false},
        {"count larger than the records", File(9, plain), false},
        {"empty", QByteArray(), false},
        {"an interrupted save's mark", platform::UnfinishedSaveMark() + whole, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("a.zmr");
        WriteAll(path, c.bytes);
        // The open without a preload sets the expected outcome, including its messages and the
        // bytes of a later save, whether or not the preload is adopted.
        const Outcome before = WithoutPreload(path);
        bool adopted = false;
        const Outcome after = WithPreload(path, adopted);
        EXPECT_EQ(adopted, c.adopted);
        ExpectSame(before, after);
    }
}

TEST_F(DocumentPreload, AFileChangedAfterItsReadIsReadAgain) {
    const QString path = Path("a.zmr");
    WriteAll(path, File({{1, "Erste Fassung", "K", 1, 1}}));
    ScopedDocumentPreload preload(WindowDocument(), S(path));
    // The old content must be read before the file is rewritten; otherwise the early read might
    // meet the new content and could rightly be adopted. Both titles have 13 characters, so the
    // size does not give the change away.
    preload.WaitForRead();
    // Same size, other content, as another program might rewrite it.
    WriteAll(path, File({{1, "Neue Fassung!", "K", 1, 1}}));
    ASSERT_TRUE(doc.OnOpenDocument(S(path)));
    EXPECT_FALSE(preload.Adopted());
    ASSERT_EQ(Orders(doc).size(), 1u);
    EXPECT_EQ(Orders(doc)[0].title, "Neue Fassung!");
}

TEST_F(DocumentPreload, OnlyTheFirstOpenAndOnlyOfTheSamePath) {
    WriteAll(Path("a.zmr"), File({{1, "A", "K", 1, 1}}));
    WriteAll(Path("b.zmr"), File({{2, "B", "K", 1, 1}}));
    ScopedDocumentPreload preload(WindowDocument(), S(Path("a.zmr")));
    // Opening another path uses up the preload. The later open of a.zmr, the very file that was
    // read early, must still read for itself.
    ASSERT_TRUE(doc.OnOpenDocument(S(Path("b.zmr"))));
    ASSERT_EQ(Orders(doc).size(), 1u);
    EXPECT_EQ(Orders(doc)[0].title, "B");
    CZelmoraDoc second;
    // Set to the adopting mode, so the message setting cannot be the reason why nothing is
    // adopted.
    second.SetRefusalMessages(CZelmoraDoc::RefusalMessages::FirstAndSummary);
    ASSERT_TRUE(second.OnOpenDocument(S(Path("a.zmr"))));
    EXPECT_FALSE(preload.Adopted());
    EXPECT_EQ(Orders(second).size(), 1u);
}

TEST_F(DocumentPreload, NeverIntoATableThatHeldOrdersNorToldOfRefusalsOtherwise) {
    const QString path = Path("a.zmr");
    WriteAll(path, File({{1, "A", "K", 1, 1}}));
    {
        auto read = WindowDocument();
        ASSERT_TRUE(read->OnOpenDocument(S(path)));
        CZelmoraDoc used;
        used.SetRefusalMessages(CZelmoraDoc::RefusalMessages::FirstAndSummary);
        // The order is added, marked done and purged, so the table holds nothing when AdoptRead is
        // called. Having held an order once is enough to be turned down.
        used.m_orderTable.AddInternal(5, "X", "K", 1, 1);
        used.m_orderTable.SetStatus(StatusDone, 5);
        used.m_orderTable.PurgeDone();
        EXPECT_FALSE(used.AdoptRead(*read));
        CZelmoraDoc eachOne;  // tells every refusal
        EXPECT_FALSE(eachOne.AdoptRead(*read));
        CZelmoraDoc fresh;
        fresh.SetRefusalMessages(CZelmoraDoc::RefusalMessages::FirstAndSummary);
        // Comes last because a successful adoption moves the orders out of the source. The one
        // order arriving here also shows that the two refused attempts took nothing from it.
        EXPECT_TRUE(fresh.AdoptRead(*read));
        EXPECT_EQ(Orders(fresh).size(), 1u);
        EXPECT_TRUE(Orders(*read).empty());
    }
}

TEST(Services, EachThreadHasItsOwn) {
    platform::RecordingServices mine;
    const platform::ScopedServices scoped(mine);
    // Two signals fix the order: the other thread installs its services and waits, this thread
    // checks its own, and only then does the other show its message. Both sets are thus installed
    // at the moment of the check.
    std::promise<void> installed, checked;
    std::thread other([&installed, &checked] {
        platform::RecordingServices theirs;
        const platform::ScopedServices inner(theirs);
        installed.set_value();
        checked.get_future().wait();
        platform::Services().MessageBox(
            {"drüben", "", platform::MessageIcon::None, platform::MessageButtons::Ok, nullptr});
        EXPECT_EQ(theirs.messages.size(), 1u);
    });
    // While the other thread has its own installed, this one still has its own.
    installed.get_future().wait();
    EXPECT_EQ(&platform::Services(), &mine);
    checked.set_value();
    // Joining first means that the other thread has shown its message before this recorder is
    // checked, and that it no longer uses the promises when they are destroyed.
    other.join();
    EXPECT_TRUE(mine.messages.empty());
}

#ifndef _WIN32
// The name given leads elsewhere by the time the window opens it (another user re-points a link
// in a shared folder): what the early read found at the old place is never taken.
TEST_F(DocumentPreload, ANameThatLeadsElsewhereByTheOpenIsReadThere) {
    // Both files hold an order with ID 1, so only the title tells which one was opened.
    WriteAll(Path("erste.zmr"), File({{1, "Erste", "K", 1, 1}}));
    WriteAll(Path("zweite.zmr"), File({{1, "Zweite", "K", 1, 1}}));
    const QString link = Path("a.zmr");
    ASSERT_TRUE(QFile::link(Path("erste.zmr"), link));
    ScopedDocumentPreload preload(WindowDocument(), S(link));
    // Makes sure that the early read has followed the link to the first file before the link is
    // moved.
    preload.WaitForRead();
    // Removes the link and not its target; QFile::link does not replace an existing name, so the
    // old link has to go first.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(Path("zweite.zmr"), link));
    ASSERT_TRUE(doc.OnOpenDocument(S(link)));
    EXPECT_FALSE(preload.Adopted());
    ASSERT_EQ(Orders(doc).size(), 1u);
    EXPECT_EQ(Orders(doc)[0].title, "Zweite");
}

// A named pipe would keep a reader waiting for a writer: the preload never waits for one.
TEST_F(DocumentPreload, ANamedPipeIsNotWaitedFor) {
    const QString path = Path("rohr.zmr");
    ASSERT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    ScopedDocumentPreload preload(WindowDocument(), S(path));
    // Nobody ever writes to this pipe, so a read that waited for a writer would hang the test
    // here.
    preload.WaitForRead();
    EXPECT_FALSE(doc.OnOpenDocument(S(path)));
    EXPECT_FALSE(preload.Adopted());
    // Exactly one message, from the open itself: the early read that found no regular file adds
    // none.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(LastMessage().find("keine gewöhnliche Datei"), std::string::npos) << LastMessage();
}
#endif

}  // namespace
