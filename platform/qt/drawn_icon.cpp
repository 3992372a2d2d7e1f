/*
 * Supplies a QIcon whose images come from a drawing function instead of files. A request is
 * matched to one of a fixed list of square sizes, drawn at that size on first use, cached by side
 * length and then scaled to what was asked. The disabled look is derived from the cached drawing
 * each time.
 */
#include "platform/qt/drawn_icon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <iterator>
#include <map>

namespace platform {

namespace {

// The sizes a desktop may ask for, each drawn once on first request.
class DrawnIconEngine : public QIconEngine {
  public:
    explicit DrawnIconEngine(DrawIconAt draw) : draw(draw) {}

    // The copy shares the drawing function but starts with an empty cache, so it draws its sizes
    // again.
    QIconEngine* clone() const override { return new DrawnIconEngine(draw); }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        (void)mode;
        (void)state;
        QList<QSize> sizes;
        for (const int size : kSizes) {
            sizes.append(QSize(size, size));
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        (void)mode;
        (void)state;
        const int side = DrawnSide(size);
        // A request for 20x20 picks side 32 and is bounded back to 20x20; one for 300x300 reports
        // 256x256. Raising the request to at least 1x1 keeps an empty one from giving an empty
        // answer.
        return QSize(side, side).boundedTo(size.expandedTo(QSize(1, 1)));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        (void)state;
        const int side = DrawnSide(size);
        QPixmap& drawn = cache[side];
        if (drawn.isNull()) {
            drawn = QPixmap::fromImage(draw(side));
        }
        // A 24x24 request takes the 32 drawing and scales it down. An empty size has nothing to
        // scale to and gets the drawing as it is.
        QPixmap result = drawn.size() == size || size.isEmpty()
                             ? drawn
                             : drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            // Works on the copy in result, so the cached drawing keeps its normal look for later
            // requests.
            result = QApplication::style()->generatedIconPixmap(mode, result, &option);
        }
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

  private:
    static constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

    // The smallest drawn size that covers the request, so that nothing is enlarged.
    static int DrawnSide(const QSize& size) {
        const int wanted = std::max(size.width(), size.height());
        for (const int side : kSizes) {
            if (side >= wanted) {
                return side;
            }
        }
        // Requests beyond the largest size share its drawing.
        return kSizes[std::size(kSizes) - 1];
    }

    DrawIconAt draw;
    std::map<int, QPixmap> cache;
};

}  // namespace

QIcon DrawnIcon(DrawIconAt draw) {
    // QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(draw));
}

}  // namespace platform
