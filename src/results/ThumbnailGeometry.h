#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

namespace brx {

// The size thumbnails are made at, and the box they are drawn into in the
// Name cell.
inline constexpr QSize ThumbnailSize { 65, 65 };
inline constexpr QSize ThumbnailBox { 65, 70 };
// The Name cell's image area in Thumbnail view (the row is at least 75 high).
inline constexpr int ThumbnailImageArea = 70;

// The height of the result list's rows (and its header) for a view mode
// (0 Text Only, 1 Icon, 2 Thumbnail), from the height of the letter "W" in
// the list's font: that height plus 2, at least 20 when below 18; Icon view
// at least 22, Thumbnail view at least 75.
int RowHeightForViewMode(quint8 viewMode, int letterWHeight);
int HeaderHeightFor(int letterWHeight);

// The light grey of the thumbnail frame and of the "No" / "Thumbnail" placeholder.
QColor ThumbnailFrameColor();

// Where a picture of some size goes in a box: the drawn size keeps the aspect
// ratio and fits the box; the offset centres it (halves rounded toward zero).
struct TThumbnailFit
{
    QSize size;
    QPoint offset;
    bool scaled = false; // size differs from the picture's own

    bool operator==(const TThumbnailFit &) const = default;
};

// A picture that fits is kept as it is. Otherwise it is scaled by the side
// that exceeds the box more (ties by the width); no side becomes 0.
TThumbnailFit FitIntoBox(const QSize &picture, const QSize &box);

// The picture's rectangle and the frame's outline in a Name cell.
QRect ThumbnailTarget(const QRect &cell, const QSize &picture);
QRect ThumbnailFrame(const QRect &cell);

// Paints the Name cell's thumbnail area: the picture (when not null), then
// the frame. Never fails; a picture larger than the box is drawn scaled down.
void PaintThumbnail(QPainter &painter, const QRect &cell, const QImage &picture);

} // namespace brx
