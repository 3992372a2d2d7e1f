// What the list hands Qt to draw: Qt lays out a cell's whole text on every paint, so a cell of
// megabytes must reach it cut, while the program still reads back the whole text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <string>

#include "platform/qt/list_ctrl.h"
#include "tests/support/gui_application.h"

namespace {

TEST(ListModelText, ALongCellIsDrawnFromItsStartAndReadBackWhole) {
    testsupport::GuiApplication();
    platform::CListCtrl list;
    list.Create(platform::LVS_REPORT | platform::LVS_SINGLESEL, nullptr);
    list.InsertColumn(0, "ID", platform::LVCFMT_LEFT, 50);
    list.InsertColumn(1, "Titel", platform::LVCFMT_LEFT, 300);
    const struct {
        std::string text;
        qsizetype shown;  // UTF-16 units Qt gets
    } cases[] = {
        {"kurz", 4},
        {std::string(4096, 'a'), 4096},
        {std::string(4097, 'a'), 4096},
        // Two bytes, then four bytes (one character, two UTF-16 units) per character: the cut
        // falls between whole characters.
        {[] {
             std::string t;
             for (int i = 0; i < 1 << 20; ++i) {
                 t += "\xC3\xA4";
             }
             return t;
         }(),
         4096},
        {[] {
             std::string t;
             for (int i = 0; i < 1 << 18; ++i) {
                 t += "\xF0\x9F\x98\x80";
             }
             return t;
         }(),
         8192},
    };
    for (const auto& c : cases) {
        list.DeleteAllItems();
        list.InsertItem(0, "7");
        list.SetItemText(0, 1, c.text);
        const QString shown = list.Model().data(list.Model().index(0, 1)).toString();
        EXPECT_EQ(shown.size(), c.shown) << c.text.size() << " bytes";
        EXPECT_TRUE(QString::fromStdString(c.text).startsWith(shown));
        EXPECT_FALSE(shown.back().isHighSurrogate());
        EXPECT_EQ(list.GetItemText(0, 1), c.text);
    }
}

}  // namespace
