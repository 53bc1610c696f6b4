/*
 * Paints the result list's cells. TBandDelegate picks a readable text colour on rows that have a
 * background brush, greys out disabled rows, fixes the row height and draws a separator after each
 * cell. TNameCellDelegate adds the Name column's icon or thumbnail, but painting only reads what
 * is already in memory. Rows whose icon or stored thumbnail is missing go into m_pendingIcons or
 * m_pendingThumbnails, and postCatchUp schedules one zero-delay catchUp that looks them up,
 * renders icons into m_rendered and repaints those rows. In thumbnail mode, before each viewport
 * paint, the event filter passes the on-screen row range to the previews.
 */
#include "gui/results/previewsWidget.h"

#include "results/IconCache.h"
#include "results/Previews.h"
#include "results/ResultListModel.h"
#include "results/ThumbnailGeometry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace brx {

// --- TBandDelegate ---

QSize TBandDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A positive height overrides the style's height for every row; 0 or a negative value keeps
    // the style's height.
    if (m_rowHeight > 0)
        size.setHeight(m_rowHeight);
    return size;
}

void TBandDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // The separator is drawn after the item so that the item's background cannot cover it.
    paintGrid(painter, option.rect);
}

void TBandDelegate::paintGrid(QPainter *painter, const QRect &cell) const
{
    if (!m_showGrid)
        return;
    painter->save();
    painter->setPen(QColor(217, 217, 217));
    // Only the right edge is drawn, so neighbouring cells share a single line at each column
    // boundary.
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->restore();
}

void TBandDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // This return comes before the disabled check, so a row without a background brush keeps the
    // palette's text colour and its enabled state.
    if (option->backgroundBrush.style() == Qt::NoBrush)
        return;
    const QColor back = option->backgroundBrush.color();
    const bool disabled = index.data(ResultListModel::DisabledRole).toBool();
    // Lightness above 0.5 counts as a light band, which gets black text; a dark band gets white.
    // Disabled rows get grey instead: 128 on light bands, 160 on dark ones.
    QColor text = back.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    if (disabled)
        text = back.lightnessF() > 0.5 ? QColor(128, 128, 128) : QColor(160, 160, 160);
    option->palette.setColor(QPalette::Text, text);
    if (disabled)
        option->state &= ~QStyle::State_Enabled;
}

// --- TNameCellDelegate ---

TNameCellDelegate::TNameCellDelegate(QAbstractItemView *view)
    : TBandDelegate(view)
    , m_view(view)
{
    // m_view is used without null checks everywhere below, so view must not be null.
    m_view->setItemDelegateForColumn(0, this);
    m_view->viewport()->installEventFilter(this);
}

void TNameCellDelegate::setPreviews(TPreviews *previews)
{
    m_previews = previews;
    // The queued rows were gathered for the previous previews, so they are dropped along with it.
    m_pendingIcons.clear();
    m_pendingThumbnails.clear();
}

void TNameCellDelegate::setViewMode(quint8 mode)
{
    // quint8 cannot be negative, so clamping from above is enough: any value over vmThumbnail
    // becomes vmThumbnail.
    m_viewMode = mode <= vmThumbnail ? mode : quint8(vmThumbnail);
}

void TNameCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    TBandDelegate::initStyleOption(option, index);
    // Without previews, or in text-only mode, the cell keeps the band delegate's plain text
    // layout.
    if (!m_previews || m_viewMode == vmTextOnly)
        return;
    option->features |= QStyleOptionViewItem::HasDecoration;
    if (m_viewMode == vmIcon) {
        option->decorationSize = QSize(IconSize, IconSize);
        option->icon = rowIcon(index.row());
    } else {
        // An empty image area in front of the name; paint draws into it.
        option->decorationSize = QSize(ThumbnailImageArea, ThumbnailImageArea);
        // No icon is set, so the decoration rect stays empty and reserved for the thumbnail that
        // paint draws afterwards.
        option->icon = QIcon();
    }
}

QIcon TNameCellDelegate::rowIcon(int row) const
{
    // The static_cast assumes the view's model is a ResultListModel.
    const auto *model = static_cast<const ResultListModel *>(m_view->model());
    if (!model)
        return {};
    const TResultList &list = model->list();
    if (row < 0 || row >= list.count())
        return {};
    const TResultNodeRec &rec = list.row(row);
    // -1 means the row has no icon index yet; the cache may still know one for the path without
    // asking the platform.
    int index = rec.IconIndex;
    if (index == -1) {
        const std::optional<int> known = m_previews->IconCache().KnownIndexOf(rec.Path);
        if (!known) {
            // The platform is asked after this paint; the generic icon until then.
            m_pendingIcons.push_back(row);
            postCatchUp();
            // This returns an empty QIcon until catchUp has rendered the generic icon under key
            // -1.
            return m_rendered.value(-1);
        }
        index = *known;
    }
    const auto rendered = m_rendered.constFind(index);
    if (rendered != m_rendered.cend())
        return rendered.value();
    // The index is known but no pixmap has been rendered for it yet, so the row is queued and
    // catchUp renders it.
    m_pendingIcons.push_back(row);
    postCatchUp();
    return m_rendered.value(-1);
}

void TNameCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // option is const, so a copy takes the extra decoration settings.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    paintGrid(painter, option.rect);
    // The grid is already drawn at this point; a thumbnail is added only in thumbnail mode with
    // the cache open.
    if (!m_previews || m_viewMode != vmThumbnail || !m_previews->IsCacheOpen())
        return;

    const int row = index.row();
    // A thumbnail is requested on every paint, and the worker makes the ones that are missing.
    m_previews->RequestThumbnail(row);
    const QImage picture = m_previews->CachedThumbnail(row);
    if (picture.isNull()) {
        const TResultList &list = static_cast<const ResultListModel *>(index.model())->list();
        // A positive ThumbId marks a thumbnail that is already stored; other rows simply wait for
        // the worker.
        if (row < list.count() && list.row(row).ThumbId > 0) {
            // Made, but no longer in memory: read from the store after this paint.
            m_pendingThumbnails.push_back(row);
            postCatchUp();
        }
    }
    // The frame sits centred in the image area the style laid out.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, opt.widget);
    // ThumbnailFrame of an empty rect gives the frame's offset and size relative to a cell origin.
    // For example, with area left 10 and width 70 and frame left 3 and width 64, the cell's left
    // is 10 + 3 - 3 = 10, so the frame sits at 13..77, centred.
    const QRect frame = ThumbnailFrame(QRect());
    const QRect cell(area.left() + (area.width() - frame.width()) / 2 - frame.left(),
        area.top() + (area.height() - frame.height()) / 2 - frame.top(), option.rect.width(),
        option.rect.height());
    painter->save();
    // The cell is shifted but keeps option.rect's size, and the clip stops it from drawing into
    // the neighbouring rows.
    painter->setClipRect(option.rect);
    PaintThumbnail(*painter, cell, picture);
    painter->restore();
}

void TNameCellDelegate::postCatchUp() const
{
    // The flag merges the requests of many paints into a single posted call; catchUp clears it
    // again.
    if (m_catchUpPosted)
        return;
    m_catchUpPosted = true;
    // const_cast is needed because the const paint path calls this. A zero-delay timer fires only
    // after the current paint event has returned.
    QTimer::singleShot(0, const_cast<TNameCellDelegate *>(this), &TNameCellDelegate::catchUp);
}

void TNameCellDelegate::renderIcon(int index)
{
    // A negative index takes the cache's fallback icon.
    QIcon icon = index >= 0 ? m_previews->IconCache().Icon(index) : m_previews->IconCache().FallbackIcon();
    // The pixmap is rendered at the view's device pixel ratio so that it stays sharp on high-DPI
    // screens.
    QPixmap pixmap = icon.pixmap(QSize(IconSize, IconSize), m_view->devicePixelRatioF());
    if (pixmap.isNull()) {
        // No icon theme with this icon (a bare window manager): the style's file icon.
        icon = m_view->style()->standardIcon(QStyle::SP_FileIcon, nullptr, m_view);
        pixmap = icon.pixmap(QSize(IconSize, IconSize), m_view->devicePixelRatioF());
    }
    // An entry is stored even for a null pixmap, so that index is not rendered again unless its
    // row's extension has its own icon.
    m_rendered.insert(index, pixmap.isNull() ? QIcon() : QIcon(pixmap));
}

void TNameCellDelegate::catchUp()
{
    // The flag is cleared first, so paints triggered while catchUp runs can post another one.
    m_catchUpPosted = false;
    std::vector<int> icons;
    std::vector<int> thumbnails;
    // Swapping takes the queues and leaves them empty, so rows queued from now on wait for the
    // next catch-up.
    icons.swap(m_pendingIcons);
    thumbnails.swap(m_pendingThumbnails);
    auto *model = static_cast<ResultListModel *>(m_view->model());
    // The taken queues are discarded here, so those rows are only looked up again when they are
    // next painted.
    if (!m_previews || !model)
        return;
    TResultList &list = model->list();

    // The generic icon is rendered once, before any row needs it as a placeholder.
    if (!m_rendered.contains(-1))
        renderIcon(-1);
    if (m_viewMode == vmIcon && !icons.empty()) {
        // A row painted several times is queued several times; sort and unique turn [5, 3, 5] into
        // [3, 5], so each row is looked up once.
        std::sort(icons.begin(), icons.end());
        icons.erase(std::unique(icons.begin(), icons.end()), icons.end());
        // One change of the list for all the rows looked up: one repaint.
        list.BeginListUpdate();
        for (const int row : icons) {
            if (row < 0 || row >= list.count())
                continue;
            m_previews->Icon(row); // sets IconIndex
            const int index = list.row(row).IconIndex;
            const bool ownIcon = TIconCachers::HasOwnIcon(TIconCachers::ExtensionOf(list.row(row).Path));
            if (!m_rendered.contains(index) || ownIcon)
                renderIcon(index);
            // The empty update marks the row as changed, so the view repaints it with its new
            // icon.
            list.UpdateRow(row, [](TResultNodeRec &) {});
        }
        list.EndListUpdate();
    }
    if (m_viewMode == vmThumbnail) {
        for (const int row : thumbnails) {
            // Thumbnail(row) reads the store; when it returns a null image there is nothing new to
            // show, so no repaint is made.
            if (row < 0 || row >= list.count() || m_previews->Thumbnail(row).isNull())
                continue;
            // Only this row's Name cell is repainted.
            m_view->viewport()->update(m_view->visualRect(model->index(row, 0)));
        }
    }
}

void TNameCellDelegate::tellVisibleRows()
{
    const QAbstractItemModel *model = m_view->model();
    if (!model)
        return;
    const QWidget *viewport = m_view->viewport();
    const QModelIndex top = m_view->indexAt(QPoint(0, 0));
    const QModelIndex bottom = m_view->indexAt(QPoint(0, viewport->height() - 1));
    const int first = top.isValid() ? top.row() : -1;
    // If the list ends above the viewport's bottom, the last row stands in: with 3 rows, top row 0
    // and an invalid bottom, last becomes 2. An empty view gives -1 and -1.
    const int last = bottom.isValid() ? bottom.row() : (first >= 0 ? model->rowCount() - 1 : -1);
    m_previews->SetVisibleRows(first, last);
}

bool TNameCellDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Before every paint: rows that left the screen are dropped from the queue.
    if (event->type() == QEvent::Paint && watched == m_view->viewport() && m_previews
        && m_viewMode == vmThumbnail)
        tellVisibleRows();
    // The event is never consumed, so the viewport still paints.
    return TBandDelegate::eventFilter(watched, event);
}

} // namespace brx
