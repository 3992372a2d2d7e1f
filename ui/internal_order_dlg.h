#pragma once

#include <string>

#include "platform/qt/dialog.h"

// Collects the fields of an internal order; closes with OK only when every rule passes.
class CInternalOrderDlg : public platform::CDialog {
  public:
    explicit CInternalOrderDlg(QWidget* parent = nullptr);

    std::string m_strId;  // set by the caller: the ID shown, read-only
    std::string m_strCostCentre;
    std::string m_strTitle;
    std::string m_strEmployeeId;
    std::string m_strEffort;

  protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    void OnOK() override;
};
