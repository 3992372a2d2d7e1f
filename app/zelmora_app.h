/*
 * Starts the program, supplies documents for preloading, and handles the About command before
 * passing others to CWinApp.
 */
#pragma once

#include "platform/qt/win_app.h"

// The application object.
class CZelmoraApp : public platform::CWinApp {
  public:
    CZelmoraApp();
    ~CZelmoraApp() override;

    bool InitInstance() override;
    std::unique_ptr<platform::CDocument> NewDocumentToPreload() override;
    bool OnCmdMsg(unsigned id) override;

    void OnAppAbout();
};
