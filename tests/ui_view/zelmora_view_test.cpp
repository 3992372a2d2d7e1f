#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "document/zelmora_doc.h"
#include "platform/core/command_ids.h"
#include "platform/core/services.h"
#include "tests/support/gui_application.h"
#include "ui/list_rows.h"
#include "ui/zelmora_view.h"

namespace {

// The view on its own window, over a document whose table the tests fill directly.
class ZelmoraViewTest : public testing::Test {
  protected:
    void SetUp() override {
        view.SetDocument(&document);
        platform::CREATESTRUCT cs;
        ASSERT_TRUE(view.PreCreateWindow(cs));
        ASSERT_TRUE(view.Create(cs, nullptr));
        view.OnInitialUpdate();
    }

    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < list().GetItemCount(); ++row) {
            texts.push_back(list().GetItemText(row, column));
        }
        return texts;
    }

    platform::CListCtrl& list() { return view.GetListCtrl(); }

    QApplication& application = testsupport::GuiApplication();
    CZelmoraDoc document;
    CZelmoraView view;
};

TEST_F(ZelmoraViewTest, ReportListWithFiveColumnsAndSingleFullRowSelection) {
    EXPECT_EQ(list().GetStyle() & platform::LVS_TYPEMASK, platform::LVS_REPORT);
    EXPECT_EQ(list().selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list().GetExtendedStyle(), platform::LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list().selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list().editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list().GetItemCount(), 0);
}

TEST_F(ZelmoraViewTest, RowsInAscendingIdOrderWithoutGaps) {
    document.m_orderTable.AddInternal(4, "vier", "K4", 1000, 9);
    document.m_orderTable.AddInternal(0, "null", "K0", -3, 9);
    document.m_orderTable.AddExternal(3, "drei", "K3", 2, "Firma", 10);
    document.m_orderTable.SetStatus(2, 3);
    view.FillList();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "3", "4"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"-3", "2", "1000"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"vergeben", "abgenommen", "vergeben"}));
}

TEST_F(ZelmoraViewTest, EveryInitialUpdateLeavesExactlyTheFiveInitialColumns) {
    list().SetColumnWidth(1, 33);
    list().header()->resizeSection(4, 7);
    view.OnInitialUpdate();
    view.OnInitialUpdate();
    ASSERT_EQ(list().GetColumnCount(), list_rows::kColumnCount);
    for (const list_rows::ColumnLayout& column : list_rows::kColumns) {
        EXPECT_EQ(list().model()->headerData(column.column, Qt::Horizontal).toString(),
                  QString::fromUtf8(column.heading));
        EXPECT_EQ(list().GetColumnWidth(column.column), column.width) << column.heading;
    }
}

TEST_F(ZelmoraViewTest, SelectedOrderIdReadsTheMarkedRowsFirstCell) {
    document.m_orderTable.AddInternal(7, "sieben", "K", 1, 9);
    document.m_orderTable.AddInternal(2, "zwei", "K", 1, 9);
    view.FillList();
    EXPECT_EQ(view.SelectedOrderId(), std::nullopt);
    list().SetSelectionMark(1);
    EXPECT_EQ(view.SelectedOrderId(), 7);
    // A row inserted above (as a new order is) keeps the mark on the same order.
    list().InsertItem(0, "0");
    EXPECT_EQ(view.SelectedOrderId(), 7);
    view.FillList();
    EXPECT_EQ(view.SelectedOrderId(), std::nullopt);
}

// A text as a PDF writes it into its document information: UTF-16 after a byte-order mark.
QByteArray PdfText(const QString& text) {
    QByteArray bytes("\xfe\xff", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xff));
    }
    return bytes;
}

TEST_F(ZelmoraViewTest, PrintsOneBlankPage) {
    QTemporaryDir folder;
    const QString pdf = folder.filePath("seite.pdf");
    document.SetTitle("auftraege.zmr");
    platform::CPrintInfo info;
    info.m_bDirect = true;
    info.m_pPrinter->setOutputFormat(QPrinter::PdfFormat);
    info.m_pPrinter->setOutputFileName(pdf);
    ASSERT_TRUE(view.OnPreparePrinting(&info));  // no dialog: the printer is ready
    ASSERT_TRUE(view.PrintPages(info));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Count 1")) << "exactly one page";
    // The job, and so the printer's queue and the PDF's title, carry the document's name.
    EXPECT_EQ(info.m_pPrinter->docName(), "auftraege.zmr");
    EXPECT_TRUE(bytes.contains(PdfText("auftraege.zmr"))) << bytes.left(2000).toStdString();
}

#ifdef _WIN32
// Windows' print dialog fails silently without a printer (as under Wine, which has none here):
// the user is told instead.
TEST_F(ZelmoraViewTest, PrintWithoutAPrinterSaysSo) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) {
        GTEST_SKIP() << "a printer is installed";
    }
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    ASSERT_TRUE(view.OnCmdMsg(platform::ID_FILE_PRINT));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text,
              "Es ist kein Drucker installiert. Um zu drucken, fügen Sie in den "
              "Windows-Einstellungen unter „Bluetooth und Geräte“ → „Drucker und Scanner“ "
              "einen Drucker hinzu.");
    EXPECT_EQ(services.messages[0].icon, platform::MessageIcon::Warning);
}
#endif

}  // namespace

namespace {

// The ID column keeps its 50 pixels while the IDs fit, and widens to the widest ID when the
// list is filled, so that six, seven and eight digits show whole; a refill never narrows it.
TEST_F(ZelmoraViewTest, IdColumnWidensToTheWidestId) {
    struct Case {
        std::vector<std::int32_t> ids;
        bool wider;  // than 50
    };
    const Case cases[] = {
        {{0, 7, 42}, false},  {{5, 99999}, false}, {{1, 100000}, true},
        {{3, 9999999}, true}, {{16777215}, true},
    };
    for (const Case& c : cases) {
        CZelmoraDoc filled;
        for (const std::int32_t id : c.ids) {
            filled.m_orderTable.AddInternal(id, "T", "K", 1, 9);
        }
        view.SetDocument(&filled);
        view.OnInitialUpdate();
        view.SetDocument(&document);
        const int width = list().GetColumnWidth(0);
        // What the list itself needs for the cells in view, measured cell by cell.
        EXPECT_GE(width, list().sizeHintForColumn(0)) << c.ids.back();
        // Wider exactly when the font needs it (six digits fit in 50 pixels of some fonts).
        EXPECT_EQ(width > 50, list().sizeHintForColumn(0) > 50) << c.ids.back() << ' ' << width;
#ifndef _WIN32
        EXPECT_EQ(width > 50, c.wider) << c.ids.back() << ' ' << width;
#else
        (void)c.wider;
#endif
        EXPECT_GE(width, 50);
    }
    const int widest = list().GetColumnWidth(0);
    document.m_orderTable.AddInternal(1, "T", "K", 1, 9);
    view.FillList();
    EXPECT_EQ(list().GetColumnWidth(0), widest);
}

}  // namespace
