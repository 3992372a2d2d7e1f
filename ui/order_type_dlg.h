#pragma once

#include <cstdint>

#include "platform/qt/dialog.h"

// Asks whether a new order is internal or external.
class COrderTypeDlg : public platform::CDialog {
  public:
    explicit COrderTypeDlg(QWidget* parent = nullptr);

    // After OK: 0 for an internal, 1 for an external order.
    std::int32_t m_nType = -1;

  protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
