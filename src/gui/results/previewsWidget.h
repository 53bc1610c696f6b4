#pragma once

#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>

#include <vector>

class QAbstractItemView;

namespace brx {

class TPreviews;

// The result list's cells: the text takes the colour that reads on the row's
// group band (light or dark whatever the desktop's theme), protected rows are
// drawn disabled, and every row has the list's row height.
class TBandDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // 0: the style's own height.
    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }
    // Light grey vertical lines between the columns.
    void setShowGrid(bool show) { m_showGrid = show; }
    bool showGrid() const { return m_showGrid; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    void paintGrid(QPainter *painter, const QRect &cell) const;

private:
    int m_rowHeight = 0;
    bool m_showGrid = true;
};

// The Name column in the three view modes: the text alone; the file's icon
// (16 x 16) in front of the name; or a 70 x 70 image area with the row's
// thumbnail in its frame. Painting only takes what is in memory: it asks the
// previews for a thumbnail (the worker makes it; the finished row is
// repainted through the model) and leaves icon look-ups and reads of the
// thumbnail store to a step that runs right after painting.
class TNameCellDelegate final : public TBandDelegate
{
    Q_OBJECT
public:
    static constexpr int IconSize = 16;

    // Installs itself as the view's delegate of column 0 and watches the
    // view's viewport to tell the previews which rows are on screen.
    explicit TNameCellDelegate(QAbstractItemView *view);

    // Null: the cells show text only.
    void setPreviews(TPreviews *previews);
    // vmTextOnly, vmIcon or vmThumbnail.
    void setViewMode(quint8 mode);
    quint8 viewMode() const { return m_viewMode; }

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Runs the look-ups that painting left (tests call it to skip the wait).
    void catchUp();
    // The rows painted since the last catch-up that wait for it.
    int pendingCount() const { return int(m_pendingIcons.size() + m_pendingThumbnails.size()); }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QIcon rowIcon(int row) const;
    void postCatchUp() const;
    void renderIcon(int index);
    void tellVisibleRows();

    QAbstractItemView *m_view;
    TPreviews *m_previews = nullptr;
    quint8 m_viewMode = 0;
    // Icons drawn from pixmaps made once (key: the icon cache's index, -1
    // the generic file icon), so that painting reads no icon file.
    QHash<int, QIcon> m_rendered;
    mutable std::vector<int> m_pendingIcons;
    mutable std::vector<int> m_pendingThumbnails;
    mutable bool m_catchUpPosted = false;
};

} // namespace brx
