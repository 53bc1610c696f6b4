#pragma once

#include "gui/results/previewsWidget.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QTreeView;

namespace brx {

class IPlatformServices;
class IThumbnailSource;
class ResultListModel;
class TApplicationOption;
class TBandDelegate;
class TPreviews;

// The result list as the user sees it: a view over the result list model
// (one row per file, no widget per row), its columns and header, the cell
// delegates, the view modes with their row heights, and the previews that
// feed the icons and thumbnails.
class TResultView final : public QObject
{
    Q_OBJECT
public:
    static constexpr int FolderColumnChars = 50;

    TResultView(ResultListModel &model, IPlatformServices &platform, QObject *parent);
    ~TResultView() override;

    QTreeView *view() const { return m_view; }
    TNameCellDelegate *nameDelegate() const { return m_nameDelegate.data(); }
    TPreviews *previews() const { return m_previews.get(); }

    // The settings the view mode, grid, font and colours come from; null: the view's own mode.
    void setOptions(TApplicationOption *options);

    // Makes the previews with their thumbnail store in dataFolder; source:
    // what makes the thumbnails, null for the platform's.
    void setPreviewsFolder(const QString &dataFolder, IThumbnailSource *source);
    // Every row's icon and thumbnail are looked up again, the store starts empty.
    void resetPreviews();
    void stopPreviews();
    // The previews end before the model does.
    void dropPreviews();

    // viewMode: 0 "Text Only", 1 "Icon", 2 "Thumbnail".
    quint8 viewMode() const;
    // The view mode of the settings on the list and the previews.
    void applyViewMode();
    // A "List View" item: the mode is stored and shown at once, the focused row centred.
    void viewClick(quint8 mode);
    // The row height of the view mode in the list's font, on every row.
    void applyRowHeight();
    // Group colours, font, grid and selection colour of the settings.
    void refreshPreferences();

    // Shows exactly the columns of the search mode.
    void autoHideColumns(quint8 mode);
    // Widens the Folder column so that the columns fill the list's width, or
    // narrows it to fit, down to its starting width.
    void fitFolderColumn();
    void clearSortIndicator();

    std::vector<int> selectedRows() const;
    void focusRow(int row);
    // The view hides exactly the rows the records hide.
    void syncHiddenRows();

signals:
    void viewModeApplied(quint8 mode);

private:
    void headerClicked(int column);

    ResultListModel &m_model;
    IPlatformServices &m_platform;
    TApplicationOption *m_options = nullptr;
    QTreeView *m_view;
    TBandDelegate *m_bandDelegate;
    // Goes with the view, which the window may delete first.
    QPointer<TNameCellDelegate> m_nameDelegate;
    // The source outlives the previews, whose worker calls it.
    std::unique_ptr<IThumbnailSource> m_ownSource;
    std::unique_ptr<TPreviews> m_previews;
    quint8 m_viewMode = 2; // without settings
};

} // namespace brx
