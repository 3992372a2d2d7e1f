#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frm.h"
#include "app/zelmora_app.h"
#include "document/zelmora_doc.h"
#include "platform/qt/list_ctrl.h"
#include "tests/support/gui_application.h"
#include "ui/zelmora_view.h"

namespace testsupport {

// The real application and main window, started by a test and stopped when it ends.
class AppTest : public testing::Test {
  protected:
    // Whether Start waits until the main window has the keyboard, for tests that type into it.
    enum class Activation { WaitForKeyboard, None };

    explicit AppTest(Activation activation = Activation::WaitForKeyboard)
        : activation(activation) {}
    void TearDown() override { Stop(); }

    // Starts the program with these command-line arguments.
    void Start(std::vector<std::string> arguments = {});
    void Stop();

    CZelmoraDoc* Doc() const;
    CZelmoraView* View() const;
    platform::CListCtrl& List() const;

    QApplication& application = GuiApplication();
    std::unique_ptr<CZelmoraApp> app;
    CMainFrame* frame = nullptr;

  private:
    Activation activation;
};

}  // namespace testsupport
