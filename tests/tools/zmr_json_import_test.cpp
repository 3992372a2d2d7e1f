#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>

#include "model/budget.h"
#include "model/order_table.h"
#include "tests/support/document_fixture.h"
#include "tests/tools/zmr_process.h"
#include "tools/zmr/csv_text.h"
#include "tools/zmr/json_import.h"

namespace {

using zmr::ImportJson;
using zmr::ImportResult;

// One order of show --json, with fields replaced or added (changes: ',"key":value' pairs).
// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::string Order(const std::string& changes = {}) {
    QJsonObject order =
        QJsonDocument::fromJson(R"({"id":4,"kind":"internal","title":"Dach","costCentre":"K1",)"
                                R"("effort":3,"employeeId":42,"cost":0,"company":"","status":2})")
            .object();
    if (!changes.empty()) {
        const QJsonObject changed =
            QJsonDocument::fromJson(QByteArray::fromStdString("{" + changes.substr(1) + "}"))
                .object();
        for (auto it = changed.begin(); it != changed.end(); ++it) {
            order.insert(it.key(), it.value());
        }
    }
    return QJsonDocument(order).toJson(QJsonDocument::Compact).toStdString();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::string Orders(const std::string& orders) {
    return R"({"orders":[)" + orders +
           R"(],"remainingBudget":150000,"budgetMessages":1,"refused":[{"record":1,"id":9,)"
           R"("cost":999999,"effort":1}]})";
}

TEST(JsonImport, TakesWhatShowWritesAndPassesOverTheBudgetAndRefusals) {
    COrderTable table;
    const ImportResult r = ImportJson(
        Orders(Order() + "," +
               R"({"id":null,"kind":"external","title":"Tor","costCentre":"K2","effort":2,)"
               R"("employeeId":0,"cost":1000,"company":"Metall","status":"erledigt"})"),
        table);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.refusals.empty());
    EXPECT_EQ(r.added, 2);
    OrderData data;
    table.GetOrder(4, data);
    EXPECT_EQ(data.title, "Dach");
    EXPECT_EQ(data.employeeId, 42);
    EXPECT_EQ(data.status, 2);
    // A null ID takes the lowest free one.
    table.GetOrder(0, data);
    EXPECT_EQ(data.company, "Metall");
    EXPECT_EQ(data.status, 3);
    EXPECT_EQ(table.RemainingBudget(), 149000);

    // A null "kind" is no kind given, as null is for every other key.
    COrderTable other;
    const ImportResult nullKind = ImportJson(Orders(Order(R"(,"kind":null)")), other);
    EXPECT_EQ(nullKind.error, "");
    EXPECT_EQ(nullKind.added, 1);
    EXPECT_TRUE(nullKind.refusals.empty());
}

TEST(JsonImport, ErrorsOfTheWholeInputAddNothing) {
    for (const auto& [json, error] : std::vector<std::pair<std::string, std::string>>{
             {"[1]", "Erwartet wird ein JSON-Objekt, wie show --json es schreibt."},
             {R"({"orders":[],"extra":1})", "Unbekannter Schlüssel „extra“ im JSON-Objekt."},
             {R"({"remainingBudget":5})", "„orders“ fehlt."},
             {R"({"orders":{}})", "„orders“ ist keine Liste."},
             {R"({"orders":[],"orders":[]})", "„orders“ steht doppelt da."},
             {R"({"orders":[{"id":1}} )", "Kein gültiges JSON (Fehler bei Byte 19)."},
             {R"({"orders":[{"id":tru}]})", "Kein gültiges JSON (Fehler bei Byte 18)."},
             {R"({"orders":[]} x)", "Kein gültiges JSON (Fehler bei Byte 14)."},
             {R"({"refused":[}],"orders":[]})", "Kein gültiges JSON (Fehler bei Byte 11)."},
             // The values passed over are JSON too.
             {R"({"remainingBudget":x,"orders":[]})", "Kein gültiges JSON (Fehler bei Byte 19)."},
             {R"({"orders":[],"refused":[1 2]})", "Kein gültiges JSON (Fehler bei Byte 27)."},
         }) {
        SCOPED_TRACE(json);
        COrderTable table;
        const ImportResult r = ImportJson(json, table);
        EXPECT_EQ(r.error, error);
        EXPECT_EQ(table.OrderCount(), 0);
    }
    COrderTable table;
    const ImportResult r = ImportJson(Orders(Order()).substr(0, 30), table);
    EXPECT_EQ(r.error.rfind("Kein gültiges JSON (Fehler bei Byte ", 0), 0u) << r.error;
    EXPECT_EQ(table.OrderCount(), 0);
}

// Each refusal names the order's index in "orders"; the others are added.
TEST(JsonImport, RefusedOrdersByTheRowRulesAndTheirTypes) {
    const std::string rateAbove = std::to_string(CBudget::kMaxDailyRate + 1);  // at one day
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Order(R"(,"colour":"rot")"), "Unbekannter Schlüssel „colour“."},
        {"7", "Der Auftrag ist kein JSON-Objekt."},
        {Order(R"(,"effort":"3")"), "„effort“ muss eine Zahl sein."},
        {Order(R"(,"title":5)"), "„title“ muss ein Text sein."},
        {Order(R"(,"status":true)"), "„status“ muss eine Zahl oder ein Wort sein."},
        {Order(R"(,"kind":"both")"), "„kind“ muss „internal“ oder „external“ sein."},
        {Order(R"(,"kind":"external")"),
         "„kind“ ist „external“, aber der Auftrag hat keinen Firmennamen."},
        {Order(R"(,"title":"")"), "Der Titel wurde nicht eingegeben!"},
        {Order(R"(,"effort":1.5)"), "Aufwand „1.5“ ist keine ganze Zahl."},
        {Order(R"(,"effort":366)"), "Bitte Aufwand zwischen 1 und 365 eingeben!"},
        {Order(R"(,"status":4)"),
         "Ungültiger Status „4“ (0 bis 3 oder vergeben, in Arbeit, abgenommen, erledigt)."},
        {Order(R"(,"id":-1)"), "Ungültige Auftrags-ID „-1“ (erlaubt sind 0 bis 16777215)."},
        {Order(R"(,"id":1)"), "Die Auftrags-ID 1 ist schon vergeben."},
        {Order(R"(,"title":"日本")"),
         "Titel enthält ein Zeichen, das eine Auftragsdatei nicht speichern kann."},
        // A key given twice could mean either value; escapes spell the same key.
        {R"({"title":"A","costCentre":"K","effort":1,"employeeId":5,"title":"B"})",
         "„title“ steht doppelt da."},
        {R"({"title":"A","costCentre":"K","effort":1,"employeeId":5,"eff\u006frt":2})",
         "„effort“ steht doppelt da."},
        // A lone surrogate is no character; it must not turn into another one.
        {Order(R"(,"title":"a\ud800b")"), "„title“ enthält ein einzelnes UTF-16-Surrogat."},
        {Order(R"(,"kind":"external","employeeId":0,"cost":)" + rateAbove +
               R"(,"effort":1,"company":"F")"),
         "Abgebrochen wegen Budgetüberschreitung... (Kosten " + rateAbove +
             ", Aufwand 1, verbleibendes Budget 150000)"},
    };
    for (const auto& [order, reason] : cases) {
        SCOPED_TRACE(order);
        COrderTable table;
        table.AddInternal(1, "Alt", "K", 1, 1);
        const ImportResult r = ImportJson(Orders(Order(R"(,"id":0)") + "," + order), table);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.added, 1);
        ASSERT_EQ(r.refusals.size(), 1u);
        EXPECT_EQ(r.refusals[0].line, 1);
        EXPECT_EQ(r.refusals[0].reason, reason);
        EXPECT_EQ(table.OrderCount(), 2);
    }
}

// The input read as it goes: a value cut at any byte by the reads gives what the whole input
// gives, and a failed read fails the input.
TEST(JsonImport, ReadsInPiecesAsTheWholeInputReads) {
    const std::string json = "\xEF\xBB\xBF" +
                             Orders(Order(R"(,"title":"a\\\"}]{b")") + " , " +
                                    Order(R"(,"id":5,"effort":0)") + "," + "[1]") +
                             " \n";
    COrderTable whole;
    const ImportResult expected = ImportJson(json, whole);
    ASSERT_EQ(expected.error, "");
    ASSERT_EQ(expected.added, 1);
    ASSERT_EQ(expected.refusals.size(), 2u);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
        SCOPED_TRACE(piece);
        std::size_t at = 0;
        COrderTable table;
        const ImportResult r = ImportJson(
            [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
                const std::size_t n = std::min({piece, size, json.size() - at});
                std::copy_n(json.data() + at, n, buffer);
                at += n;
                return static_cast<std::ptrdiff_t>(n);
            },
            table);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.added, 1);
        ASSERT_EQ(r.refusals.size(), 2u);
        EXPECT_EQ(r.refusals[0].reason, expected.refusals[0].reason);
        EXPECT_EQ(r.refusals[1].line, 2);
        OrderData data;
        table.GetOrder(4, data);
        EXPECT_EQ(data.title, "a\\\"}]{b");
    }
    int reads = 0;
    COrderTable table;
    const ImportResult failed = ImportJson(
        [&](char* buffer, std::size_t) -> std::ptrdiff_t {
            if (reads++ > 0) {
                return -1;
            }
            buffer[0] = '{';
            return 1;
        },
        table);
    EXPECT_EQ(failed.error, "Die Datei kann nicht gelesen werden.");
}

// An order longer than the CSV import's bound on a line is refused by its index and passed
// over without being held, and so is a value passed over; what comes after is read as ever.
TEST(JsonImport, OrdersBeyondTheBoundArePassedOver) {
    const std::size_t bound = zmr::CsvReader::kMaxRecordBytes;
    const std::string huge = Order(R"(,"id":7,"title":")" + std::string(bound, 'x') + "\"");
    const std::string json = R"({"refused":[")" + std::string(bound, 'r') + R"("],"orders":[)" +
                             huge + "," + Order(R"(,"id":5)") + "]}";
    std::size_t at = 0;
    COrderTable table;
    const ImportResult r = ImportJson(
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            const std::size_t n = std::min(size, json.size() - at);
            std::copy_n(json.data() + at, n, buffer);
            at += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        table);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.added, 1);
    ASSERT_EQ(r.refusals.size(), 1u);
    EXPECT_EQ(r.refusals[0].line, 0);
    EXPECT_EQ(r.refusals[0].reason,
              "Der Auftrag ist länger als 16 MiB; so lange Aufträge liest der Import nicht.");
    EXPECT_TRUE(table.IsFree(7));
    EXPECT_FALSE(table.IsFree(5));

    // The bound is on the order's text: at it the order is read, one byte over it is not.
    const std::size_t frame = Order(R"(,"title":"")").size();
    for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(extra);
        const std::string order =
            Order(R"(,"title":")" + std::string(bound + extra - frame, 't') + "\"");
        ASSERT_EQ(order.size(), bound + extra);
        COrderTable one;
        const ImportResult edge = ImportJson(R"({"orders":[)" + order + "]}", one);
        EXPECT_EQ(edge.added, extra == 0 ? 1 : 0);
        EXPECT_EQ(edge.refused, extra == 0 ? 0 : 1);
    }

    // Brackets nested beyond what any parser takes are an error, not memory.
    COrderTable deep;
    const ImportResult nested =
        ImportJson(R"({"orders":[)" + std::string(1 << 20, '[') + "]}", deep);
    EXPECT_EQ(nested.error.rfind("Kein gültiges JSON (Fehler bei Byte ", 0), 0u) << nested.error;
}

using ZmrJson = ZmrFiles;

ZmrResult ZmrWithInput(const QStringList& args, const QByteArray& input) {
    QProcess process;
    process.start(QStringLiteral(ZMR_PATH), args);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// show --json into import --json gives the same document, by standard input as well; a refused
// order names its index and writes nothing unless --keep-valid.
TEST_F(ZmrJson, ShowThenImportGivesBackTheSameFile) {
    const QByteArray bytes = File({{7, "Fenster", "K2", 2, 0, 1000, "Glas", 1},
                                   {3, "Tür\x84\"\\", "K\x01", 5, 42, 0, "", 3},
                                   {0, " ", "K1", 365, 2147483647, 0, "", 0}});
    const QString original = Write("a.zmr", bytes);
    const ZmrResult json = Zmr({"show", "--json", original});
    ASSERT_EQ(json.exitCode, 0);
    const QString copy = dir.filePath("b.zmr");
    const ZmrResult in = ZmrWithInput({"import", "--json", "-", copy}, json.out);
    ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
    EXPECT_EQ(in.out, "3 Aufträge übernommen, verbleibendes Budget 149000\n");
    EXPECT_EQ(Read(copy), bytes);

    QByteArray broken = json.out;
    broken.replace("\"effort\":365", "\"effort\":0");
    const QString other = dir.filePath("c.zmr");
    const ZmrResult refused = ZmrWithInput({"import", "--json", "-", other}, broken);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(refused.err),
              "orders[0]: Bitte Aufwand zwischen 1 und 365 eingeben!\nNichts geschrieben: 1 "
              "Auftrag abgelehnt (--keep-valid schreibt die übrigen).\n");
    EXPECT_FALSE(QFile::exists(other));
    // Options of the CSV import that mean nothing here.
    EXPECT_EQ(Zmr({"import", "--json", "--raw", original, copy}).exitCode, 2);
    EXPECT_EQ(Zmr({"import", "--json", "--csv", original, copy}).exitCode, 2);
}

}  // namespace
