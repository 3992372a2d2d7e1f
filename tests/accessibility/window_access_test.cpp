#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/resources/toolbar_bitmap.h"
#include "app/zelmora_app.h"
#include "platform/core/command_ids.h"
#include "platform/core/services.h"
#include "tests/support/gui_application.h"
#include "ui/zelmora_view.h"

namespace {

class WindowAccessTest : public testing::Test {
  protected:
    void SetUp() override {
        QSettings(QSettings::defaultFormat(), QSettings::UserScope,
                  "Local AppWizard-Generated Applications", "Zelmora")
            .clear();
        app = std::make_unique<CZelmoraApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = static_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        if (app) {
            app->ExitInstance();
        }
    }

    std::vector<QToolButton*> Buttons() const {
        std::vector<QToolButton*> buttons;
        QToolBar* bar = frame->ToolBar().Widget();
        for (QAction* action : bar->actions()) {
            if (!action->isSeparator()) {
                buttons.push_back(qobject_cast<QToolButton*>(bar->widgetForAction(action)));
            }
        }
        return buttons;
    }

    QApplication& application = testsupport::GuiApplication();
    platform::RecordingServices services;
    platform::ScopedServices installed{services};
    std::unique_ptr<CZelmoraApp> app;
    CMainFrame* frame = nullptr;
};

std::string NameOf(QAccessibleInterface* face) {
    return face != nullptr ? face->text(QAccessible::Name).toStdString() : "<none>";
}

// A button is read by its tooltip, not by the menu text with its access key and shortcut.
TEST_F(WindowAccessTest, ToolbarButtonsAreNamedByTheirTooltips) {
    std::vector<std::string> names;
    for (QToolButton* button : Buttons()) {
        ASSERT_NE(button, nullptr);
        names.push_back(NameOf(QAccessible::queryAccessibleInterface(button)));
    }
    const std::vector<std::string> expected = {"Neu",           "Öffnen",        "Speichern",
                                               "Neuer Auftrag", "Status ändern", "Löschen"};
    EXPECT_EQ(names, expected);
}

// The list's header sections carry the headings as their names, also after a New has rebuilt
// the columns.
TEST_F(WindowAccessTest, HeaderSectionsAreNamedByTheirHeadings) {
    auto* view = static_cast<CZelmoraView*>(frame->GetActiveView());
    frame->SendCommand(platform::ID_FILE_NEW);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view->GetListCtrl());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> headers;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* child = list->child(i);
        if (child != nullptr && child->role() == QAccessible::ColumnHeader) {
            headers.push_back(NameOf(child));
        }
    }
    const std::vector<std::string> expected = {"ID", "Titel", "Kostenstelle", "Aufwand", "Status"};
    EXPECT_EQ(headers, expected);
}

// Each button image comes at 16 × 15 and, drawn anew, at 32 × 30 for a 200 % screen: the
// 2× picture is sharp (nothing but the strip's own colours, no blended edge pixels) and shows
// the same image.
TEST_F(WindowAccessTest, ToolbarImagesHaveASharpTwiceSizeDrawing) {
    const QImage plain = app::DrawToolbarBitmap(1);
    const QImage twice = app::DrawToolbarBitmap(2);
    ASSERT_EQ(twice.size(), QSize(192, 30));
    QList<QRgb> palette;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (!palette.contains(plain.pixel(x, y))) {
                palette.append(plain.pixel(x, y));
            }
        }
    }
    int differing = 0;
    for (int y = 0; y < twice.height(); ++y) {
        for (int x = 0; x < twice.width(); ++x) {
            ASSERT_TRUE(palette.contains(twice.pixel(x, y))) << x << ',' << y;
            differing += twice.pixel(x, y) != plain.pixel(x / 2, y / 2);
        }
    }
    // Finer slants and corners, but the same picture.
    EXPECT_GT(differing, 0);
    EXPECT_LT(differing, twice.width() * twice.height() / 20);

    for (QToolButton* button : Buttons()) {
        const QIcon icon = button->icon();
        const QPixmap one = icon.pixmap(QSize(16, 15), 1.0);
        const QPixmap two = icon.pixmap(QSize(16, 15), 2.0);
        EXPECT_EQ(one.size(), QSize(16, 15));
        EXPECT_EQ(two.size(), QSize(32, 30)) << "not an enlargement of the small one";
        EXPECT_EQ(two.devicePixelRatio(), 2.0);
        const QImage image = two.toImage();
        // The background is transparent in the large image too.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

}  // namespace
