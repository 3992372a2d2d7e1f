#pragma once

#include <string>

#include "platform/qt/dialog.h"

// Collects the fields of an external order; closes with OK only when every rule passes.
class CExternalOrderDlg : public platform::CDialog {
  public:
    explicit CExternalOrderDlg(QWidget* parent = nullptr);

    std::string m_strCompany;
    std::string m_strId;  // set by the caller: the ID shown, read-only
    std::string m_strCost;
    std::string m_strCostCentre;
    std::string m_strTitle;
    std::string m_strEffort;

  protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    void OnOK() override;
};
