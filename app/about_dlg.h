#pragma once

#include "platform/qt/dialog.h"

// The About box (template 100).
class CAboutDlg : public platform::CDialog {
  public:
    CAboutDlg();
};
