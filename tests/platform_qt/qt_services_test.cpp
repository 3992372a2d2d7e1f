#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "platform/qt/qt_services.h"
#include "tests/support/gui_application.h"
#include "tests/support/modal_answerer.h"

using platform::MessageButtons;

namespace {

QStringList ButtonTexts(const QMessageBox* box) {
    QStringList texts;
    for (const QAbstractButton* button : box->buttons()) {
        texts << button->text();
    }
    texts.sort();
    return texts;
}

struct BoxCase {
    MessageButtons buttons;
    QStringList texts;  // sorted
    QString defaultButton;
    int onEnter;
    int onEscape;  // 0: Esc leaves the box open
};

class QtMessageBox : public testing::TestWithParam<BoxCase> {};

// Enter answers the default button; Esc answers Cancel or the only button, and nothing at all
// when there is neither (Yes/No: the user has to choose).
TEST_P(QtMessageBox, GermanButtonsDefaultsAndEscape) {
    testsupport::GuiApplication();
    const BoxCase& c = GetParam();
    platform::QtServices services;
    const platform::MessageBoxRequest request{"Text", "Titel", platform::MessageIcon::Warning,
                                              c.buttons, nullptr};
    QStringList seenTexts;
    QString seenDefault;
    QString seenCaption;
    {
        testsupport::ModalAnswerer answer;
        answer.Then([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            seenTexts = ButtonTexts(box);
            seenDefault = box->defaultButton() != nullptr ? box->defaultButton()->text() : "";
            seenCaption = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(services.MessageBox(request), c.onEnter);
    }
    EXPECT_EQ(seenTexts, c.texts);
    EXPECT_EQ(seenDefault, c.defaultButton);
    EXPECT_EQ(seenCaption, "Titel");

    bool stillOpen = false;
    testsupport::ModalAnswerer answer;
    answer.Then([&](QWidget* window) {
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::qWait(30);
        stillOpen = window->isVisible();
        if (stillOpen) {
            QTest::keyClick(window, Qt::Key_Return);
        }
    });
    const int result = services.MessageBox(request);
    EXPECT_EQ(stillOpen, c.onEscape == 0);
    EXPECT_EQ(result, c.onEscape == 0 ? c.onEnter : c.onEscape);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, QtMessageBox,
    testing::Values(BoxCase{MessageButtons::Ok, {"OK"}, "OK", platform::IDOK, platform::IDOK},
                    BoxCase{MessageButtons::YesNo, {"Ja", "Nein"}, "Nein", platform::IDNO, 0},
                    BoxCase{MessageButtons::YesNoCancel,
                            {"Abbrechen", "Ja", "Nein"},
                            "Ja",
                            platform::IDYES,
                            platform::IDCANCEL}));

}  // namespace
