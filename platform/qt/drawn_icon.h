#pragma once

#include <QIcon>
#include <QImage>

namespace platform {

// An icon drawn by a function at each size a desktop asks for, the first time it asks: most
// platforms want one or two sizes, and never before the window is up.
using DrawIconAt = QImage (*)(int size);
QIcon DrawnIcon(DrawIconAt draw);

}  // namespace platform
