// Run by wayland_native.sh inside Weston, with the program as a native Wayland client: the
// keys come from the X display Weston runs on, as from a keyboard.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <string>

#include "platform/qt/window_system.h"
#include "tests/support/app_test.h"

namespace {

class WaylandLockKeysTest : public testsupport::AppTest {
  protected:
    // The window, once the compositor has given it the keyboard (Qt cannot wait for that on
    // Wayland by itself).
    void StartWithKeyboard() {
        ASSERT_TRUE(platform::OnWayland()) << "to be run by wayland_native.sh";
        Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isActiveWindow(); }, 10000));
    }

    QLabel& Pane(const QString& key) const {
        for (QLabel* pane : frame->statusBar()->findChildren<QLabel*>()) {
            if (pane->accessibleName() == key) {
                return *pane;
            }
        }
        ADD_FAILURE() << "no pane " << key.toStdString();
        return *frame->statusBar()->findChild<QLabel*>();
    }

    // A key pressed and let go as a hand does it, with a moment between.
    static void Press(const char* key) {
        ASSERT_EQ(QProcess::execute("xdotool", {"keydown", key}), 0);
        QTest::qWait(150);
        ASSERT_EQ(QProcess::execute("xdotool", {"keyup", key}), 0);
    }

    static QString Says(const char* key, bool on) {
        return QString(on ? "Die %1 ist eingerastet." : "Die %1 ist nicht eingerastet.").arg(key);
    }

    // Waits until both panes show their key's state and say so.
    void ExpectPanes(bool caps, bool num) {
        const auto shows = [&] {
            return Pane("Feststelltaste").text() == (caps ? "UF" : "") &&
                   Pane("Num-Taste").text() == (num ? "NUM" : "") &&
                   Pane("Feststelltaste").accessibleDescription() == Says("Feststelltaste", caps) &&
                   Pane("Num-Taste").accessibleDescription() == Says("Num-Taste", num);
        };
        EXPECT_TRUE(QTest::qWaitFor(shows, 10000))
            << "caps " << caps << " num " << num << ": "
            << Pane("Feststelltaste").text().toStdString() << " / "
            << Pane("Num-Taste").text().toStdString() << " / "
            << Pane("Feststelltaste").accessibleDescription().toStdString() << " / "
            << Pane("Num-Taste").accessibleDescription().toStdString();
        ExpectNoScrollLockState();
    }

    // Wayland has no Scroll Lock state to tell.
    void ExpectNoScrollLockState() {
        EXPECT_EQ(Pane("Rollen-Taste").text().toStdString(), "");
        EXPECT_EQ(Pane("Rollen-Taste").accessibleDescription().toStdString(),
                  "Ob die Rollen-Taste eingerastet ist, ist unbekannt.");
    }
};

// Before the first key the panes cannot know; from then on they follow Caps Lock and Num Lock
// (whatever Num Lock was at the start, on the X display).
TEST_F(WaylandLockKeysTest, PanesFollowTheLockKeys) {
    StartWithKeyboard();
    for (const char* key : {"Feststelltaste", "Num-Taste"}) {
        EXPECT_EQ(Pane(key).text().toStdString(), "");
        EXPECT_EQ(Pane(key).accessibleDescription().toStdString(),
                  QString("Ob die %1 eingerastet ist, ist unbekannt.").arg(key).toStdString());
    }
    ExpectNoScrollLockState();

    Press("Caps_Lock");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Pane("Feststelltaste").text() == "UF"; }, 10000));
    const bool numAtStart = Pane("Num-Taste").text() == "NUM";
    ExpectPanes(true, numAtStart);
    Press("Num_Lock");
    ExpectPanes(true, !numAtStart);
    Press("Caps_Lock");
    ExpectPanes(false, !numAtStart);
    Press("Num_Lock");
    ExpectPanes(false, numAtStart);
}

// Caps Lock pressed while another program has the keyboard: when the window has it back, the
// panes do not go on showing the state from before, they know nothing until the next key.
TEST_F(WaylandLockKeysTest, ForgetTheStateWhileAnotherProgramHasTheKeyboard) {
    StartWithKeyboard();
    Press("Caps_Lock");
    ExpectPanes(true, Pane("Num-Taste").text() == "NUM");
    const bool numOn = Pane("Num-Taste").text() == "NUM";

    QProcess other;
    other.start("weston-simple-shm", {});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isActiveWindow(); }, 10000));
    Press("Caps_Lock");
    other.terminate();
    ASSERT_TRUE(other.waitForFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isActiveWindow(); }, 10000));
    for (const char* key : {"Feststelltaste", "Num-Taste"}) {
        EXPECT_EQ(Pane(key).text().toStdString(), "");
        EXPECT_EQ(Pane(key).accessibleDescription().toStdString(),
                  QString("Ob die %1 eingerastet ist, ist unbekannt.").arg(key).toStdString());
    }
    Press("Shift_L");
    ExpectPanes(false, numOn);
}

}  // namespace
