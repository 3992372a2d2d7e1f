// Save, then open: every order the document holds comes back, although the reader charges the
// budget again in file order. Where no order of the records can keep them all, the save asks
// first and names them.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <random>

#include "model/budget.h"
#include "tests/support/document_fixture.h"

namespace {

class RoundTrip : public DocumentTest {
  protected:
    // Loads bytes, saves, loads the result into a fresh document: its orders.
    std::vector<OrderData> Reopened(const QByteArray& saved) {
        CZelmoraDoc again;
        QBuffer buffer;
        buffer.setData(saved);
        buffer.open(QIODevice::ReadOnly);
        std::string why;
        EXPECT_TRUE(again.ReadFrom(buffer, why)) << why;
        EXPECT_TRUE(again.LoadRefusals().empty());
        // Written in full: nothing after the last record.
        EXPECT_TRUE(buffer.atEnd());
        return Orders(again);
    }

    static std::vector<std::int32_t> Ids(const std::vector<OrderData>& orders) {
        std::vector<std::int32_t> ids;
        for (const OrderData& o : orders) {
            ids.push_back(o.id);
        }
        return ids;
    }
};

struct Case {
    const char* name;
    std::vector<Record> file;
    std::vector<std::int32_t> ids;  // orders after the load, ascending
};

// Each file loads without refusal, but written back in descending order the reader would
// refuse one of its orders; the writer finds an order of the records that keeps them all.
TEST_F(RoundTrip, EveryOrderShownComesBackAfterSaveAndOpen) {
    const std::vector<Case> cases = {
        {"a credit with a lower ID than the order it pays for",
         {{1, "Gutschrift", "K", 1, 0, -1000, "F"}, {2, "Groß", "K", 63, 0, 150500, "G", 2}},
         {1, 2}},
        {"the credit replaced by a record with the same ID, another credit then",
         {{1, "Gutschrift", "K", 1, 0, -1000, "F"},
          {2, "Groß", "K", 63, 0, 150500, "G"},
          {1, "Neue Gutschrift", "K", 1, 0, -1000, "F", 1}},
         {1, 2}},
        {"internal orders between them keep their places",
         {{0, "Intern", "K", 3, 7},
          {1, "Gutschrift", "K", 1, 0, -50, "F"},
          {2, "Intern", "K", 3, 8},
          {3, "Alles", "K", 100, 0, 150050, "G"},
          {4, "Intern", "K", 3, 9}},
         {0, 1, 2, 3, 4}},
        {"credits that together would pass the 32-bit limit",
         {{5, "", "", 1, 0, -2147000000, "F"},
          {1, "", "", 1000000, 0, 2000000000, "G"},
          {3, "", "", 1, 0, -2000000000, "F"},
          {2, "", "", 1000000, 0, 2147000000, "G"}},
         {1, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load(File(c.file))) << reason;
        ASSERT_TRUE(doc.LoadRefusals().empty());
        const std::vector<OrderData> loaded = Orders(doc);
        ASSERT_EQ(Ids(loaded), c.ids);

        EXPECT_TRUE(doc.ConfirmSave("x.zmr"));
        EXPECT_TRUE(services.messages.empty());
        const std::vector<OrderData> reopened = Reopened(Save());
        ASSERT_EQ(Ids(reopened), c.ids);
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            EXPECT_EQ(reopened[i].title, loaded[i].title);
            EXPECT_EQ(reopened[i].cost, loaded[i].cost);
            EXPECT_EQ(reopened[i].status, loaded[i].status);
        }
        services.messages.clear();
    }
}

// A file that loaded whole replays whole in the order it was read, whatever descending ID
// order and the planner's heuristic make of it (credits near the 32-bit limit): the save asks
// nothing, and a file written in that order comes back byte for byte.
TEST_F(RoundTrip, FileThatLoadedWholeSavesWithoutAQuestion) {
    const QByteArray bytes = File({{2, "A", "K", 1, 0, -2147333647, "F"},
                                   {1, "D", "K", 1000000, 0, 2000000000, "G"},
                                   {3, "B", "K", 1, 0, -1, "F"}});
    ASSERT_TRUE(Load(bytes)) << reason;
    ASSERT_TRUE(doc.LoadRefusals().empty());
    EXPECT_TRUE(doc.ConfirmSave("x.zmr"));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(Save(), bytes);

    // Random files of external orders with distinct IDs: every one that loads without a
    // refusal is saved without a question and comes back whole.
    std::mt19937 rng(19);
    const std::vector<std::int32_t> costs = {-2147333647, -2147483647, -2000000000, -1,
                                             -150000,     1,           2400,        150000,
                                             2000000000,  2147483647,  -1000000000, 1000000000};
    int whole = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::int32_t> ids = {1, 2, 3, 4, 5, 6};
        std::shuffle(ids.begin(), ids.end(), rng);
        std::vector<Record> records;
        const std::size_t count = 2 + rng() % 5;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int32_t cost = costs[rng() % costs.size()];
            const std::int32_t effort = cost > 2400 ? 1000000 : 1;
            records.push_back({ids[i], "", "", effort, 0, cost, "F"});
        }
        ASSERT_TRUE(Load(File(records))) << reason;
        if (!doc.LoadRefusals().empty()) {
            continue;
        }
        ++whole;
        services.messages.clear();
        SCOPED_TRACE(round);
        EXPECT_TRUE(doc.ConfirmSave("x.zmr"));
        EXPECT_TRUE(services.messages.empty());
        EXPECT_EQ(Reopened(Save()).size(), count);
    }
    EXPECT_GT(whole, 300);
}

// The order worked out when the save was confirmed is not taken once the table has changed
// since: the order added after it is written, in its place.
TEST_F(RoundTrip, TableChangedAfterTheConfirmationIsPlannedAgain) {
    const std::vector<Record> file = {{1, "Gutschrift", "K", 1, 0, -1000, "F"},
                                      {2, "Groß", "K", 63, 0, 150500, "G", 2}};
    const std::vector<std::function<void(COrderTable&)>> changes = {
        [](COrderTable& t) { t.AddInternal(5, "Neu", "K", 1, 7); },
        [](COrderTable& t) { t.AddInternal(0, "Neu", "K", 1, 7); },
        [](COrderTable& t) { t.AddExternal(3, "Gutschrift", "K", 1, "F", -1000); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Load(File(file))) << reason;
        EXPECT_TRUE(doc.ConfirmSave("x.zmr"));
        changes[i](doc.m_orderTable);
        const std::vector<OrderData> expected = Orders(doc);
        EXPECT_EQ(Ids(Reopened(Save())), Ids(expected));
    }
}

// A file whose records replay whole in descending ID order is written back byte for byte: the
// writer changes the order only where it must.
TEST_F(RoundTrip, FilesThatReplayWholeAreWrittenBackUnchanged) {
    const std::vector<std::vector<Record>> files = {
        {},
        {{9, "Dach", "K1", 5, 42, 0, "", 1}, {4, "Fenster", "K2", 63, 0, 100000, "Glas", 2}},
        {{3, "Gutschrift", "K", 1, 0, -1000, "F"},
         {2, "Groß", "K", 63, 0, 150500, "G"},
         {0, "Intern", "K", 1, 0, 0, "", 3}},
        // The whole budget: one day at the highest rate, and the rest.
        {{7, "", "", 1, 0, CBudget::kMaxDailyRate, "F"},
         {6, "", "", 63, 0, CBudget::kStartingBudget - CBudget::kMaxDailyRate, "F"}},
    };
    for (const auto& records : files) {
        const QByteArray bytes = File(records);
        ASSERT_TRUE(Load(bytes)) << reason;
        EXPECT_EQ(Save(), bytes);
    }
}

// An order that was paid for by a credit now deleted cannot come back in any order of the
// records: the save asks first, names the order, and "Nein" (the default) writes nothing.
TEST_F(RoundTrip, SaveThatWouldLoseOrdersAsksFirstAndNamesThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.zmr");
    struct Loss {
        const char* name;
        std::vector<Record> file;
        const char* text;
    };
    const std::vector<Loss> cases = {
        {"the credit replaced by an internal order with its ID",
         {{1, "Gutschrift", "K", 1, 0, -1000, "F"},
          {2, "Groß", "K", 63, 0, 150500, "G"},
          {1, "Intern", "K", 1, 5}},
         "Die Aufträge passen in keiner Reihenfolge ins Budget: Beim nächsten Öffnen würde es "
         "einen davon ablehnen; er ginge verloren.\nAuftrags-ID: 2\nTrotzdem speichern?"},
        {"two orders paid for by a credit that was replaced",
         {{1, "Gutschrift", "K", 1, 0, -300000, "F"},
          {2, "", "", 63, 0, 150000, "G"},
          {3, "", "", 63, 0, 150000, "G"},
          {4, "", "", 63, 0, 150000, "G"},
          {1, "Intern", "K", 1, 5}},
         "Die Aufträge passen in keiner Reihenfolge ins Budget: Beim nächsten Öffnen würde es 2 "
         "davon ablehnen; sie gingen verloren.\nAuftrags-IDs: 3 und 2\nTrotzdem speichern?"},
    };
    for (const Loss& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        services.messages.clear();
        ASSERT_TRUE(Load(File(c.file))) << reason;
        doc.SetModifiedFlag(true);
        EXPECT_FALSE(doc.DoSave(path.toStdString()));
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text, c.text);
        EXPECT_EQ(services.messages[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        EXPECT_TRUE(doc.IsModified());

        // "Ja": saved as asked, and the named orders are the only ones the next open refuses.
        services.SetNextAnswer(platform::IDYES);
        EXPECT_TRUE(doc.DoSave(path.toStdString()));
        EXPECT_FALSE(doc.IsModified());
        CZelmoraDoc again;
        ASSERT_TRUE(again.OnOpenDocument(path.toStdString()));
        EXPECT_EQ(Orders(again).size() + again.LoadRefusals().size(), Orders(doc).size());
    }
}

// The budget's refusals of a load are kept in file order, each with its record, ID, cost and
// effort, and emptied by the next reset.
TEST_F(RoundTrip, LoadRefusalsNameRecordIdCostAndEffort) {
    ASSERT_TRUE(Load(File({{4, "", "", 63, 0, 100000, "F"},
                           {3, "", "", 63, 0, 60000, "F"},
                           {2, "", "", 0, 0, 10, "F"},
                           {1, "", "", 1, 7, 10, "F"},
                           {3, "", "", 1, 0, 100, "F"}})));
    ASSERT_EQ(doc.LoadRefusals().size(), 2u);
    const LoadRefusal first = doc.LoadRefusals()[0];
    const LoadRefusal second = doc.LoadRefusals()[1];
    EXPECT_EQ((std::vector<std::int32_t>{first.record, first.id, first.cost, first.effort}),
              (std::vector<std::int32_t>{2, 3, 60000, 63}));
    EXPECT_EQ((std::vector<std::int32_t>{second.record, second.id, second.cost, second.effort}),
              (std::vector<std::int32_t>{3, 2, 10, 0}));
    EXPECT_EQ(BudgetMessages(), 2u);
    ASSERT_TRUE(Load(File({{1, "A"}})));
    EXPECT_TRUE(doc.LoadRefusals().empty());
    ASSERT_TRUE(Load(File({{2, "", "", 1, 0, 999999, "F"}})));
    ASSERT_EQ(doc.LoadRefusals().size(), 1u);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.LoadRefusals().empty());
}

// The window's document shows the first refusal exactly as the table issues it and then one
// box that counts the rest and names their IDs, shortened when there are many.
TEST_F(RoundTrip, WindowDocumentShowsTheFirstRefusalAndOneBoxForTheRest) {
    doc.SetRefusalMessages(CZelmoraDoc::RefusalMessages::FirstAndSummary);
    const Record refused(0, "", "", 1, 0, CBudget::kMaxDailyRate + 1, "F");
    struct Flood {
        int refusals;
        std::size_t boxes;
        const char* summary;
    };
    const std::vector<Flood> cases = {
        {0, 0, ""},
        {1, 1, ""},
        {2, 2,
         "Das Budget hat beim Öffnen einen weiteren Auftrag abgelehnt; er wurde nicht "
         "geladen.\nAuftrags-ID: 2"},
        {4, 2,
         "Das Budget hat beim Öffnen 3 weitere Aufträge abgelehnt; sie wurden nicht "
         "geladen.\nAuftrags-IDs: 2, 3 und 4"},
        {201, 2,
         "Das Budget hat beim Öffnen 200 weitere Aufträge abgelehnt; sie wurden nicht "
         "geladen.\nAuftrags-IDs: 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "
         "19, 20, 21, … und 180 weitere"},
        {100000, 2,
         "Das Budget hat beim Öffnen 99999 weitere Aufträge abgelehnt; sie wurden nicht "
         "geladen.\nAuftrags-IDs: 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, "
         "19, 20, 21, … und 99979 weitere"},
    };
    for (const Flood& c : cases) {
        SCOPED_TRACE(c.refusals);
        std::vector<Record> records = {{100, "Intern", "K", 1, 1}};
        for (int k = 1; k <= c.refusals; ++k) {
            Record r = refused;
            r.id = k;
            records.push_back(r);
        }
        services.messages.clear();
        ASSERT_TRUE(Load(File(records)));
        EXPECT_EQ(doc.LoadRefusals().size(), static_cast<std::size_t>(c.refusals));
        EXPECT_EQ(Orders(doc).size(), 1u);
        ASSERT_EQ(services.messages.size(), c.boxes);
        if (c.boxes >= 1) {
            EXPECT_EQ(services.messages[0].text, COrderTable::kBudgetMessage);
            EXPECT_EQ(services.messages[0].caption, COrderTable::kBudgetCaption);
            EXPECT_EQ(services.messages[0].icon, platform::MessageIcon::Error);
        }
        if (c.boxes == 2) {
            EXPECT_EQ(services.messages[1].text, c.summary);
            EXPECT_EQ(services.messages[1].caption, COrderTable::kBudgetCaption);
            EXPECT_EQ(services.messages[1].buttons, platform::MessageButtons::Ok);
        }
    }
}

}  // namespace
