/*
 * Gives an empty reason for every path, without looking at the path or the disk.
 */
#include "platform/core/system_file_reasons.h"

#include <QString>

namespace platform {

std::string NameRefusalReason(const QString&) {
    return std::string();
}

std::string SystemFailureReason(const QString&, bool) {
    return std::string();
}

}  // namespace platform
