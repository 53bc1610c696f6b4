/*
 * Builds and drives the result list's QTreeView over the model. The constructor sets row-wise
 * extended selection, a movable clickable header, starting widths counted in average character
 * widths, and the two delegates. The view mode is read from the options when they are set and from
 * the view's own field otherwise. applyViewMode carries it to the previews, to the name delegate
 * (resizing the Name column by the image area) and to the row height. The previews are detached
 * from the name delegate before they are destroyed: on model destruction, in the destructor, and
 * before new ones are made. Hidden rows are copied from the records after a model reset and by
 * syncHiddenRows.
 */
#include "gui/results/ResultView.h"

#include "config/ApplicationOption.h"
#include "gui/results/previewsWidget.h"
#include "gui/widgets/VSTPreferences.h"
#include "results/Previews.h"
#include "results/ResultColumns.h"
#include "results/ResultListModel.h"
#include "results/ShellImageExtract.h"
#include "results/ThumbnailGeometry.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace brx {

namespace {

// Fits the Folder column to the list's width whenever the list is resized.
class FolderColumnFiller final : public QObject
{
public:
    // An event filter on the viewport that refits the Folder column after every resize.
    FolderColumnFiller(TResultView *view, QObject *parent)
        : QObject(parent)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_view->fitFolderColumn();
        // Returning false lets the resize still reach the viewport.
        return false;
    }

private:
    TResultView *m_view;
};

} // namespace

TResultView::TResultView(ResultListModel &model, IPlatformServices &platform, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_platform(platform)
    , m_view(new QTreeView)
{
    setObjectName(QStringLiteral("resultView"));
    m_view->setObjectName(QStringLiteral("VST"));
    m_view->setAccessibleName(QStringLiteral("Result list"));
    m_view->setModel(&m_model);
    m_bandDelegate = new TBandDelegate(m_view);
    m_view->setItemDelegate(m_bandDelegate);
    m_nameDelegate = new TNameCellDelegate(m_view);
    m_view->setUniformRowHeights(true);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setExpandsOnDoubleClick(false);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSortingEnabled(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *header = m_view->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    const int charWidth = m_view->fontMetrics().averageCharWidth();
    // One entry per column, in column order. Each is a width in average characters: with charWidth
    // 7, the first column is 28 × 7 = 196 pixels.
    const int widths[ResultColumnCount] = { 28, FolderColumnChars, 13, 26, 18, 22, 22, 10, 12, 12, 11 };
    for (int column = 0; column < ResultColumnCount; ++column)
        header->resizeSection(column, widths[column] * charWidth);
    // The filter is parented to the view, so it is deleted with it.
    m_view->viewport()->installEventFilter(new FolderColumnFiller(this, m_view));
    connect(header, &QHeaderView::sectionClicked, this, &TResultView::headerClicked);

    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset drops the view's hidden rows: take the filter's from the records.
        const TResultList &rows = m_model.list();
        // Rows are only hidden here, never shown: after a reset the view starts with every row
        // shown.
        for (int row = 0; row < rows.count(); ++row)
            if (rows.row(row).isHidden())
                m_view->setRowHidden(row, QModelIndex(), true);
    });
    // The main window's model may go first: the worker stops with it.
    connect(&m_model, &QObject::destroyed, this, &TResultView::dropPreviews);
}

TResultView::~TResultView()
{
    // The worker ends and the store's file goes before the list's cells do.
    dropPreviews();
}

void TResultView::setOptions(TApplicationOption *options)
{
    m_options = options;
    applyViewMode();
}

void TResultView::dropPreviews()
{
    // m_nameDelegate is a QPointer, so it is null once the view, and the delegate with it, has
    // been deleted.
    if (m_nameDelegate)
        m_nameDelegate->setPreviews(nullptr);
    // The delegate loses its pointer before the previews are freed, so it never holds a dangling
    // one.
    m_previews.reset();
}

void TResultView::setPreviewsFolder(const QString &dataFolder, IThumbnailSource *source)
{
    // Any previous previews are dropped before new ones are built.
    dropPreviews();
    if (!source) {
        // The platform source is made once and reused by later previews, since it must outlive
        // every previews object that calls it.
        if (!m_ownSource)
            m_ownSource = std::make_unique<TShellImageExtract>(m_platform);
        source = m_ownSource.get();
    }
    m_previews = std::make_unique<TPreviews>(m_model, m_platform, *source, dataFolder);
    m_nameDelegate->setPreviews(m_previews.get());
    // The new previews and delegates take the current mode and row height.
    applyViewMode();
}

void TResultView::resetPreviews()
{
    applyViewMode();
    if (m_previews)
        m_previews->ResetPreviewCache(true, true);
    // Repaints the list so the visible rows ask for their images again.
    m_view->viewport()->update();
}

void TResultView::stopPreviews()
{
    if (m_previews)
        m_previews->StopThumbnailer();
}

quint8 TResultView::viewMode() const
{
    const quint8 mode = m_options ? m_options->viewMode : m_viewMode;
    // Values above vmThumbnail, such as a bad stored setting, are read as thumbnail.
    return mode <= vmThumbnail ? mode : quint8(vmThumbnail);
}

void TResultView::applyViewMode()
{
    const quint8 mode = viewMode();
    emit viewModeApplied(mode);
    if (m_previews && m_previews->ViewMode() != mode)
        m_previews->SetViewMode(mode);
    if (m_nameDelegate->viewMode() != mode) {
        // The Name column grows or shrinks by the image area, so the names keep their room.
        const auto areaOf = [](quint8 m) {
            return m == vmIcon     ? TNameCellDelegate::IconSize + 4
                : m == vmThumbnail ? ThumbnailImageArea + 4
                                   : 0;
        };
        QHeaderView *header = m_view->header();
        header->resizeSection(0,
            std::max(header->minimumSectionSize(),
                header->sectionSize(0) + areaOf(mode) - areaOf(m_nameDelegate->viewMode())));
        // The delegate's mode is set only after the resize, because the resize reads the old mode
        // through areaOf.
        m_nameDelegate->setViewMode(mode);
        m_view->viewport()->update();
    }
    applyRowHeight();
}

void TResultView::applyRowHeight()
{
    // The font's line height is passed as the letter measure for the row height.
    const int letterW = QFontMetrics(m_view->font()).height();
    const int height = RowHeightForViewMode(viewMode(), letterW);
    // Both delegates already at this height need no new layout.
    if (height == m_bandDelegate->rowHeight() && height == m_nameDelegate->rowHeight())
        return;
    m_bandDelegate->setRowHeight(height);
    m_nameDelegate->setRowHeight(height);
    // Uniform rows: the view measures one row again and lays out the rest.
    m_view->doItemsLayout();
}

void TResultView::viewClick(quint8 mode)
{
    // An out-of-range mode is ignored here, whereas viewMode() clamps a stored one.
    if (mode > vmThumbnail)
        return;
    // The mode is stored where viewMode() reads it, so applyViewMode picks it up.
    if (m_options)
        m_options->viewMode = mode;
    else
        m_viewMode = mode;
    applyViewMode();
    // Nothing asked for in the old mode is made any more.
    if (m_previews)
        m_previews->SetViewMode(mode);
    const QModelIndex current = m_view->currentIndex();
    // Keeps the focused row in sight: the row height may just have changed a lot.
    if (current.isValid())
        m_view->scrollTo(current, QAbstractItemView::PositionAtCenter);
    if (mode != vmTextOnly)
        m_view->viewport()->update();
}

void TResultView::refreshPreferences()
{
    if (m_options) {
        // The grid and view preferences need the options; the model's colours and the row height
        // are refreshed either way.
        applyVSTPreferences(m_view, *m_options);
        m_bandDelegate->setShowGrid(m_options->isShowGrid);
        m_nameDelegate->setShowGrid(m_options->isShowGrid);
    }
    m_model.refreshColors();
    // The list font sets the height of a text row.
    applyRowHeight();
    m_view->viewport()->update();
}

void TResultView::autoHideColumns(quint8 mode)
{
    const auto shown = AutoHideColumns(mode);
    // shown is indexed by column position: true shows the column.
    for (int column = 0; column < ResultColumnCount; ++column)
        m_view->setColumnHidden(column, !shown[size_t(column)]);
    m_model.setSearchMode(mode);
    // The fit runs after the hiding, so only the columns still shown count towards the used width.
    fitFolderColumn();
}

void TResultView::fitFolderColumn()
{
    QHeaderView *header = m_view->header();
    int folder = -1;
    int used = 0;
    for (int column = 0; column < ResultColumnCount; ++column) {
        // The Folder column is found through its tag, not a fixed position.
        if (ResultListModel::columnTag(column) == ctFolder)
            folder = column;
        if (!header->isSectionHidden(column))
            used += header->sectionSize(column);
    }
    if (folder < 0 || header->isSectionHidden(folder))
        return;
    // The column takes up what the list gains and gives back what it loses,
    // never below its own starting width.
    const int least = FolderColumnChars * m_view->fontMetrics().averageCharWidth();
    const int size = header->sectionSize(folder);
    // used already includes the Folder column's own size. For example, viewport 1000, used 900,
    // size 400 and least 350 give fitted 500. With viewport 800, 400 + 800 − 900 = 300, so fitted
    // becomes 350.
    const int fitted = std::max(least, size + m_view->viewport()->width() - used);
    if (fitted != size && (fitted > size || size > least))
        header->resizeSection(folder, fitted);
}

void TResultView::clearSortIndicator()
{
    m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void TResultView::headerClicked(int column)
{
    // The header flips its own indicator before this runs; the list decides.
    if (!m_model.columnClicked(column)) {
        // The model refused the click, so the indicator the header just moved is taken back.
        clearSortIndicator();
        return;
    }
    // The indicator follows the model's sort column and direction, not the column that was
    // clicked.
    m_view->header()->setSortIndicator(
        m_model.sortColumn(), m_model.list().SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

std::vector<int> TResultView::selectedRows() const
{
    std::vector<int> rows;
    // One index per fully selected row, in the selection model's order rather than sorted.
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    return rows;
}

void TResultView::focusRow(int row)
{
    // Rows outside the model are ignored, so a stale row from a pass focuses nothing.
    if (row < 0 || row >= m_model.rowCount())
        return;
    const QModelIndex index = m_model.index(row, 0);
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TResultView::syncHiddenRows()
{
    const TResultList &rows = m_model.list();
    for (int row = 0; row < rows.count(); ++row) {
        const bool hidden = rows.row(row).isHidden();
        // Only rows whose state differs are touched, so a long list with few changes costs few
        // view updates.
        if (m_view->isRowHidden(row, QModelIndex()) != hidden)
            m_view->setRowHidden(row, QModelIndex(), hidden);
    }
}

} // namespace brx
