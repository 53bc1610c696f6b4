#include "results/ThumbnailGeometry.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace brx {

QColor ThumbnailFrameColor()
{
    return QColor(216, 222, 225);
}

int HeaderHeightFor(int letterWHeight)
{
    const int height = letterWHeight + 2;
    return height < 18 ? 20 : height;
}

int RowHeightForViewMode(quint8 viewMode, int letterWHeight)
{
    const int height = HeaderHeightFor(letterWHeight);
    switch (viewMode) {
    case 1:
        return std::max(height, 22);
    case 2:
        return std::max(height, 75);
    default:
        return height;
    }
}

TThumbnailFit FitIntoBox(const QSize &picture, const QSize &box)
{
    const int w = picture.width();
    const int h = picture.height();
    const int bw = box.width();
    const int bh = box.height();
    TThumbnailFit fit;
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) {
        fit.size = QSize(std::max(w, 0), std::max(h, 0));
        return fit;
    }
    int fw = w;
    int fh = h;
    if (w > bw || h > bh) {
        // Scale by the side that exceeds the box more; a tie scales by the width.
        const bool byWidth = w > bw && (h <= bh || double(w) / bw >= double(h) / bh);
        if (byWidth) {
            fw = bw;
            fh = int(std::lround(double(bw) / w * h));
        } else {
            fh = bh;
            fw = int(std::lround(double(bh) / h * w));
        }
        fw = std::max(fw, 1);
        fh = std::max(fh, 1);
        fit.scaled = true;
    }
    fit.size = QSize(fw, fh);
    // Integer division rounds toward zero, also when the picture is wider than the box.
    fit.offset = QPoint((bw - fw) / 2, (bh - fh) / 2);
    return fit;
}

QRect ThumbnailTarget(const QRect &cell, const QSize &picture)
{
    const TThumbnailFit fit = FitIntoBox(picture, ThumbnailBox);
    return QRect(QPoint(cell.left() + 25 + fit.offset.x(), cell.top() + 2 + fit.offset.y()), fit.size);
}

QRect ThumbnailFrame(const QRect &cell)
{
    // The outline runs from (left + 24, top + 5) to (left + 90, top + 71), both included.
    return QRect(cell.left() + 24, cell.top() + 5, 67, 67);
}

void PaintThumbnail(QPainter &painter, const QRect &cell, const QImage &picture)
{
    painter.save();
    if (!picture.isNull() && !picture.size().isEmpty()) {
        const QRect target = ThumbnailTarget(cell, picture.size());
        if (target.size() == picture.size())
            painter.drawImage(target.topLeft(), picture);
        else
            painter.drawImage(target, picture);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ThumbnailFrameColor(), 0)); // cosmetic: one pixel at any scale
    painter.setBrush(Qt::NoBrush);
    const QRect frame = ThumbnailFrame(cell);
    // drawRect's outline covers one pixel more than the rectangle's width.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace brx
