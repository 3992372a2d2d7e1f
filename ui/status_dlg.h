#pragma once

#include <cstdint>
#include <span>

#include "platform/core/command_target.h"
#include "platform/qt/dialog.h"

// One radio button per order state: the button's number and the state it stands for (its text
// is the state's word).
struct StatusRadio {
    int controlId;
    std::int32_t status;
};

std::span<const StatusRadio> StatusRadios();
// The radio button of a state, or 0 for a value that is no state.
int StatusRadioId(std::int32_t status);

// Lets the user pick an order's state. m_status goes in and comes out; only the buttons' click
// handlers change it, nothing reads the buttons back.
class CStatusDlg : public platform::CDialog {
  public:
    explicit CStatusDlg(QWidget* parent = nullptr);

    std::int32_t m_status = -1;  // an OrderStatus, or -1 for none

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int controlId) override;

  private:
    void OnAssigned();
    void OnInProgress();
    void OnAccepted();
    void OnDone();

    static const platform::CommandMapEntry<CStatusDlg> messageMap[4];
};
