#pragma once

#include <QByteArray>
#include <QImage>

namespace app {

// The application icon: a clipboard holding a short list of work orders, the first ticked off.
// Drawn in the sixteen colours of the classic system palette, without antialiasing, on an
// integer pixel grid, so it stays sharp at every size from 16 to 256 pixels. The image is
// square, size × size, ARGB32 with a transparent background.
QImage DrawAppIcon(int size);

// The same picture as a scalable SVG document for the icon theme: the large drawing's blocks
// as rectangles on its 32-cell grid, rendered with crisp edges.
QByteArray AppIconSvg();

}  // namespace app
