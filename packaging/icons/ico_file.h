#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace packaging {

// A Windows .ico holding the given square images (sizes 1 to 256), each as a 32-bit DIB with
// its alpha channel, the form every Windows version and resource compiler reads.
QByteArray IcoFile(const std::vector<QImage>& images);

}  // namespace packaging
