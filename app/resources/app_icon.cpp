#include "app/resources/app_icon.h"

#include <QPainter>
#include <array>
#include <cmath>
#include <span>

namespace app {
namespace {

// The colours of the sixteen-colour system palette that the icon uses.
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kSilver = qRgb(192, 192, 192);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kOlive = qRgb(128, 128, 0);
constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kGreen = qRgb(0, 128, 0);

// A filled rectangle in grid cells: left, top, right, bottom edges (right and bottom exclusive).
struct Block {
    QRgb colour;
    int left, top, right, bottom;
};

struct Layout {
    int grid;  // cells along one side
    std::span<const Block> blocks;
};

// The small icon is its own pixel drawing: at 16 pixels a scaled-down large one would lose
// its outlines to rounding.
constexpr std::array kSmallBlocks{
    Block{kBlack, 2, 1, 14, 16}, Block{kOlive, 3, 2, 13, 15},  // board
    Block{kGrey, 5, 4, 13, 15},  Block{kWhite, 4, 3, 12, 14},  // sheet with its shadow
    Block{kBlack, 5, 0, 11, 3},  Block{kSilver, 6, 1, 10, 2},  // clip
    Block{kNavy, 10, 5, 12, 6},                                // row 1, ticked
    Block{kGreen, 5, 6, 6, 7},   Block{kGreen, 6, 7, 7, 8},   Block{kGreen, 7, 6, 8, 7},
    Block{kGreen, 8, 5, 9, 6},   Block{kGreen, 9, 4, 10, 5},  Block{kBlack, 5, 9, 7, 11},
    Block{kNavy, 8, 9, 11, 10},                                // row 2
    Block{kBlack, 5, 12, 7, 14}, Block{kNavy, 8, 12, 10, 13},  // row 3
};

// Two cells square: one stroke of a tick mark in the large drawing.
constexpr Block TickCell(int x, int y) {
    return Block{kGreen, x, y, x + 2, y + 2};
}

constexpr std::array kLargeBlocks{
    Block{kBlack, 4, 3, 28, 32},
    Block{kOlive, 5, 4, 27, 31},  // board
    Block{kGrey, 8, 8, 26, 31},
    Block{kWhite, 7, 7, 25, 30},  // sheet with its shadow
    Block{kBlack, 10, 1, 22, 8},
    Block{kSilver, 11, 2, 21, 7},  // clip
    Block{kBlack, 14, 0, 18, 3},
    Block{kOlive, 15, 1, 17, 2},  // the clip's ring
    Block{kGrey, 11, 6, 21, 7},
    // Four rows: a box and a line each; the first two are ticked off.
    Block{kBlack, 9, 10, 13, 14},
    Block{kWhite, 10, 11, 12, 13},
    Block{kNavy, 17, 11, 23, 13},
    Block{kBlack, 9, 15, 13, 19},
    Block{kWhite, 10, 16, 12, 18},
    Block{kNavy, 17, 16, 23, 18},
    Block{kBlack, 9, 20, 13, 24},
    Block{kWhite, 10, 21, 12, 23},
    Block{kNavy, 15, 21, 21, 23},
    Block{kBlack, 9, 25, 13, 29},
    Block{kWhite, 10, 26, 12, 28},
    Block{kNavy, 15, 26, 22, 28},
    TickCell(9, 11),
    TickCell(10, 12),
    TickCell(11, 13),
    TickCell(12, 12),
    TickCell(13, 11),
    TickCell(14, 10),
    TickCell(15, 9),
    TickCell(9, 16),
    TickCell(10, 17),
    TickCell(11, 18),
    TickCell(12, 17),
    TickCell(13, 16),
    TickCell(14, 15),
    TickCell(15, 14),
};

// Grid edge to pixel edge. Neighbouring blocks share their edges, so every edge is rounded
// the same way and no gap or overlap appears at sizes that are not a multiple of the grid.
int Edge(int cell, int grid, int size) {
    return static_cast<int>(std::lround(static_cast<double>(cell) * size / grid));
}

void Draw(QPainter& painter, const Layout& layout, int size) {
    const int g = layout.grid;
    for (const Block& b : layout.blocks) {
        const int l = Edge(b.left, g, size);
        const int t = Edge(b.top, g, size);
        const int r = Edge(b.right, g, size);
        const int bottom = Edge(b.bottom, g, size);
        if (r > l && bottom > t) {
            painter.fillRect(l, t, r - l, bottom - t, QColor(b.colour));
        }
    }
}

}  // namespace

QImage DrawAppIcon(int size) {
    if (size <= 0) {
        return {};
    }
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const Layout layout = size < 32 ? Layout{16, kSmallBlocks} : Layout{32, kLargeBlocks};
    Draw(painter, layout, size);
    return image;
}

QByteArray AppIconSvg() {
    QByteArray svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">\n";
    for (const Block& b : kLargeBlocks) {
        svg +=
            QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                .arg(b.left)
                .arg(b.top)
                .arg(b.right - b.left)
                .arg(b.bottom - b.top)
                .arg(QColor(b.colour).name())
                .toLatin1();
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace app
