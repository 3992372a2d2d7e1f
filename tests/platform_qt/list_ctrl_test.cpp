#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/list_ctrl.h"
#include "platform/qt/view.h"
#include "tests/support/gui_application.h"

using platform::CListCtrl;

namespace {

// After a key: exactly one row selected, and the selection mark on it.
void ExpectOnlySelected(const CListCtrl& list, int row, int key) {
    const auto selected = list.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1) << key;
    EXPECT_EQ(selected.first().row(), row) << key;
    EXPECT_EQ(list.GetSelectionMark(), row) << key;
}

// A report list with three columns, shown, so that clicks and keys reach it.
class ListCtrlTest : public testing::Test {
  protected:
    void SetUp() override {
        list.Create(platform::LVS_REPORT | platform::LVS_SINGLESEL, nullptr);
        list.SetExtendedStyle(platform::LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, "A", platform::LVCFMT_LEFT, 50);
        list.InsertColumn(1, "B", platform::LVCFMT_LEFT, 120);
        list.InsertColumn(2, "C", platform::LVCFMT_LEFT, 80);
        list.resize(400, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    void AddRows(int count) {
        for (int i = count - 1; i >= 0; --i) {
            list.InsertItem(0, std::to_string(i));
            list.SetItemText(0, 1, "Titel " + std::to_string(i));
            list.SetItemText(0, 2, "K" + std::to_string(i));
        }
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    void ClickRow(int row) {
        const QRect cell = list.visualRect(list.model()->index(row, 1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    QApplication& application = testsupport::GuiApplication();
    CListCtrl list;
};

TEST_F(ListCtrlTest, CellsKeepTheirTextsAndUnsetCellsAreEmpty) {
    AddRows(2);
    list.InsertItem(5, "ans Ende");  // beyond the end: appended
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "0");
    EXPECT_EQ(list.GetItemText(1, 1), "Titel 1");
    EXPECT_EQ(list.GetItemText(2, 0), "ans Ende");
    EXPECT_EQ(list.GetItemText(2, 2), "");
    EXPECT_EQ(list.GetItemText(7, 0), "");
    EXPECT_FALSE(list.SetItemText(7, 1, "x"));
    EXPECT_EQ(list.InsertItem(-1, "x"), -1);
    // Long and non-ASCII texts survive the compact storage.
    const std::string longText(300, 'z');
    ASSERT_TRUE(list.SetItemText(0, 1, longText));
    ASSERT_TRUE(list.SetItemText(0, 2, "Größe äöü €"));
    EXPECT_EQ(list.GetItemText(0, 1), longText);
    EXPECT_EQ(list.GetItemText(0, 2), "Größe äöü €");
    EXPECT_EQ(list.GetItemText(0, 0), "0");
    EXPECT_EQ(list.model()->data(list.model()->index(0, 2)).toString(),
              QString::fromUtf8("Größe äöü €"));
}

TEST_F(ListCtrlTest, ModelPassesTheItemModelTesterThroughAllOperations) {
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    AddRows(3);
    list.SetRedraw(false);
    list.DeleteAllItems();
    AddRows(5);
    list.SetRedraw(true);
    list.InsertItem(2, "mitten");
    list.SetItemText(2, 2, "neu");
    list.DeleteColumn(1);
    list.InsertColumn(1, "B2", platform::LVCFMT_RIGHT, 60);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnCount(), 3);
}

TEST_F(ListCtrlTest, FillWithRedrawOffSendsOneResetAndNoRowSignals) {
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
    list.header()->resizeSection(1, 222);
    list.SetRedraw(false);
    list.DeleteAllItems();
    AddRows(1000);
    list.SetRedraw(true);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(list.GetItemCount(), 1000);
    EXPECT_EQ(list.GetItemText(999, 0), "999");
    // The reset leaves the columns as they were, widths included.
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnWidth(0), 50);
    EXPECT_EQ(list.GetColumnWidth(1), 222);
    // Outside the bracket a single insert is one ordinary insert.
    list.InsertItem(0, "oben");
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(ListCtrlTest, TypicalRowsAreStoredCompactly) {
    for (int i = 0; i < 1000; ++i) {
        list.InsertItem(0, std::to_string(i));
        list.SetItemText(0, 1, "Wartung der Lüftungsanlage Gebäude " + std::to_string(i % 9));
        list.SetItemText(0, 2, "KST-4711");
    }
    // Texts plus a few bytes of lengths per row; no per-cell objects.
    const std::size_t textBytes = 1000 * (3 + 37 + 8);
    EXPECT_LE(list.Model().RowBytes(), textBytes + 1000 * 6);
    static_assert(sizeof(std::unique_ptr<char[]>) == sizeof(void*));
}

TEST_F(ListCtrlTest, RowsKeepTheirTextsWhenRewrittenAndWhenAColumnGoes) {
    AddRows(50);
    // Rewriting stored rows again and again leaves their old copies behind until the store
    // compacts; every text must survive that move, short and long ones alike.
    const std::string longText(3000, 'w');
    for (int round = 0; round < 40; ++round) {
        for (int row = 0; row < 50; ++row) {
            const std::string text =
                row % 7 == 0 ? longText
                             : "Runde " + std::to_string(round) + " Zeile " + std::to_string(row);
            ASSERT_TRUE(list.SetItemText(row, 1, text));
        }
    }
    for (int row = 0; row < 50; ++row) {
        EXPECT_EQ(list.GetItemText(row, 0), std::to_string(row));
        EXPECT_EQ(list.GetItemText(row, 1),
                  row % 7 == 0 ? longText : "Runde 39 Zeile " + std::to_string(row));
        EXPECT_EQ(list.GetItemText(row, 2), "K" + std::to_string(row));
    }
    EXPECT_LE(list.Model().RowBytes(), 50u * (8 + 16 + 3) + 8 * 3000);

    // A cell set beyond the row's last one leaves the cells between empty.
    ASSERT_TRUE(list.SetItemText(3, 5, "weit"));
    EXPECT_EQ(list.GetItemText(3, 4), "");
    EXPECT_EQ(list.GetItemText(3, 5), "weit");

    // Deleting a column moves the later cells of every row one to the left.
    ASSERT_TRUE(list.DeleteColumn(1));
    EXPECT_EQ(list.GetItemText(0, 1), "K0");
    EXPECT_EQ(list.GetItemText(3, 4), "weit");
    EXPECT_EQ(list.GetItemText(49, 0), "49");
    EXPECT_EQ(list.GetItemText(49, 1), "K49");
}

TEST_F(ListCtrlTest, SelectionMarkFollowsTheUsersLastSelection) {
    AddRows(5);
    EXPECT_EQ(list.GetSelectionMark(), -1);

    ClickRow(2);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetSelectionMark(), 3);

    // Rows inserted above move the mark down with its row; rows below leave it.
    list.InsertItem(0, "neu");
    EXPECT_EQ(list.GetSelectionMark(), 4);
    EXPECT_EQ(list.GetItemText(list.GetSelectionMark(), 0), "3");
    list.InsertItem(6, "unten");
    EXPECT_EQ(list.GetSelectionMark(), 4);

    // Taking the highlight away (Ctrl+click on the selected row) keeps the mark.
    const QRect cell = list.visualRect(list.model()->index(4, 1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    EXPECT_TRUE(list.selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(list.GetSelectionMark(), 4);
    // With no row highlighted, Down moves on from the marked row instead of staying on it.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetSelectionMark(), 5);

    list.DeleteAllItems();
    EXPECT_EQ(list.GetSelectionMark(), -1);
}

TEST_F(ListCtrlTest, KeysMoveFromRowToRowAsInAList) {
    AddRows(30);
    ClickRow(5);
    list.setFocus();
    struct Step {
        Qt::Key key;
        int row;  // the selected row and mark afterwards
    };
    const Step steps[] = {
        {Qt::Key_End, 29}, {Qt::Key_Up, 28},   {Qt::Key_Home, 0},
        {Qt::Key_Down, 1}, {Qt::Key_Right, 1}, {Qt::Key_Left, 1},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&list, step.key);
        ExpectOnlySelected(list, step.row, step.key);
    }
    // At the end of the list the top row still starts at the top edge, nothing cut off, also
    // when the rows do not fill the height exactly.
    list.resize(400, 300 + list.rowHeight(0) / 2);
    QApplication::processEvents();
    QTest::keyClick(&list, Qt::Key_End);
    ASSERT_GT(list.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list.rowViewportPosition(list.rowAt(0)), 0);
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.model()->index(29, 0))));
    // Tab leaves the list instead of walking its cells.
    EXPECT_FALSE(list.tabKeyNavigation());
    // Every row is one line of text high, with room for the text.
    EXPECT_GE(list.rowHeight(0), list.fontMetrics().height());
    EXPECT_EQ(list.rowHeight(29), list.rowHeight(0));
}

// A notification as code, row and column.
using Notice = std::array<int, 3>;

std::function<void(platform::NMLISTVIEW&)> Recorder(std::vector<Notice>& notices) {
    return [&notices](platform::NMLISTVIEW& n) {
        notices.push_back({n.hdr.code, n.iItem, n.iSubItem});
    };
}

TEST_F(ListCtrlTest, DoubleAndRightClicksAreReportedWhereverTheyLand) {
    AddRows(2);
    std::vector<Notice> notices;
    list.SetNotifyHandler(Recorder(notices));
    const QPoint onRow = list.visualRect(list.model()->index(1, 2)).center();
    const QPoint belowRows(10, list.viewport()->height() - 5);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, belowRows);
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, onRow);
    QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, belowRows);
    // Each with the cell under the mouse, or none.
    EXPECT_EQ(notices, (std::vector<Notice>{{platform::NM_DBLCLK, 1, 2},
                                            {platform::NM_DBLCLK, -1, -1},
                                            {platform::NM_RCLICK, 1, 2},
                                            {platform::NM_RCLICK, -1, -1}}));
    // Neither edits a cell.
    EXPECT_EQ(list.indexWidget(list.model()->index(1, 1)), nullptr);
    EXPECT_EQ(list.GetItemText(1, 1), "Titel 1");
}

TEST_F(ListCtrlTest, EditKeysCopyNothingAndHeaderClicksDoNotSort) {
    AddRows(3);
    ClickRow(1);
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("vorher"));

    const QHeaderView* header = list.header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(list.GetItemText(0, 0), "0");
    EXPECT_EQ(list.GetItemText(2, 0), "2");
    // Nor does it select the column: the row chosen before stays the one selection.
    const auto selected = list.selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 1);
    EXPECT_EQ(list.GetSelectionMark(), 1);
}

// A list view's notification handler gets what its list sent: the code with the row and the
// column.
TEST(ListViewNotifications, ReachTheViewWithTheirCell) {
    testsupport::GuiApplication();
    class View : public platform::CListView {
      public:
        std::vector<Notice> notices;
        bool OnNotify(platform::NMHDR* pNMHDR, platform::LRESULT* pResult) override {
            const auto* item = reinterpret_cast<const platform::NMLISTVIEW*>(pNMHDR);
            notices.push_back({item->hdr.code, item->iItem, item->iSubItem});
            *pResult = 0;
            return true;
        }
    };
    QWidget parent;
    View view;
    ASSERT_TRUE(view.Create({platform::LVS_REPORT, "Liste"}, &parent));
    CListCtrl& list = view.GetListCtrl();
    list.InsertColumn(0, "A", platform::LVCFMT_LEFT, 50);
    list.InsertColumn(1, "B", platform::LVCFMT_LEFT, 120);
    list.InsertItem(0, "0");
    list.InsertItem(1, "1");
    list.resize(300, 200);
    parent.resize(300, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                       list.visualRect(list.model()->index(1, 1)).center());
    EXPECT_EQ(view.notices, (std::vector<Notice>{{platform::NM_DBLCLK, 1, 1}}));
}

// The keyboard's double-click and right-click: Enter (also on the keypad) reports NM_RETURN,
// the Menu key and Shift+F10 NM_RCLICK; the same keys with other modifiers report nothing.
TEST_F(ListCtrlTest, EnterMenuKeyAndShiftF10AreReportedToTheView) {
    AddRows(3);
    ClickRow(1);
    list.setFocus();
    std::vector<Notice> notices;
    list.SetNotifyHandler(Recorder(notices));
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Menu, Qt::NoModifier},   {Qt::Key_F10, Qt::ShiftModifier},
        {Qt::Key_F10, Qt::NoModifier},    {Qt::Key_Return, Qt::ControlModifier},
        {Qt::Key_Menu, Qt::AltModifier},
    };
    for (const Key& key : keys) {
        QTest::keyClick(&list, key.key, key.modifiers);
    }
    // Each with the current cell.
    const int row = list.currentIndex().row();
    const int column = list.currentIndex().column();
    EXPECT_EQ(row, 1);
    EXPECT_EQ(notices, (std::vector<Notice>{{platform::NM_RETURN, row, column},
                                            {platform::NM_RETURN, row, column},
                                            {platform::NM_RCLICK, row, column},
                                            {platform::NM_RCLICK, row, column}}));
    // The keys change neither the selection nor the mark.
    EXPECT_EQ(list.GetSelectionMark(), 1);
    ASSERT_EQ(list.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(list.selectionModel()->selectedRows().first().row(), 1);
}

// Records what the list's viewport repaints.
class PaintRecorder : public QObject {
  public:
    QRegion painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

// The list frames the current row across all its cells. When the focus has marked row 0 as
// current and a click then chooses row 3, both rows are repainted from edge to edge, so the
// old row keeps no band of the frame: its edges look like those of a row that never had it.
TEST_F(ListCtrlTest, ChangingTheCurrentRowRepaintsBothRowsCompletely) {
    AddRows(5);
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // The focus arrives with rows to mark, as when the user tabs into a filled list.
    list.clearFocus();
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.hasFocus());
    ASSERT_EQ(list.currentIndex().row(), 0);
    ASSERT_TRUE(list.selectionModel()->selectedRows().isEmpty());
    QTest::qWait(50);

    PaintRecorder recorder;
    list.viewport()->installEventFilter(&recorder);
    ClickRow(3);
    QTest::qWait(50);
    list.viewport()->removeEventFilter(&recorder);
    ASSERT_EQ(list.currentIndex().row(), 3);
    for (const int row : {0, 3}) {
        const QRect whole(0, list.rowViewportPosition(row), list.viewport()->width(),
                          list.rowHeight(row));
        EXPECT_TRUE((QRegion(whole) - recorder.painted).isEmpty())
            << "row " << row << " only partly repainted";
    }

    // What the screen shows: the top and bottom lines of row 0, where a frame would run, are
    // those of row 1, which was never current.
    const QImage shown = list.screen()->grabWindow(list.winId()).toImage();
    if (shown.isNull()) {
        return;
    }
    const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
    const auto line = [&](int y) {
        QImage band = shown.copy(origin.x(), origin.y() + y, list.viewport()->width(), 1);
        return band.convertToFormat(QImage::Format_RGB32);
    };
    const int height = list.rowHeight(0);
    EXPECT_EQ(line(list.rowViewportPosition(0)), line(list.rowViewportPosition(1)));
    EXPECT_EQ(line(list.rowViewportPosition(0) + height - 1),
              line(list.rowViewportPosition(1) + height - 1));
}

// Records the first cells the list paints, top to bottom, by their texts.
struct PaintedCells {
    std::vector<std::string> texts;
    std::map<std::string, QStyle::State> states;  // by text
};
class PaintedFirstCells : public QStyledItemDelegate {
  public:
    mutable PaintedCells cells;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        cells.texts.push_back(index.data().toString().toStdString());
        cells.states[cells.texts.back()] = option.state;
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// Rows numbered 0, 1, 2, ... in their first cell, read when shown.
class NumberedRows : public platform::ListRowSource {
  public:
    int CellCount() const override { return 1; }
    void Cell(std::size_t row, int column, std::string& text) const override {
        (void)column;
        text = std::to_string(row);
    }
};

// A list of many rows, filled as the view fills it: redraw off, the rows from a source, one
// reset.
class LongListTest : public ListCtrlTest {
  protected:
    static constexpr int kRows = 100000;

    void SetUp() override {
        ListCtrlTest::SetUp();
        list.SetRedraw(false);
        list.DeleteAllItems();
        list.Model().AppendSourceRows(&numbers, kRows);
        list.SetRedraw(true);
        QApplication::processEvents();
        rowHeight = list.rowHeight(0);
        ASSERT_GT(rowHeight, 0);
        // Rows wholly inside the viewport.
        visible = list.viewport()->height() / rowHeight;
        ASSERT_GT(visible, 3);
    }
    // The rows go before their source.
    void TearDown() override { list.DeleteAllItems(); }

    // The first cells of one paint of the whole viewport.
    std::vector<std::string> Paint() { return Recorded().texts; }

    // The style state each first cell in view is painted with, by its text.
    std::map<std::string, QStyle::State> PaintedStates() { return Recorded().states; }

    PaintedCells Recorded() {
        PaintedFirstCells recorder;
        list.setItemDelegateForColumn(0, &recorder);
        list.viewport()->repaint();
        list.setItemDelegateForColumn(0, nullptr);
        return recorder.cells;
    }

    static std::vector<std::string> Numbers(int first, int count) {
        std::vector<std::string> texts;
        for (int i = first; i < first + count; ++i) {
            texts.push_back(std::to_string(i));
        }
        return texts;
    }

    NumberedRows numbers;
    int rowHeight = 0;
    int visible = 0;
};

// Every row is as high as the next, so the view keeps nothing per row: the row header holds
// no sections, and the rows under a point, in the viewport and on the scroll bar follow from
// the row height alone.
TEST_F(LongListTest, RowsCostTheViewNothingAndArePlacedByTheirHeight) {
    EXPECT_EQ(list.verticalHeader()->count(), 0);
    QScrollBar* bar = list.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), kRows - visible);
    EXPECT_EQ(bar->pageStep(), visible);

    list.scrollTo(list.model()->index(50000, 0), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(bar->value(), 50000);
    EXPECT_EQ(list.rowAt(0), 50000);
    EXPECT_EQ(list.rowViewportPosition(50002), 2 * rowHeight);
    EXPECT_EQ(list.indexAt(QPoint(5, 2 * rowHeight + rowHeight / 2)).row(), 50002);
    EXPECT_EQ(list.visualRect(list.model()->index(50002, 1)).top(), 2 * rowHeight);
    const std::vector<std::string> painted = Paint();
    ASSERT_GE(painted.size(), static_cast<std::size_t>(visible));
    ASSERT_LE(painted.size(), static_cast<std::size_t>(visible + 1));
    EXPECT_EQ(painted, Numbers(50000, static_cast<int>(painted.size())));

    ClickRow(50003);
    EXPECT_EQ(list.GetSelectionMark(), 50003);
    EXPECT_EQ(bar->value(), 50000);

    // A row that is only half in view is scrolled in with its lower edge at the bottom.
    list.scrollTo(list.model()->index(50000 + visible, 0));
    EXPECT_EQ(bar->value(), 50001);
    list.scrollToBottom();
    EXPECT_EQ(list.rowAt(0), kRows - visible);
    EXPECT_EQ(list.rowAt(visible * rowHeight - 1), kRows - 1);
    EXPECT_EQ(list.rowAt(visible * rowHeight), -1);
}

// The new-order command puts its row at the top of a full list: it shows there at once, the
// others move down one, the scroll bar grows by one row, and the view still holds no rows.
TEST_F(LongListTest, ARowInsertedAtTheTopOfAFullListIsPaintedAtTheTop) {
    const int maximum = list.verticalScrollBar()->maximum();
    list.InsertItem(0, "neu");
    QApplication::processEvents();
    EXPECT_EQ(list.verticalScrollBar()->maximum(), maximum + 1);
    EXPECT_EQ(list.verticalHeader()->count(), 0);
    std::vector<std::string> painted = Paint();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.front(), "neu");
    painted.erase(painted.begin());
    EXPECT_EQ(painted, Numbers(0, static_cast<int>(painted.size())));

    // The same at the end of the list: the rows shown stay the last ones.
    list.scrollToBottom();
    list.InsertItem(0, "noch eins");
    QApplication::processEvents();
    list.scrollToBottom();
    EXPECT_EQ(list.rowAt(visible * rowHeight - 1), kRows + 1);
    EXPECT_EQ(Paint().back(), std::to_string(kRows - 1));
}

// Page Down and Page Up as in the platform's list: first to the last (first) row wholly in
// view, then a page of such rows on, the row chosen kept in view; the row half hidden at the
// bottom is never the first stop. End and Home reach the ends however far they are.
TEST_F(LongListTest, PageKeysMoveByTheRowsInView) {
    // A viewport that shows part of a row below the whole ones, as most window heights do.
    list.resize(list.width(), list.height() + rowHeight / 2);
    QApplication::processEvents();
    ASSERT_EQ(list.viewport()->height() / rowHeight, visible);
    ASSERT_NE(list.viewport()->height() % rowHeight, 0);
    ClickRow(2);
    list.setFocus();
    struct Step {
        Qt::Key key;
        int row;  // the selected row afterwards
        int top;  // the first row in view afterwards
    };
    const int last = visible - 1;  // the last row wholly in view at the top
    const Step steps[] = {
        {Qt::Key_PageDown, last, 0},
        {Qt::Key_PageDown, last + visible, visible},
        {Qt::Key_PageDown, last + 2 * visible, 2 * visible},
        {Qt::Key_PageUp, 2 * visible, 2 * visible},
        {Qt::Key_PageUp, visible, visible},
        {Qt::Key_PageUp, 0, 0},
        {Qt::Key_PageUp, 0, 0},
        {Qt::Key_End, kRows - 1, kRows - visible},
        {Qt::Key_PageDown, kRows - 1, kRows - visible},
        {Qt::Key_PageUp, kRows - visible, kRows - visible},
        {Qt::Key_PageUp, kRows - 2 * visible, kRows - 2 * visible},
        {Qt::Key_Home, 0, 0},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&list, step.key);
        ExpectOnlySelected(list, step.row, step.key);
        EXPECT_EQ(list.rowAt(0), step.top) << step.key << " to " << step.row;
    }
}

// A double click on a heading's edge fits the column to the texts in view.
TEST_F(ListCtrlTest, ColumnFitsItsTextsWhenAskedTo) {
    AddRows(30);
    list.SetItemText(3, 1, "Ein recht langer Titel");
    list.SetColumnWidth(1, 10);
    list.resizeColumnToContents(1);
    const int text = list.fontMetrics().horizontalAdvance(QStringLiteral("Ein recht langer Titel"));
    EXPECT_GE(list.GetColumnWidth(1), text);
    EXPECT_LE(list.GetColumnWidth(1), text + 4 * list.fontMetrics().height());
}

// Each row is painted as the user left it: the selected row highlighted and, while the list has
// the focus, current; the row under the mouse hovered; every other row plain.
TEST_F(LongListTest, RowsArePaintedWithTheirSelectionFocusAndHover) {
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.scrollTo(list.model()->index(50000, 0), QAbstractItemView::PositionAtTop);
    // Current in the first column: the cell the recorder sees.
    list.setCurrentIndex(list.model()->index(50003, 0));
    list.setFocus();
    ASSERT_TRUE(list.hasFocus());
    const QPointF onRow(5, 5 * rowHeight + rowHeight / 2);
    QHoverEvent hover(QEvent::HoverMove, onRow, list.viewport()->mapToGlobal(onRow), onRow);
    QApplication::sendEvent(list.viewport(), &hover);

    const std::map<std::string, QStyle::State> states = PaintedStates();
    ASSERT_EQ(states.size(), Paint().size());
    for (const auto& [text, state] : states) {
        EXPECT_EQ((state & QStyle::State_Selected) != 0, text == "50003") << text;
        EXPECT_EQ((state & QStyle::State_HasFocus) != 0, text == "50003") << text;
        EXPECT_EQ((state & QStyle::State_MouseOver) != 0, text == "50005") << text;
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list.viewport(), &leave);
    EXPECT_EQ(PaintedStates().at("50005") & QStyle::State_MouseOver, 0);
}

// Where the style scrolls by pixels, the bar counts pixels and the top row may be cut; the rows
// are still placed by their height alone.
TEST_F(LongListTest, ScrollingByPixelsPlacesRowsByTheirHeight) {
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    QScrollBar* bar = list.verticalScrollBar();
    const int height = list.viewport()->height();
    EXPECT_EQ(bar->maximum(), kRows * rowHeight - height);

    list.scrollTo(list.model()->index(50000, 0), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(bar->value(), 50000 * rowHeight);
    bar->setValue(bar->value() + rowHeight / 2);
    EXPECT_EQ(list.rowAt(0), 50000);
    EXPECT_EQ(list.rowViewportPosition(50001), rowHeight - rowHeight / 2);
    EXPECT_EQ(Paint().front(), "50000");

    // A row below the view comes in with its lower edge at the bottom, as does the last row.
    list.scrollTo(list.model()->index(50100, 0));
    EXPECT_EQ(list.rowViewportPosition(50100) + rowHeight, height);
    list.scrollToBottom();
    EXPECT_EQ(list.rowViewportPosition(kRows - 1) + rowHeight, height);
    EXPECT_EQ(Paint().back(), std::to_string(kRows - 1));
}

// A cell partly out of view sideways is scrolled in when it becomes current, and the first
// column comes back with a cell of its own.
TEST_F(ListCtrlTest, CellsScrollIntoViewSideways) {
    AddRows(3);
    list.resize(140, 300);  // narrower than the 250 pixels of the columns
    QApplication::processEvents();
    ASSERT_GT(list.horizontalScrollBar()->maximum(), 0);
    list.setCurrentIndex(list.model()->index(1, 2));
    const QRect cell = list.visualRect(list.model()->index(1, 2));
    EXPECT_GE(cell.left(), 0);
    EXPECT_LE(cell.right(), list.viewport()->width() - 1);
    list.setCurrentIndex(list.model()->index(1, 0));
    EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(list.visualRect(list.model()->index(1, 0)).left(), 0);
}

}  // namespace
