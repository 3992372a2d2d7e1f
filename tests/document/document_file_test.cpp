/*
 * Runs the document's open, save and unsaved-changes question against real files in the fixture's
 * folder. A test puts files in place, calls the document, then checks its state, the bytes on disk
 * or the messages recorded in the shared services. Those services also supply the answers to
 * message boxes and file dialogs, so an answer has to be set before the call that asks. Tests that
 * loop over cases clear the recorded messages in each round before the call they check, so that a
 * count covers that call alone.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <functional>
#include <vector>

#include "model/budget.h"
#include "tests/support/document_file_fixture.h"
#include "tests/support/test_bytes.h"

namespace {

using testing_bytes::Hex;

TEST_F(DocumentFile, OpenThatCannotReadTheFileReportsAndReturnsFalse) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner.zmr"));
    struct Case {
        const char* name;
        const char* reason;
    };
    // Both rounds use the same document and expect the same first sentence; only the file name and
    // the reason after the line break differ.
    for (const Case c : {Case{"fehlt.zmr", "Die Datei existiert nicht."},
                         Case{"ordner.zmr", "Der Name bezeichnet einen Ordner, keine Datei."}}) {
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
    // The orders are added before the open, so an empty table and a full budget afterwards show
    // that the open threw the old content away rather than finding none.
    AddSomeOrders();
    ASSERT_TRUE(doc.OnOpenDocument(S(Path("leer.zmr"))));
    EXPECT_TRUE(Orders(doc).empty());
    EXPECT_EQ(doc.m_orderTable.RemainingBudget(), CBudget::kStartingBudget);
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
    // The ten bytes end inside the first record, which is why the message names record 1. No order
    // was added beforehand, so the modified flag checked below comes from the failed read itself.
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
    EXPECT_EQ(ReadFileBytes(Path("a.zmr")), Save());
    // A single entry in the folder shows that the save left no helper file beside the result.
    EXPECT_EQ(Entries(), QStringList{"a.zmr"});
}

TEST_F(DocumentFile, SaveWhereTheFolderIsARegularFileFails) {
    WriteAll(Path("datei"), "kein Ordner");
    AddSomeOrders();
    // The folder part of this path is the regular file written above. The message still names just
    // the last part, a.zmr, and the regular file must keep its bytes.
    EXPECT_FALSE(doc.OnSaveDocument(S(Path("datei") + "/a.zmr")));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(LastMessage(),
              "Die Datei „a.zmr“ konnte nicht gespeichert werden.\nDer Ordner existiert nicht.");
    EXPECT_EQ(ReadFileBytes(Path("datei")), "kein Ordner");
    EXPECT_EQ(Entries(), QStringList{"datei"});
}

TEST_F(DocumentFile, SaveOverADirectoryFails) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("a.zmr"));
    AddSomeOrders();
    EXPECT_FALSE(doc.OnSaveDocument(S(Path("a.zmr"))));
    EXPECT_TRUE(doc.IsModified());
    // Only the number of messages is checked here, not their wording.
    EXPECT_EQ(services.messages.size(), 1u);
}

TEST_F(DocumentFile, SaveWithAnUnstorableTextLateInTheFileKeepsTheOldFile) {
    const QByteArray old = File({{0, "Alte Fassung", "K", 1, 1}});
    WriteAll(Path("a.zmr"), old);
    // Written highest ID first: far more than the archive buffers reaches the file before
    // the bad text of order 0.
    for (std::int32_t id = 1; id < 5000; ++id) {
        doc.m_orderTable.AddInternal(id, std::string(60, 'n'), "K", 1, 1);
    }
    // Order 0 has the lowest ID and so is written last, after 4999 titles of 60 characters, about
    // 300,000 bytes. The save therefore fails when much of the new content is already out, and the
    // old file must still be whole.
    doc.m_orderTable.AddInternal(0, "日本", "K", 1, 1);
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(S(Path("a.zmr"))));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadFileBytes(Path("a.zmr")), old);
    EXPECT_EQ(Entries(), QStringList{"a.zmr"});
}

// A save over a file that someone else changed since it was opened asks first, and one that
// nobody touched does not. The file's times are whole seconds, so the copy that replaces it
// matches in size and time: only the file's identity tells them apart.
TEST_F(DocumentFile, SaveAsksOnlyWhenTheFileChangedOnDisk) {
    const QString path = Path("a.zmr");
    const QByteArray old = File({{0, "Alt", "K", 1, 1}});
    const QDateTime time(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc());
    // Opening with ReadWrite keeps the content, so only the time changes. ASSERT_TRUE needs a
    // function that returns void, which this lambda is; a failure there leaves the lambda, not the
    // test.
    const auto setTime = [](const QString& file, const QDateTime& to) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(to, QFileDevice::FileModificationTime));
    };
    struct Change {
        const char* name;
        // Plays the other program: it runs after the document has opened the file and before the
        // document saves.
        std::function<void()> apply;
        bool asks;
    };
    const std::vector<Change> changes = {
        {"nothing", [] {}, false},
        {"written", [&] { WriteAll(path, old + QByteArray(1, '\0')); }, true},
        {"only the modification time", [&] { setTime(path, time.addSecs(1)); }, true},
        {"replaced by a copy with the same size and time",
         [&] {
             // The copy is made while the original still exists, so the two cannot share one
             // identity. The original has to go before the rename, because QFile::rename does not
             // overwrite an existing file.
             ASSERT_TRUE(QFile::copy(path, Path("kopie")));
             setTime(Path("kopie"), time);
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(Path("kopie"), path));
         },
         true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Each round restores content and time before the open, so the document starts from the
        // same known state whatever the round before did to the file.
        WriteAll(path, old);
        setTime(path, time);
        CZelmoraDoc fresh;
        ASSERT_TRUE(fresh.OnOpenDocument(S(path)));
        fresh.SetPathName(S(path), false);
        fresh.m_orderTable.AddInternal(1, "Neu", "K", 1, 1);
        fresh.SetModifiedFlag(true);
        c.apply();
        // Taken after the change, so the checks below compare with what the other program left,
        // not with the bytes the document once opened.
        const QByteArray onDisk = ReadFileBytes(path);
        services.messages.clear();
        // The answer is set only where a question is expected, so none is left over from the round
        // that asks nothing.
        if (c.asks) {
            services.SetNextAnswer(platform::IDNO);
        }
        EXPECT_EQ(fresh.DoFileSave(), !c.asks);
        ASSERT_EQ(services.messages.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            // Searching backwards from position 0 can match only at the start, so this checks the
            // beginning of the text and leaves the rest open.
            EXPECT_EQ(services.messages[0].text.rfind("Die Datei „a.zmr“ wurde geändert, seit", 0),
                      0u)
                << services.messages[0].text;
            EXPECT_EQ(ReadFileBytes(path), onDisk);
            EXPECT_TRUE(fresh.IsModified());
        } else {
            // The added order makes the document differ from the file, so changed bytes prove that
            // the save really wrote.
            EXPECT_NE(ReadFileBytes(path), onDisk);
        }
    }
}

// Yes saves and goes on, No goes on without saving, and Cancel stops with the changes kept. Only a
// written file clears the modified flag and gives the document its name.
TEST_F(DocumentFile, SaveModifiedAsksAndFollowsTheAnswer) {
    struct Case {
        int answer;
        bool goOn;
        bool written;
    };
    for (const Case c : {Case{platform::IDYES, true, true}, Case{platform::IDNO, true, false},
                         Case{platform::IDCANCEL, false, false}}) {
        SCOPED_TRACE(c.answer);
        // The Yes round creates this file; left in place, it would make the No and Cancel rounds
        // look as if they had saved.
        QFile::remove(Path("a.zmr"));
        services.messages.clear();
        CZelmoraDoc fresh;
        fresh.m_orderTable.AddInternal(0, "A", "K", 1, 1);
        fresh.SetModifiedFlag(true);
        services.SetNextAnswer(c.answer);
        // Offered in every round, although only Yes leads to the file dialog, because the new
        // document has no name yet.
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
    // This first save gives the document its name and shows no message, so the single message
    // counted below is the question.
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
    // No name stands for a cancelled file dialog: the save reports false, writes nothing and
    // leaves the document modified.
    services.SetNextFileName(std::nullopt);
    EXPECT_FALSE(doc.DoSave(""));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Entries().isEmpty());

    services.SetNextFileName(S(Path("c.zmr")));
    ASSERT_TRUE(doc.DoSave(""));
    ASSERT_EQ(services.fileDialogs.size(), 2u);
    // The second dialog still proposes the untitled name, so the cancelled attempt has not named
    // the document.
    EXPECT_EQ(services.fileDialogs[1].initialName, "Unbenannt");
    EXPECT_EQ(doc.GetPathName(), S(Path("c.zmr")));
    EXPECT_EQ(doc.GetTitle(), "c.zmr");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadFileBytes(Path("c.zmr")), Save());
}

}  // namespace
