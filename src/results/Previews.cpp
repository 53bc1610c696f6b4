/*
 * Ties the result list's icon and thumbnail previews to the model, a request queue, one worker and
 * a disk store. Painting hands row requests to send, which keeps them in m_waiting whenever the
 * queue's lock is busy and hands them over later from the single-shot m_retry timer. The newest
 * visible-row set always goes to the queue before any waiting request is pushed. The worker's
 * callback, deliver, stores each picture and finishes its request in the queue. The queued
 * ThumbnailReady signal then runs RefreshThumbnail on the interface thread, which takes every
 * finished result at once and writes ThumbId into the rows.
 */
#include "results/Previews.h"

#include "results/ResultListModel.h"
#include "results/ShellImageExtract.h"

namespace brx {

namespace {

// Thumbnails kept decoded for painting: all a full store holds (it is reset
// past MaxRecords), 65 x 65 at 32 bits being 17 KiB each.
constexpr int ThumbnailKiB = 17;
// The cache's capacity in KiB: MaxRecords thumbnails plus 64 more, each counted at ThumbnailKiB.
constexpr int RecentKiB = (TThumbnailStore::MaxRecords + 64) * ThumbnailKiB;

// Whole KiB plus one. A 65 x 65 image at 4 bytes a pixel holds 16900 bytes, so 16 + 1 = 17, which
// matches ThumbnailKiB; an empty image still costs 1.
int costOf(const QImage &image)
{
    return int(image.sizeInBytes() / 1024) + 1;
}

} // namespace

TPreviews::TPreviews(ResultListModel &model, const IPlatformServices &services, IThumbnailSource &source,
    const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_icons(services)
    , m_store(TThumbnailStore::DrawCachePath(dataFolder))
    , m_worker(m_queue, source,
          [this](const TThumbnailRequest &request, const QImage &picture) { deliver(request, picture); })
{
    // The limit is in KiB, the same unit costOf gives each insert.
    m_recent.setMaxCost(RecentKiB);
    m_retry.setSingleShot(true);
    // A 1 ms single shot runs the hand-over again on a coming turn of the event loop instead of
    // blocking painting on the queue's lock.
    m_retry.setInterval(1);
    // Waiting requests are sent first; results that TryTakeResults could not hand over before are
    // then fetched.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        sendWaiting();
        if (m_resultsWaiting)
            RefreshThumbnail({}, -1);
    });
    // Emitted on the worker thread; the queued connection runs the slot on this object's thread,
    // where the list may be changed.
    connect(this, &TPreviews::ThumbnailReady, this, &TPreviews::RefreshThumbnail, Qt::QueuedConnection);
    // Rows are known by path: a removed row's request is dropped, and the
    // rows on screen are read again whenever rows move.
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex &, int first, int last) { rowsAboutToBeRemoved(first, last); });
    // After a reset, no waiting request and no row number held by the queue still names a row.
    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        dropWaiting();
        m_queue.ForgetRows();
    });
    // Any change of the rows can shift the paths on screen, so the visible set is rebuilt and sent
    // again.
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &TPreviews::refreshVisible);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &TPreviews::refreshVisible);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &TPreviews::refreshVisible);
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, &TPreviews::refreshVisible);
}

TPreviews::~TPreviews()
{
    // The worker ends before the store it writes to closes and its file goes.
    StopThumbnailer();
}

void TPreviews::SetViewMode(quint8 mode)
{
    // Any mode above vmThumbnail is ignored, and the current mode stays.
    if (mode > vmThumbnail)
        return;
    m_viewMode = mode;
    // Nothing made from now on is stored for a request made before.
    dropWaiting();
    // Passes false, the value ResetPreviewCache passes for resetThumbs when it keeps the store.
    m_queue.Clear(false);
    refreshVisible();
}

void TPreviews::RequestThumbnail(int row)
{
    const TResultList &list = m_model.list();
    // No request goes out outside Thumbnail view, before the store is open, or for a row outside
    // the list.
    if (m_viewMode != vmThumbnail || !m_cacheOpen || row < 0 || row >= list.count())
        return;
    const TResultNodeRec &rec = list.row(row);
    // Any ThumbId other than -1 means the row already has a result. A -1 row is sent on every
    // paint, and the queue tells whether it is new, already made or under way.
    if (rec.ThumbId != -1)
        return;
    send(rec.Path, row);
}

void TPreviews::send(const QString &path, int row)
{
    m_waiting.emplace_back(path, row);
    sendWaiting();
}

void TPreviews::sendWaiting()
{
    // If the queue's lock is busy, nothing at all is pushed this time, so the queue always learns
    // the rows on screen before the requests that follow.
    if (m_waitingVisible) {
        if (!m_queue.TrySetVisible(*m_waitingVisible)) {
            m_retry.start();
            return;
        }
        m_waitingVisible.reset();
    }
    // TryPush gives nullopt when the lock is busy. The loop stops at the first such request so
    // that later ones never overtake it. With five waiting and the third blocked, the first two
    // are erased and three are left for the timer.
    size_t sent = 0;
    for (; sent < m_waiting.size(); ++sent) {
        const std::optional<TRequestOutcome> result
            = m_queue.TryPush(m_waiting[sent].first, m_waiting[sent].second);
        if (!result)
            break;
        outcome(*result);
    }
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + qsizetype(sent));
    if (!m_waiting.empty())
        m_retry.start();
}

void TPreviews::dropWaiting()
{
    m_waiting.clear();
    m_waitingVisible.reset();
}

void TPreviews::outcome(TRequestOutcome result)
{
    switch (result) {
    case TRequestOutcome::Queued:
        // Starts the worker again, including after StopThumbnailer.
        m_worker.Start();
        break;
    case TRequestOutcome::Known:
        // Made already, while the row was away: set on the row after this paint.
        if (!m_refreshPosted) {
            m_refreshPosted = true;
            QMetaObject::invokeMethod(
                this, [this] { RefreshThumbnail({}, -1); }, Qt::QueuedConnection);
        }
        break;
    case TRequestOutcome::InProgress:
        break;
    }
}

void TPreviews::SetVisibleRows(int first, int last)
{
    // A negative or reversed range means no rows. A range is capped at MaxVisibleRows: first 100
    // and last 10000 give last 4195.
    if (first < 0 || last < first) {
        first = last = -1;
    } else {
        last = std::min(last, first + MaxVisibleRows - 1);
    }
    // An unchanged range sends nothing.
    if (first == m_firstVisible && last == m_lastVisible)
        return;
    m_firstVisible = first;
    m_lastVisible = last;
    refreshVisible();
}

void TPreviews::refreshVisible()
{
    const TResultList &list = m_model.list();
    QSet<QString> paths;
    // m_lastVisible may be stale after removals, so it is clipped to the list: a range of 0..50
    // over 30 rows becomes 0..29.
    const int last = std::min(m_lastVisible, list.count() - 1);
    if (m_firstVisible >= 0 && last >= m_firstVisible) {
        paths.reserve(last - m_firstVisible + 1);
        for (int row = m_firstVisible; row <= last; ++row)
            paths.insert(list.row(row).Path);
    }
    // Replaces any set not yet handed over; only the latest one is sent.
    m_waitingVisible = std::move(paths);
    sendWaiting();
}

void TPreviews::rowsAboutToBeRemoved(int first, int last)
{
    const TResultList &list = m_model.list();
    // Once more rows than MaxVisibleRows go, everything waiting and every row the queue knows is
    // forgotten, rather than matching each path.
    if (last - first + 1 > MaxVisibleRows) {
        dropWaiting();
        m_queue.ForgetRows();
        return;
    }
    QStringList paths;
    for (int row = std::max(first, 0); row <= last && row < list.count(); ++row)
        paths.append(list.row(row).Path);
    // Rows are known by path, so requests for the removed paths go from the buffer and from the
    // queue alike.
    std::erase_if(m_waiting, [&paths](const auto &request) { return paths.contains(request.first); });
    m_queue.Remove(paths);
}

QImage TPreviews::Thumbnail(int row)
{
    const TResultList &list = m_model.list();
    if (!m_cacheOpen || row < 0 || row >= list.count())
        return {};
    const qint64 id = list.row(row).ThumbId;
    // An id of 0 or below has no picture in the store.
    if (id <= 0)
        return {};
    // A cached copy is returned without touching the store. Otherwise the picture is read from the
    // store, and a copy goes into the cache, which owns it.
    if (const QImage *recent = m_recent.object(id))
        return *recent;
    QImage picture = m_store.Load(id);
    if (!picture.isNull())
        m_recent.insert(id, new QImage(picture), costOf(picture));
    return picture;
}

QImage TPreviews::CachedThumbnail(int row)
{
    const TResultList &list = m_model.list();
    if (!m_cacheOpen || row < 0 || row >= list.count())
        return {};
    const qint64 id = list.row(row).ThumbId;
    if (id <= 0)
        return {};
    const QImage *recent = m_recent.object(id);
    return recent ? *recent : QImage();
}

QIcon TPreviews::Icon(int row)
{
    TResultList &list = m_model.list();
    if (row < 0 || row >= list.count())
        return {};
    // -1 means not looked up yet. An index that is found is saved in the row, so later paints skip
    // the lookup. A failed lookup stays -1 and is tried again on every call, showing the fallback
    // icon meanwhile.
    int index = list.row(row).IconIndex;
    if (index == -1) {
        index = m_icons.IconIndexOf(list.row(row).Path);
        if (index != -1)
            list.UpdateRow(row, [index](TResultNodeRec &rec) { rec.IconIndex = index; });
    }
    return index == -1 ? m_icons.FallbackIcon() : m_icons.Icon(index);
}

void TPreviews::StopThumbnailer()
{
    m_worker.Stop();
}

void TPreviews::ResetPreviewCache(bool resetIcons, bool resetThumbs)
{
    // Whatever the worker makes now belongs to the old store and is dropped.
    dropWaiting();
    m_queue.Clear(resetThumbs);
    if (resetThumbs) {
        m_recent.clear();
        // The open state follows the reset's success; while it is false, no thumbnail is requested
        // or returned.
        m_cacheOpen = m_store.Reset();
    }
    if (resetIcons)
        m_icons.RefreshFileIcons();

    TResultList &list = m_model.list();
    // All row changes happen in one list update, and only rows whose values actually change are
    // touched.
    list.BeginListUpdate();
    for (int row = 0; row < list.count(); ++row) {
        const TResultNodeRec &rec = list.row(row);
        if ((resetThumbs && rec.ThumbId != -1) || (resetIcons && rec.IconIndex != -1))
            list.UpdateRow(row, [resetIcons, resetThumbs](TResultNodeRec &r) {
                if (resetThumbs)
                    r.ThumbId = -1;
                if (resetIcons)
                    r.IconIndex = -1;
            });
    }
    list.EndListUpdate();
    // The visible rows are sent again so that their requests can be made anew.
    refreshVisible();
}

void TPreviews::deliver(const TThumbnailRequest &request, const QImage &picture)
{
    // Worker thread: the store and the queue only.
    qint64 id = -1;
    // Only a picture for the current generation of the queue is stored; a null or stale picture
    // gives id -1 and an empty drawable.
    if (!picture.isNull() && m_queue.IsCurrent(request.Generation))
        id = m_store.Append(picture);
    const QImage drawable = id >= 0 ? TThumbnailStore::Drawable(picture) : QImage();
    // A Dropped delivery emits nothing; any other emits the queued signal.
    if (m_queue.Finish(request, id, drawable) != TThumbnailQueue::TDelivery::Dropped)
        emit ThumbnailReady(request.Path, id);
}

int TPreviews::rowOf(const TThumbnailResult &result) const
{
    // The row number the request was made with is trusted only while the same path is still at
    // that row. Otherwise only the rows on screen are searched, and -1 results when the path is
    // not among them.
    const TResultList &list = m_model.list();
    if (result.Row >= 0 && result.Row < list.count() && list.row(result.Row).Path == result.Path)
        return result.Row;
    // Rows moved since the request: look among the rows on screen.
    const int last = std::min(m_lastVisible, list.count() - 1);
    for (int row = std::max(m_firstVisible, 0); row <= last; ++row)
        if (list.row(row).Path == result.Path)
            return row;
    return -1;
}

void TPreviews::RefreshThumbnail(const QString &, qint64)
{
    m_refreshPosted = false;
    std::optional<std::vector<TThumbnailResult>> taken = m_queue.TryTakeResults();
    // Remembers a busy lock, so that the retry timer calls this again.
    m_resultsWaiting = !taken;
    if (!taken) {
        m_retry.start();
        return;
    }
    const std::vector<TThumbnailResult> results = std::move(*taken);
    if (results.empty())
        return;
    TResultList &list = m_model.list();
    list.BeginListUpdate();
    for (const TThumbnailResult &result : results) {
        // The picture is cached even when no row is found for it.
        if (!result.Picture.isNull())
            m_recent.insert(result.ImageId, new QImage(result.Picture), costOf(result.Picture));
        const int row = rowOf(result);
        // ThumbId is written only when it differs, so no needless row change is made.
        if (row >= 0 && list.row(row).ThumbId != result.ImageId)
            list.UpdateRow(row, [&result](TResultNodeRec &rec) { rec.ThumbId = result.ImageId; });
    }
    list.EndListUpdate();
    // Past MaxRecords, the store and the cache are emptied and every row's ThumbId goes back to
    // -1.
    if (m_store.Count() > TThumbnailStore::MaxRecords)
        ResetPreviewCache(false, true);
}

} // namespace brx

#include "moc_Previews.cpp"
