#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/core/services.h"

// Services for runs over many hostile files: messages are counted, not kept or printed, so a
// file with a million budget refusals costs a counter and no memory or output.
class SilentServices : public platform::IServices {
  public:
    int MessageBox(const platform::MessageBoxRequest& request) override {
        ++messageCount;
        lastText = request.text;
        return platform::DefaultAnswer(request.buttons);
    }
    std::optional<std::string> GetOpenFileName(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> GetSaveFileName(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }

    std::size_t messageCount = 0;
    std::string lastText;
};
