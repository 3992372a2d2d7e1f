/*
 * Checks list rows whose texts come from an outside source at the moment they are read. The
 * fixture builds a three-column list and a source of four keys; Append gives the list's model the
 * source's address and row count, and from then on each test changes the source's map or the list
 * and reads cells back. A row that is written through the list keeps the written text, while the
 * rows left alone follow the map.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/list_ctrl.h"
#include "tests/support/gui_application.h"

using platform::CListCtrl;

namespace {

// Rows whose texts live elsewhere: the keys 3, 5, 8, 13 and "T<key>" from a map that the test
// may change.
class Source : public platform::ListRowSource {
  public:
    int CellCount() const override { return 2; }
    void Cell(std::size_t row, int column, std::string& text) const override {
        // Counts reads so that a test can tell when the list asks; Cell is const, hence the
        // mutable counter.
        ++reads;
        const std::uint32_t key = keys.at(row);
        // Any column but 0 yields the title, so a list that asked for column 2 would show "T8"
        // there rather than an empty cell. A row or key that is not held makes at() throw.
        text = column == 0 ? std::to_string(key) : titles.at(key);
    }
    std::vector<std::uint32_t> keys{3, 5, 8, 13};
    std::map<std::uint32_t, std::string> titles;
    mutable int reads = 0;
};

class ListSourceRows : public testing::Test {
  protected:
// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    void SetUp() override {
        list.Create(platform::LVS_REPORT | platform::LVS_SINGLESEL, nullptr);
        list.InsertColumn(0, "A", platform::LVCFMT_LEFT, 50);
        list.InsertColumn(1, "B", platform::LVCFMT_LEFT, 120);
        // One column more than CellCount reports, which gives the tests a cell that the source
        // does not cover.
        list.InsertColumn(2, "C", platform::LVCFMT_LEFT, 80);
        for (std::uint32_t key : {3u, 5u, 8u, 13u}) {
            source.titles[key] = "T" + std::to_string(key);
        }
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    void Append() {
        list.Model().AppendSourceRows(&source, source.keys.size());
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            texts.push_back(list.GetItemText(row, column));
        }
        return texts;
    }

    QApplication& application = testsupport::GuiApplication();
    // Declared before the list and so destroyed after it: the model is given a pointer to this
    // object.
    Source source;
    CListCtrl list;
};

TEST_F(ListSourceRows, ShowWhatTheSourceHoldsWhenAskedAndNothingBefore) {
    Append();
    // Must come before the first Column call, which itself reads cells and raises the counter.
    EXPECT_EQ(source.reads, 0);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "5", "8", "13"}));
    source.titles[8] = "geändert";
    EXPECT_EQ(list.GetItemText(2, 1), "geändert");
    EXPECT_EQ(list.model()->data(list.model()->index(2, 1)).toString(),
              QString::fromUtf8("geändert"));
    // Cells beyond the source's are empty, as unset cells are.
    EXPECT_EQ(list.GetItemText(2, 2), "");
    EXPECT_EQ(list.GetItemText(4, 0), "");
}

TEST_F(ListSourceRows, AWrittenRowKeepsItsOwnTextsAndTheOthersStayLive) {
    Append();
    ASSERT_TRUE(list.SetItemText(1, 1, "getippt"));
    source.titles[5] = "später";
    source.titles[3] = "auch später";
    EXPECT_EQ(list.GetItemText(1, 1), "getippt");
    EXPECT_EQ(list.GetItemText(1, 0), "5");
    EXPECT_EQ(list.GetItemText(0, 1), "auch später");
}

TEST_F(ListSourceRows, InsertsAboveAndAmongThemKeepTheRowOrder) {
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    Append();
    list.SetItemText(2, 1, "acht");
    list.InsertItem(0, "oben");
    list.InsertItem(3, "mitten");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"oben", "3", "5", "mitten", "8", "13"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"", "T3", "T5", "", "acht", "T13"}));
    // The source's row 3 now stands at list row 5. Asking the source for row 5 would throw, as it
    // has only four keys.
    source.titles[13] = "neu";
    EXPECT_EQ(list.GetItemText(5, 1), "neu");
    // One signal for the four appended rows together and one for each InsertItem; SetItemText adds
    // none.
    EXPECT_EQ(inserted.count(), 3);
}

TEST_F(ListSourceRows, ColumnsAndResetsTreatThemAsStoredRows) {
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    Append();
    list.DeleteColumn(0);
    // The titles move to list column 0, though the source still knows them as its column 1.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"T3", "T5", "T8", "T13"}));
    list.SetRedraw(false);
    list.DeleteAllItems();
    Append();
    list.SetRedraw(true);
    EXPECT_EQ(list.GetItemCount(), 4);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    list.Model().AppendSourceRows(&source, 0);
    EXPECT_EQ(list.GetItemCount(), 0);
}

}  // namespace
