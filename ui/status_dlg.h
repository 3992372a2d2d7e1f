#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/core/command_target.h"
#include "platform/qt/dialog.h"
#include "ui/resources/dialog_templates.h"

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
    // The click on the radio button of a state.
    template <std::int32_t status>
    void OnStatusButton() {
        m_status = status;
    }

    // One entry per radio button of kStatusRadios.
    template <std::size_t... radio>
    static constexpr auto MessageMap(std::index_sequence<radio...>) {
        return std::array<platform::CommandMapEntry<CStatusDlg>, sizeof...(radio)>{
            {{static_cast<unsigned>(kStatusRadios[radio].controlId),
              &CStatusDlg::OnStatusButton<kStatusRadios[radio].status>}...}};
    }
    static const std::array<platform::CommandMapEntry<CStatusDlg>, kStatusRadios.size()> messageMap;
};
