#pragma once

#include "results/IconCache.h"
#include "results/ThumbnailQueue.h"
#include "results/ThumbnailStore.h"
#include "results/ThumbnailerThread.h"

#include <QCache>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace brx {

class IPlatformServices;
class IThumbnailSource;
class ResultListModel;

// viewMode: what the Name column of the result list shows.
enum TViewMode : quint8 { vmTextOnly = 0, vmIcon = 1, vmThumbnail = 2 };

// The previews of one result window: the icon cache of Icon view and the
// thumbnail machinery of Thumbnail view (the request queue fed by painting,
// one worker, the temporary store). Lives on the user-interface thread; the
// worker never touches the list or the model, and painting never waits for it.
//
// The view's part:
// - painting a Name cell: Icon view: the icon of IconIndex or of the icon
//   cache's KnownIndexOf, Icon(row) right after painting for the others;
//   Thumbnail view: RequestThumbnail(row), then PaintThumbnail with
//   CachedThumbnail(row) (Thumbnail(row) after painting when it is null
//   while ThumbId is set);
// - after a scroll, a resize or a change of the rows shown: SetVisibleRows
//   with the first and last row whose rectangle meets the viewport;
// - the "List View" items: SetViewMode;
// - the end of a search and an opened session: ResetPreviewCache(true, true);
// - a new session, closing: StopThumbnailer.
// Rows removed or reordered in the model are followed here.
class TPreviews : public QObject
{
    Q_OBJECT

public:
    // The store is a new "<n>.bxc" file in dataFolder, made at the first
    // ResetPreviewCache and deleted with this object.
    TPreviews(ResultListModel &model, const IPlatformServices &services, IThumbnailSource &source,
        const QString &dataFolder, QObject *parent = nullptr);
    ~TPreviews() override;

    quint8 ViewMode() const { return m_viewMode; }
    // Stops making thumbnails and empties the queue; the rows keep their
    // thumbnails, shown again at once when Thumbnail view comes back.
    void SetViewMode(quint8 mode);

    // Painting a row's Name cell in Thumbnail view: a row whose ThumbId is -1
    // goes to the front of the queue. Returns at once.
    void RequestThumbnail(int row);
    // The rows whose rectangles meet the viewport (at most MaxVisibleRows from
    // first); -1 for none.
    void SetVisibleRows(int first, int last);
    // The row's thumbnail ready to draw, or null. The thumbnails delivered
    // last are kept in memory, so painting them takes no lock; others are
    // read from the store.
    QImage Thumbnail(int row);
    // The row's thumbnail when it is held in memory, or null: never reads the
    // store, so painting never waits for the worker's writes. Every thumbnail
    // of the store fits in memory; a row whose ThumbId is set but that is
    // null here is read with Thumbnail outside painting.
    QImage CachedThumbnail(int row);
    // Icon view: the row's icon, looked up (and kept in IconIndex) when not
    // yet; the generic file icon when the platform has none.
    QIcon Icon(int row);

    // Stops the worker and waits for it (at most one picture's time); the
    // next request starts it again.
    void StopThumbnailer();
    // Empties the queue; drops whatever the worker is making; with
    // resetThumbs replaces the store by an empty one and sets ThumbId = -1 on
    // every row; with resetIcons sets IconIndex = -1 on every row. The first
    // call opens the store: until then no thumbnail is requested.
    void ResetPreviewCache(bool resetIcons, bool resetThumbs);

    bool IsCacheOpen() const { return m_cacheOpen; }
    QString CachePath() const { return m_store.path(); }
    int CachedCount() const { return m_store.Count(); }
    const TThumbnailQueue &Queue() const { return m_queue; }
    TIconCachers &IconCache() { return m_icons; }

    static constexpr int MaxVisibleRows = 4096;

signals:
    // A thumbnail was stored for the row of this path (emitted by the worker,
    // delivered queued).
    void ThumbnailReady(const QString &path, qint64 imageId);

public slots:
    // Sets ThumbId on the rows of every thumbnail delivered so far, in one
    // change of the list, and resets the store once it holds more than
    // TThumbnailStore::MaxRecords.
    void RefreshThumbnail(const QString &path, qint64 imageId);

private:
    void deliver(const TThumbnailRequest &request, const QImage &picture);
    void refreshVisible();
    // Painting never waits for the queue's lock: what finds it taken waits
    // here, in order, and is handed over a moment later.
    void send(const QString &path, int row);
    void sendWaiting();
    void outcome(TRequestOutcome result);
    void dropWaiting();
    int rowOf(const TThumbnailResult &result) const;
    void rowsAboutToBeRemoved(int first, int last);

    ResultListModel &m_model;
    TIconCachers m_icons;
    TThumbnailStore m_store;
    TThumbnailQueue m_queue;
    TThumbnailerThread m_worker;
    QCache<qint64, QImage> m_recent; // user-interface thread only; cost in KiB
    quint8 m_viewMode = vmThumbnail;
    bool m_cacheOpen = false;
    bool m_refreshPosted = false;
    int m_firstVisible = -1;
    int m_lastVisible = -1;
    std::vector<std::pair<QString, int>> m_waiting; // requests, oldest first
    std::optional<QSet<QString>> m_waitingVisible;
    bool m_resultsWaiting = false;
    QTimer m_retry;
};

} // namespace brx
