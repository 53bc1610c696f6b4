#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

namespace brx {

// One thumbnail wanted for a row. Rows are known by their file's path, which
// stays with the row through sorts and removals; row is where the row was
// when it asked, a hint that the path confirms.
struct TThumbnailRequest
{
    QString Path;
    int Row = -1;
    quint64 Generation = 0; // of the queue when the request was taken
};

// A thumbnail made and stored, waiting to be set on its row.
struct TThumbnailResult
{
    QString Path;
    int Row = -1;
    qint64 ImageId = -1;
    QImage Picture; // ready to draw; null when only the key is known
};

// What RequestThumbnail did with a request.
enum class TRequestOutcome {
    Queued, // at the front of the queue now
    InProgress, // the worker is making it
    Known, // already made: a result is waiting to be set on the row
};

// The request queue shared by the user-interface thread and the thumbnail
// worker, with the rows on screen and the results waiting for the user
// interface, all under one lock that is only held for short list operations.
// The newest request is at the front; a path is never queued twice.
class TThumbnailQueue
{
public:
    // More requests than any screen shows: past it the oldest request goes,
    // so a long fling while the worker is busy costs neither time nor memory.
    static constexpr int MaxQueued = 1024;

    TThumbnailQueue();

    // --- user-interface side ---

    // Puts path at the front (moving it there when queued already; dropping
    // the oldest request past MaxQueued) and counts
    // it as on screen: it is being painted. A path made since the last
    // Clear(true) is answered from memory instead.
    TRequestOutcome Push(const QString &path, int row);
    // The paths on screen now; requests for other paths are dropped when
    // their turn comes.
    void SetVisible(QSet<QString> paths);
    // Drops the requests of these paths and counts them as off screen.
    void Remove(const QStringList &paths);
    // Empties the queue and the screen (the rows changed wholesale); what the
    // worker is making is still delivered, and found by its path.
    void ForgetRows();
    // Empties the queue and the screen, results not yet taken included;
    // whatever the worker is making now will not be delivered. With
    // forgetMade, the thumbnails made so far are forgotten too (the store
    // was reset).
    void Clear(bool forgetMade);
    // The results delivered since the last call, oldest first.
    std::vector<TThumbnailResult> TakeResults();

    // The same without waiting: nothing when the worker holds the lock now
    // (it may have been put aside by the system while holding it). Painting
    // uses these, so that it never waits for the worker.
    std::optional<TRequestOutcome> TryPush(const QString &path, int row);
    bool TrySetVisible(QSet<QString> &paths); // takes paths when it succeeds
    std::optional<std::vector<TThumbnailResult>> TryTakeResults();

    int Count() const;
    QStringList Pending() const; // front first
    int ResultCount() const; // delivered, not yet taken
    bool IsVisible(const QString &path) const;

    // --- worker side ---

    // Waits for the next request whose path is on screen, dropping the others
    // on the way; nothing once Stop was asked.
    std::optional<TThumbnailRequest> WaitForNext();
    // The request taken last is done: imageId >= 0 when its thumbnail was
    // stored. False when nothing will be delivered (failure, or the request
    // was cleared meanwhile); true when the result waits in TakeResults and
    // the first such since the last TakeResults.
    enum class TDelivery { Dropped, Delivered, DeliveredFirst };
    TDelivery Finish(const TThumbnailRequest &request, qint64 imageId, const QImage &picture = {});
    bool IsCurrent(quint64 generation) const;

    void Stop();
    void Restart();

private:
    using Entries = std::list<TThumbnailRequest>;

    TRequestOutcome pushLocked(const QString &path, int row); // with the lock held

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    Entries m_entries; // front first
    QHash<QString, Entries::iterator> m_byPath;
    QSet<QString> m_visible;
    QString m_inProgress;
    QHash<QString, qint64> m_made; // path -> imageid since the last store reset
    std::vector<TThumbnailResult> m_results;
    quint64 m_generation = 1;
    bool m_stop = false;
};

} // namespace brx
