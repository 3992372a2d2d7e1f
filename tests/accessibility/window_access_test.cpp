#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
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
#include "tests/support/app_test.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"
#include "ui/list_rows.h"
#include "ui/zelmora_view.h"

namespace {

class WindowAccessTest : public testsupport::AppTest {
  protected:
    WindowAccessTest() : AppTest(Activation::None) {}
    void SetUp() override {
        testsupport::AppSettings()->clear();
        Start();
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

    platform::RecordingServices services;
    platform::ScopedServices installed{services};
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
    std::vector<std::string> expected;
    for (const list_rows::ColumnLayout& column : list_rows::kColumns) {
        expected.emplace_back(column.heading);
    }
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

// Every interface below face, depth first.
void Collect(QAccessibleInterface* face, std::vector<QAccessibleInterface*>& all) {
    if (face == nullptr) {
        return;
    }
    all.push_back(face);
    for (int i = 0; i < face->childCount(); ++i) {
        Collect(face->child(i), all);
    }
}

std::vector<std::string> NamesWithRole(QAccessibleInterface* root, QAccessible::Role role) {
    std::vector<QAccessibleInterface*> all;
    Collect(root, all);
    std::vector<std::string> names;
    for (QAccessibleInterface* face : all) {
        if (face->role() == role) {
            names.push_back(NameOf(face));
        }
    }
    return names;
}

// What a screen reader finds in the window: the list, the toolbar and the status bar by name,
// each menu's items by their texts alone, with the shortcut given as the accelerator.
TEST_F(WindowAccessTest, WindowTreeNamesTheListTheBarsAndTheMenuItems) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frame);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(NamesWithRole(window, QAccessible::Table), (std::vector<std::string>{"Aufträge"}));
    EXPECT_EQ(NamesWithRole(window, QAccessible::ToolBar),
              (std::vector<std::string>{"Symbolleiste"}));
    EXPECT_EQ(NamesWithRole(window, QAccessible::StatusBar),
              (std::vector<std::string>{"Statusleiste"}));

    std::vector<std::vector<std::string>> menus;
    std::vector<std::string> accelerators;
    for (QAction* top : frame->menuBar()->actions()) {
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(top->menu());
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> names;
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            // The menus are closed, so every item reports itself invisible: the action tells.
            // The bar toggles are check boxes, so that they say when they are off.
            const auto* action = item != nullptr ? qobject_cast<QAction*>(item->object()) : nullptr;
            const bool listed = action != nullptr &&
                                (item->role() == QAccessible::MenuItem ||
                                 (item->role() == QAccessible::CheckBox && action->isCheckable()));
            if (listed && action->isVisible()) {
                names.push_back(NameOf(item));
                accelerators.push_back(item->text(QAccessible::Accelerator).toStdString());
            }
        }
        menus.push_back(names);
    }
    const std::vector<std::vector<std::string>> expected = {
        {"Neu", "Öffnen...", "Speichern", "Speichern unter...", "Letzte Datei", "Beenden"},
        {"Neuen Auftrag anlegen...", "Status ändern...", "Erledigte Aufträge löschen...",
         "Auftrag anzeigen..."},
        {"Symbolleiste", "Statusleiste"},
        {"Info über Zelmora..."},
    };
    EXPECT_EQ(menus, expected);
    EXPECT_EQ(accelerators.front(), QKeySequence(Qt::CTRL | Qt::Key_N).toString().toStdString());
}

// The About box's OK button is read as "OK", not as the copyright line above it.
TEST_F(WindowAccessTest, AboutBoxOkIsNamedByItsOwnText) {
    std::string name;
    int labels = -1;
    {
        testsupport::ModalAnswerer answer;
        answer.Then([&](QWidget* dialog) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
                name = NameOf(face);
                labels = static_cast<int>(face->relations(QAccessible::Label).size());
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        frame->SendCommand(platform::ID_APP_ABOUT);
    }
    EXPECT_EQ(name, "OK");
    EXPECT_EQ(labels, 0);
}

}  // namespace
