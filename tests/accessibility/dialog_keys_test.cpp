#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "model/order_status.h"
#include "platform/core/services.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"
#include "ui/external_order_dlg.h"
#include "ui/internal_order_dlg.h"
#include "ui/order_info_dlg.h"
#include "ui/order_type_dlg.h"
#include "ui/resources/dialog_templates.h"
#include "ui/status_dlg.h"

using platform::IDCANCEL;
using platform::IDOK;
using testsupport::ModalAnswerer;
using testsupport::PressKey;

namespace {

class DialogKeysTest : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::GuiApplication();
        // Under a desktop theme (ZELMORA_THEME_LIBRARY names its plugin) the keys are tried
        // with that theme loaded: Qt falls back to none without a word when it cannot load.
        const QByteArray theme = qgetenv("ZELMORA_THEME_LIBRARY");
        if (!theme.isEmpty()) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
            ASSERT_TRUE(maps.readAll().contains(theme)) << theme.constData() << " is not loaded";
        }
    }

    platform::RecordingServices services;
    platform::ScopedServices installed{services};
};

// A dialog built afresh for each run, with what OK leaves behind.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<platform::CDialog>()> make;
    // OK pressed: the result is IDOK, or (entry dialogs, whose fields are empty) the first
    // rule's message shows and the dialog stays open.
    bool okShowsMessage;
};

// GCC 12 at -O3 takes std::string's copy of a short literal, assigned or put in front, for
// an overlapping one (-Wrestrict; GCC bugs 105329 and 105651): a false positive, silenced here
// only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
std::vector<DialogCase> Dialogs() {
    return {
        {"type", [] { return std::make_unique<COrderTypeDlg>(); }, false},
        {"status",
         [] {
             auto dlg = std::make_unique<CStatusDlg>();
             dlg->m_status = StatusAccepted;
             return dlg;
         },
         false},
        {"internal",
         [] {
             auto dlg = std::make_unique<CInternalOrderDlg>();
             dlg->m_strId = "7";
             return dlg;
         },
         true},
        {"external", [] { return std::make_unique<CExternalOrderDlg>(); }, true},
        {"details",
         [] {
             auto dlg = std::make_unique<COrderInfoDlg>();
             dlg->m_employeeId = 3;
             return dlg;
         },
         false},
        {"about", [] { return std::make_unique<CAboutDlg>(); }, false},
    };
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The widgets Tab visits from the first focus, once round.
std::vector<QWidget*> TabStops(QWidget* window) {
    std::vector<QWidget*> stops{window->focusWidget()};
    for (int i = 0; i < 20; ++i) {
        PressKey(window, Qt::Key_Tab);
        if (window->focusWidget() == stops.front()) {
            break;
        }
        stops.push_back(window->focusWidget());
    }
    return stops;
}

// Whatever has the focus (a radio button, an edit, a read-only field), Return and the keypad's
// Enter press the default button; a push button with the focus presses itself. Desktop themes
// differ in which keys press a focused radio button, and none of them may swallow Enter.
TEST_F(DialogKeysTest, EnterPressesTheDefaultButtonFromEveryControl) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const DialogCase& c : Dialogs()) {
        // First the tab stops, then one run per stop and key.
        std::size_t stopCount = 0;
        {
            auto dlg = c.make();
            ModalAnswerer answer;
            answer.Then([&](QWidget* window) {
                stopCount = TabStops(window).size();
                PressKey(window, Qt::Key_Escape);
            });
            dlg->DoModal();
        }
        for (std::size_t stop = 0; stop < stopCount; ++stop) {
            for (const Key& key : keys) {
                const std::string where = std::string(c.name) + " stop " + std::to_string(stop) +
                                          " key " + std::to_string(key.key);
                auto dlg = c.make();
                services.messages.clear();
                bool isCancel = false;
                bool stayedOpen = false;
                ModalAnswerer answer;
                answer.Then([&](QWidget* window) {
                    for (std::size_t i = 0; i < stop; ++i) {
                        PressKey(window, Qt::Key_Tab);
                    }
                    auto* button = qobject_cast<QPushButton*>(window->focusWidget());
                    isCancel = button != nullptr && dlg->GetDlgItem(IDCANCEL) == button;
                    PressKey(window, key.key, key.modifiers);
                    stayedOpen = window->isVisible();
                    if (stayedOpen) {
                        PressKey(window, Qt::Key_Escape);
                    }
                });
                const int result = dlg->DoModal();
                if (isCancel) {
                    EXPECT_EQ(result, IDCANCEL) << where;
                } else if (c.okShowsMessage) {
                    EXPECT_TRUE(stayedOpen) << where;
                    ASSERT_EQ(services.messages.size(), 1U) << where;
                    EXPECT_EQ(services.messages[0].caption, "Falsche Eingabe...") << where;
                } else {
                    EXPECT_EQ(result, IDOK) << where;
                }
            }
        }
    }
}

// Tab reaches OK, and Abbrechen where there is one, in every dialog.
TEST_F(DialogKeysTest, TabReachesEveryButton) {
    for (const DialogCase& c : Dialogs()) {
        auto dlg = c.make();
        ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            const std::vector<QWidget*> stops = TabStops(window);
            for (const platform::ControlTemplate& control : dlg->Template().controls) {
                if (control.id == IDOK || control.id == IDCANCEL) {
                    QWidget* button = dlg->GetDlgItem(control.id);
                    EXPECT_NE(std::find(stops.begin(), stops.end(), button), stops.end())
                        << c.name << " button " << control.id;
                }
            }
            PressKey(window, Qt::Key_Escape);
        });
        dlg->DoModal();
    }
}

// Shift+Tab walks the tab stops backwards, and from every stop Escape cancels and Space on a
// focused button presses it.
TEST_F(DialogKeysTest, ShiftTabEscapeAndSpaceFromEveryStop) {
    for (const DialogCase& c : Dialogs()) {
        std::vector<QWidget*> forward;
        std::vector<QWidget*> backward;
        {
            auto dlg = c.make();
            ModalAnswerer answer;
            answer.Then([&](QWidget* window) {
                forward = TabStops(window);
                backward.push_back(window->focusWidget());
                for (std::size_t i = 1; i < forward.size(); ++i) {
                    PressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
                    backward.push_back(window->focusWidget());
                }
                PressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
                EXPECT_EQ(window->focusWidget(), forward.front()) << c.name;
                std::vector<QWidget*> reversed{forward.front()};
                reversed.insert(reversed.end(), forward.rbegin(), forward.rend() - 1);
                EXPECT_EQ(backward, reversed) << c.name;
                PressKey(window, Qt::Key_Escape);
            });
            dlg->DoModal();
        }
        for (std::size_t stop = 0; stop < forward.size(); ++stop) {
            for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Space}) {
                const std::string where = std::string(c.name) + " stop " + std::to_string(stop) +
                                          " key " + std::to_string(key);
                auto dlg = c.make();
                services.messages.clear();
                int expected = -1;
                ModalAnswerer answer;
                answer.Then([&](QWidget* window) {
                    for (std::size_t i = 0; i < stop; ++i) {
                        PressKey(window, Qt::Key_Tab);
                    }
                    QWidget* focus = window->focusWidget();
                    if (key == Qt::Key_Escape) {
                        expected = IDCANCEL;
                    } else if (focus == dlg->GetDlgItem(IDCANCEL)) {
                        expected = IDCANCEL;
                    } else if (focus == dlg->GetDlgItem(IDOK) && !c.okShowsMessage) {
                        expected = IDOK;
                    }
                    PressKey(window, key);
                    if (window->isVisible()) {
                        if (expected != -1) {
                            ADD_FAILURE() << where << " left the dialog open";
                        }
                        while (QApplication::activeModalWidget() != nullptr &&
                               QApplication::activeModalWidget() != window) {
                            PressKey(QApplication::activeModalWidget(), Qt::Key_Escape);
                        }
                        PressKey(window, Qt::Key_Escape);
                    }
                });
                const int result = dlg->DoModal();
                if (expected != -1) {
                    EXPECT_EQ(result, expected) << where;
                }
            }
        }
    }
}

}  // namespace
