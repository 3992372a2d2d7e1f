/*
 * Drives real message boxes through QtServices and checks their buttons, keys, answers and width.
 * Each test first registers a callback with a ModalAnswerer and then calls MessageBox, which
 * returns only once the box is answered; the callback runs in between, inspects the open window
 * and presses a key. What it sees goes into locals of the test, which are compared after the call
 * has returned.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/qt_services.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"

using platform::MessageButtons;

namespace {

// Sorted, so that the comparison does not depend on the order in which Qt lists the buttons. '&'
// sorts before letters, which puts "&Ja" and "&Nein" ahead of "Abbrechen".
std::vector<std::string> ButtonTexts(const QMessageBox* box) {
    std::vector<std::string> texts;
    for (const QAbstractButton* button : box->buttons()) {
        texts.push_back(button->text().toStdString());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

struct BoxCase {
    MessageButtons buttons;
    std::vector<std::string> texts;  // sorted
    std::string defaultButton;
    int onEnter;
    int onEscape;  // Esc and the close box
};

class QtMessageBox : public testing::TestWithParam<BoxCase> {};

// Serves both as the test name suffix and as the printed parameter. GoogleTest wants such suffixes
// unique and alphanumeric, so each button set may appear in only one BoxCase.
std::string ButtonsName(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return "Ok";
        case MessageButtons::YesNo:
            return "YesNo";
        case MessageButtons::YesNoCancel:
            return "YesNoCancel";
    }
    return "Unknown";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BoxCase.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << ButtonsName(c.buttons);
}

// Enter answers the default button; Esc and the close box answer Cancel or the only button,
// and Nein where there is neither (a Yes/No box, whose default it is).
TEST_P(QtMessageBox, GermanButtonsDefaultsAndEscape) {
    testsupport::GuiApplication();
    const BoxCase& c = GetParam();
    platform::QtServices services;
    const platform::MessageBoxRequest request{"Text", "Titel", platform::MessageIcon::Warning,
                                              c.buttons, nullptr};
    // Filled with copies while the box is open, so nothing reads the box after MessageBox has
    // returned.
    std::vector<std::string> seenTexts;
    std::string seenDefault;
    QString seenCaption;
    {
        // Lives in its own block, so this answerer is gone before the loop below creates the next
        // one.
        testsupport::ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            seenTexts = ButtonTexts(box);
            seenDefault =
                box->defaultButton() != nullptr ? box->defaultButton()->text().toStdString() : "";
            seenCaption = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(services.MessageBox(request), c.onEnter);
    }
    EXPECT_EQ(seenTexts, c.texts);
    EXPECT_EQ(seenDefault, c.defaultButton);
    EXPECT_EQ(seenCaption, "Titel");

    for (const bool closeBox : {false, true}) {
        bool stillOpen = false;
        testsupport::ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            if (closeBox) {
                window->close();
            } else {
                QTest::keyClick(window, Qt::Key_Escape);
            }
            // Lets the event loop run for 30 ms, so that the closing has taken effect before
            // visibility is read.
            QTest::qWait(30);
            stillOpen = window->isVisible();
            // A box that ignored Esc or the close is ended with Enter, otherwise MessageBox would
            // not return and the test would hang.
            if (stillOpen) {
                QTest::keyClick(window, Qt::Key_Return);
            }
        });
        const int result = services.MessageBox(request);
        // Needed beside the result: in a Yes/No box the fallback Enter also answers IDNO, so the
        // result alone could not show that Esc had no effect.
        EXPECT_FALSE(stillOpen) << closeBox;
        EXPECT_EQ(result, c.onEscape) << closeBox;
    }
}

// Only the YesNoCancel case has different answers for Enter (IDYES) and Esc (IDCANCEL); in the
// other two both keys lead to the same button.
INSTANTIATE_TEST_SUITE_P(
    Buttons, QtMessageBox,
    testing::Values(
        BoxCase{MessageButtons::Ok, {"OK"}, "OK", platform::IDOK, platform::IDOK},
        BoxCase{MessageButtons::YesNo, {"&Ja", "&Nein"}, "&Nein", platform::IDNO, platform::IDNO},
        BoxCase{MessageButtons::YesNoCancel,
                {"&Ja", "&Nein", "Abbrechen"},
                "&Ja",
                platform::IDYES,
                platform::IDCANCEL}),
    [](const testing::TestParamInfo<BoxCase>& info) { return ButtonsName(info.param.buttons); });

struct KeyCase {
    MessageButtons buttons;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int answer;  // 0: the key answers nothing, the box stays open
};

// Ja and Nein answer to their access keys, with Alt or without, as on the platform; OK and
// Abbrechen have none (Enter and Esc answer them), so their letters do nothing.
TEST(QtMessageBoxKeys, AccessKeysAnswerJaAndNein) {
    testsupport::GuiApplication();
    const KeyCase cases[] = {
        {MessageButtons::YesNo, Qt::Key_J, Qt::NoModifier, platform::IDYES},
        {MessageButtons::YesNo, Qt::Key_N, Qt::NoModifier, platform::IDNO},
        {MessageButtons::YesNo, Qt::Key_J, Qt::AltModifier, platform::IDYES},
        {MessageButtons::YesNo, Qt::Key_N, Qt::AltModifier, platform::IDNO},
        {MessageButtons::YesNoCancel, Qt::Key_N, Qt::NoModifier, platform::IDNO},
        {MessageButtons::YesNoCancel, Qt::Key_J, Qt::AltModifier, platform::IDYES},
        {MessageButtons::YesNoCancel, Qt::Key_A, Qt::NoModifier, 0},
        {MessageButtons::Ok, Qt::Key_O, Qt::NoModifier, 0},
    };
    platform::QtServices services;
    for (const KeyCase& c : cases) {
        const platform::MessageBoxRequest request{"Text", "Titel", platform::MessageIcon::None,
                                                  c.buttons, nullptr};
        bool stillOpen = false;
        testsupport::ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            QTest::keyClick(window, c.key, c.modifiers);
            // At once: no click animation holds the answer back.
            stillOpen = window->isVisible();
            // Ends the boxes whose key is expected to do nothing, such as O in the Ok box, so that
            // the call below returns.
            if (stillOpen) {
                QTest::keyClick(window, Qt::Key_Return);
            }
        });
        const int result = services.MessageBox(request);
        EXPECT_EQ(stillOpen, c.answer == 0) << c.key;
        // With an expected 0 the result comes from the fallback Enter and says nothing about the
        // key, so it is not compared.
        if (c.answer != 0) {
            EXPECT_EQ(result, c.answer) << c.key;
        }
    }
}

// The title bar that a window manager puts over the box has room for the whole caption
// beside its buttons, also when the text is much shorter than the caption.
TEST(QtMessageBoxLayout, WideEnoughForTheCaption) {
    testsupport::GuiApplication();
    platform::QtServices services;
    // One short caption and one far longer than the text "Abbruch!", where a width taken from the
    // text alone would be too small.
    for (const QString& caption : {QString("Abgebrochen..."),
                                   QString("Eine sehr lange Überschrift über einem kurzen Text")}) {
        const platform::MessageBoxRequest request{"Abbruch!", caption.toStdString(),
                                                  platform::MessageIcon::Error, MessageButtons::Ok,
                                                  nullptr};
        int width = 0;
        int needed = 0;
        testsupport::ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            // The font Qt registers for the title bars of MDI subwindows stands in for the window
            // manager's, in bold as the wider case.
            QFont bold = QApplication::font("QMdiSubWindowTitleBar");
            bold.setBold(true);
            const int button =
                std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                         QFontMetrics(bold).height());
            // Caption width plus three square buttons, each as high as the bar or the font,
            // whichever is larger. A caption of 300 pixels with a height of 24 needs 300 + 3 * 24
            // = 372.
            needed = QFontMetrics(bold).horizontalAdvance(caption) + 3 * button;
            // Read before Enter is sent, while the box still has the size it is shown with.
            width = window->width();
            QTest::keyClick(window, Qt::Key_Return);
        });
        EXPECT_EQ(services.MessageBox(request), platform::IDOK);
        EXPECT_GE(width, needed) << caption.toStdString();
    }
}

}  // namespace
