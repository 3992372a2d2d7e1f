#pragma once

#include <QString>

#include <string_view>

namespace platform {

// Program texts are UTF-8; QString appears only where Qt needs one.
inline QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace platform
