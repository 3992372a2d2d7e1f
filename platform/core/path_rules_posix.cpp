/*
 * Makes paths absolute by their text alone, relative ones against the current directory; symbolic
 * links are not resolved.
 */
#include "platform/core/path_rules.h"

#include <QFileInfo>

#include "platform/core/qt_text.h"

namespace platform {

std::string CanonicalPath(const std::string& path) {
    return QFileInfo(ToQt(path)).absoluteFilePath().toStdString();
}

bool SamePath(const std::string& a, const std::string& b) {
    return a == b || CanonicalPath(a) == CanonicalPath(b);
}

}  // namespace platform
