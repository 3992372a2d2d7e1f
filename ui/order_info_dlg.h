#pragma once

#include <cstdint>
#include <string>

#include "platform/qt/dialog.h"

// Shows every field of one order, read-only. Either the company name and cost (external) or
// the employee ID (internal) is shown; the template starts them hidden.
class COrderInfoDlg : public platform::CDialog {
  public:
    explicit COrderInfoDlg(QWidget* parent = nullptr);
    ~COrderInfoDlg() override;

    // The state as this dialog writes it ("inArbeit" in one word); empty for no state.
    static std::string StatusText(std::int32_t status);

    std::string m_company;
    std::string m_costCentre;
    std::string m_title;
    std::int32_t m_id = 0;
    std::int32_t m_effort = 0;
    std::string m_statusText;
    std::int32_t m_employeeId = 0;
    std::int32_t m_cost = 0;

  protected:
    void DoDataExchange(platform::CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
