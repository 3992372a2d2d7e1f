#include "app/resources/toolbar_bitmap.h"

#include <QPainter>
#include <algorithm>

namespace app {

namespace {

constexpr QColor kBlack(0, 0, 0);
constexpr QColor kWhite(255, 255, 255);
constexpr QColor kGrey(128, 128, 128);
constexpr QColor kNavy(0, 0, 128);
constexpr QColor kYellow(255, 255, 0);
constexpr QColor kOlive(128, 128, 0);
constexpr QColor kBlue(0, 0, 255);
constexpr QColor kRed(255, 0, 0);

// Drawing in one button's cell on the grid of the 16 × 15 image (coordinates inclusive, no
// antialiasing). At a larger scale every grid pixel becomes a square of scale × scale device
// pixels: fills and straight lines land exactly on those squares, while slanted lines and the
// edges of polygons are drawn at the finer resolution, so the 2× images are sharper rather
// than merely enlarged.
class Cell {
  public:
    Cell(QPainter& p, int index, int s) : painter(p), left(index * kToolbarButtonWidth), scale(s) {}

    void Fill(int x0, int y0, int x1, int y1, QColor colour) {
        painter.fillRect(
            QRect((left + x0) * scale, y0 * scale, (x1 - x0 + 1) * scale, (y1 - y0 + 1) * scale),
            colour);
    }
    void Line(int x0, int y0, int x1, int y1, QColor colour) {
        if (x0 == x1 || y0 == y1) {
            Fill(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), colour);
            return;
        }
        painter.setPen(GridPen(colour));
        painter.drawLine(Centre(x0, y0), Centre(x1, y1));
    }
    void Frame(int x0, int y0, int x1, int y1, QColor colour) {
        Line(x0, y0, x1, y0, colour);
        Line(x0, y1, x1, y1, colour);
        Line(x0, y0, x0, y1, colour);
        Line(x1, y0, x1, y1, colour);
    }
    void Polygon(const QList<QPoint>& points, QColor fill, QColor outline) {
        QPolygonF shape;
        for (const QPoint& point : points) {
            shape << Centre(point.x(), point.y());
        }
        painter.setPen(GridPen(outline));
        painter.setBrush(fill);
        painter.drawPolygon(shape);
        painter.setBrush(Qt::NoBrush);
    }

  private:
    // The centre of a grid pixel, in device pixels.
    QPointF Centre(int x, int y) const {
        return QPointF((left + x + 0.5) * scale, (y + 0.5) * scale);
    }
    // A pen one grid pixel wide, ending square on its end pixels.
    QPen GridPen(QColor colour) const {
        QPen pen(colour, scale);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }

    QPainter& painter;
    int left;
    int scale;
};

// A blank sheet with its upper right corner folded over.
void DrawNew(Cell c) {
    c.Polygon({{3, 1}, {8, 1}, {12, 5}, {12, 14}, {3, 14}}, kWhite, kBlack);
    c.Line(8, 1, 8, 5, kBlack);
    c.Line(8, 5, 12, 5, kBlack);
    c.Line(9, 4, 11, 4, kGrey);
}

// A folder whose front flap swings open.
void DrawOpen(Cell c) {
    c.Polygon({{1, 3}, {5, 3}, {6, 4}, {11, 4}, {11, 7}, {1, 13}}, kOlive, kBlack);
    c.Polygon({{3, 7}, {15, 7}, {12, 13}, {1, 13}}, kYellow, kBlack);
    // The arrow of opening, above the folder.
    c.Line(9, 1, 12, 1, kBlack);
    c.Line(13, 2, 13, 4, kBlack);
    c.Line(12, 3, 14, 3, kBlack);
}

// A diskette: dark blue body, white label at the top, metal shutter at the bottom.
void DrawSave(Cell c) {
    c.Fill(1, 1, 14, 14, kBlack);
    c.Fill(2, 2, 13, 13, kNavy);
    c.Fill(4, 2, 11, 7, kWhite);
    c.Line(5, 4, 10, 4, kGrey);
    c.Line(5, 6, 10, 6, kGrey);
    c.Fill(4, 10, 11, 13, kGrey);
    c.Fill(8, 11, 9, 12, kBlack);
}

// A blank white index card with a tab on its upper edge.
void DrawNewOrder(Cell c) {
    c.Polygon({{2, 1}, {6, 1}, {7, 3}, {7, 4}, {2, 4}}, kWhite, kBlack);
    c.Fill(1, 4, 14, 13, kBlack);
    c.Fill(2, 5, 13, 12, kWhite);
    c.Fill(3, 2, 5, 4, kWhite);
}

// A white card with a blue mark at its upper left corner.
void DrawStatus(Cell c) {
    c.Fill(1, 2, 14, 13, kBlack);
    c.Fill(2, 3, 13, 12, kWhite);
    c.Fill(3, 4, 6, 7, kBlue);
    c.Line(8, 5, 12, 5, kGrey);
    c.Line(4, 9, 12, 9, kGrey);
    c.Line(4, 11, 10, 11, kGrey);
}

// A red square frame crossed out by a red diagonal cross.
void DrawDeleteDone(Cell c) {
    c.Frame(2, 1, 13, 12, kRed);
    c.Frame(3, 2, 12, 11, kRed);
    c.Line(3, 2, 12, 11, kRed);
    c.Line(4, 2, 12, 10, kRed);
    c.Line(12, 2, 3, 11, kRed);
    c.Line(11, 2, 3, 10, kRed);
}

}  // namespace

QImage DrawToolbarBitmap(int scale) {
    scale = std::max(scale, 1);
    QImage strip(kToolbarButtonWidth * kToolbarImageCount * scale, kToolbarButtonHeight * scale,
                 QImage::Format_RGB32);
    strip.fill(kToolbarBackground);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawNew(Cell(painter, 0, scale));
    DrawOpen(Cell(painter, 1, scale));
    DrawSave(Cell(painter, 2, scale));
    DrawNewOrder(Cell(painter, 3, scale));
    DrawStatus(Cell(painter, 4, scale));
    DrawDeleteDone(Cell(painter, 5, scale));
    return strip;
}

}  // namespace app
