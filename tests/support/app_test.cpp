/*
 * Runs the real application for a test and reaches its document, view and list through the main
 * frame, so Start must have succeeded before any accessor is called.
 */
#include "tests/support/app_test.h"

#include <QTest>

namespace testsupport {

void AppTest::Start(std::vector<std::string> arguments) {
    app = std::make_unique<CZelmoraApp>();
    app->SetCommandLine(std::move(arguments));
    ASSERT_TRUE(app->InitInstance());
    frame = static_cast<CMainFrame*>(app->GetMainWnd());
    ASSERT_NE(frame, nullptr);
    if (activation == Activation::WaitForKeyboard) {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
}

// A second call does nothing, so a test may stop the program itself before TearDown does.
void AppTest::Stop() {
    if (app) {
        app->ExitInstance();
        app.reset();
        frame = nullptr;
    }
}

CZelmoraDoc* AppTest::Doc() const {
    return static_cast<CZelmoraDoc*>(frame->GetActiveDocument());
}

CZelmoraView* AppTest::View() const {
    return static_cast<CZelmoraView*>(frame->GetActiveView());
}

platform::CListCtrl& AppTest::List() const {
    return View()->GetListCtrl();
}

}  // namespace testsupport
