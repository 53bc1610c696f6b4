/*
 * Passes thumbnail requests from the user-interface thread to a worker thread, with one mutex
 * guarding all state. Requests sit in a list with the newest at the front, indexed by path; past
 * MaxQueued the oldest is dropped. WaitForNext hands out front entries, skips paths no longer
 * visible and marks the one in progress. Finish stores the image id in m_made and queues a result
 * for TakeResults. Clear raises the generation so that work already handed out is dropped. The Try
 * variants give up instead of waiting when the mutex is held.
 */
#include "results/ThumbnailQueue.h"

namespace brx {

TThumbnailQueue::TThumbnailQueue()
{
    // Sized once, so that no request waits for the tables to grow.
    m_byPath.reserve(MaxQueued + 1);
    m_made.reserve(1024);
}

TRequestOutcome TThumbnailQueue::Push(const QString &path, int row)
{
    TRequestOutcome outcome;
    {
        std::lock_guard lock(m_mutex);
        outcome = pushLocked(path, row);
    }
    // Woken after the lock is released, so the worker does not wake only to wait for it.
    if (outcome == TRequestOutcome::Queued)
        m_wake.notify_one();
    return outcome;
}

std::optional<TRequestOutcome> TThumbnailQueue::TryPush(const QString &path, int row)
{
    TRequestOutcome outcome;
    {
        std::unique_lock lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return std::nullopt;
        outcome = pushLocked(path, row);
    }
    if (outcome == TRequestOutcome::Queued)
        m_wake.notify_one();
    return outcome;
}

bool TThumbnailQueue::TrySetVisible(QSet<QString> &paths)
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    m_visible = std::move(paths);
    return true;
}

std::optional<std::vector<TThumbnailResult>> TThumbnailQueue::TryTakeResults()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    std::vector<TThumbnailResult> results;
    // The swap leaves m_results empty, so the next Finish reports DeliveredFirst.
    results.swap(m_results);
    return results;
}

TRequestOutcome TThumbnailQueue::pushLocked(const QString &path, int row)
{
    // Any request marks its path visible, even one answered from m_made.
    m_visible.insert(path);
    if (const auto made = m_made.constFind(path); made != m_made.cend()) {
        // An already made thumbnail is answered at once with its id and a null image; the worker
        // is not woken.
        m_results.push_back({ path, row, made.value(), QImage() });
        return TRequestOutcome::Known;
    }
    // The path being made now is not queued a second time.
    if (path == m_inProgress)
        return TRequestOutcome::InProgress;
    if (const auto known = m_byPath.constFind(path); known != m_byPath.cend()) {
        // A repeated request takes the newest row and moves to the front, so the most recent
        // requests are made first.
        known.value()->Row = row;
        m_entries.splice(m_entries.begin(), m_entries, known.value());
        return TRequestOutcome::Queued;
    }
    m_entries.push_front({ path, row, 0 });
    m_byPath.insert(path, m_entries.begin());
    // Over the limit, the oldest request at the back is forgotten.
    if (m_entries.size() > size_t(MaxQueued)) {
        m_byPath.remove(m_entries.back().Path);
        m_entries.pop_back();
    }
    return TRequestOutcome::Queued;
}

void TThumbnailQueue::SetVisible(QSet<QString> paths)
{
    std::lock_guard lock(m_mutex);
    m_visible = std::move(paths);
}

void TThumbnailQueue::Remove(const QStringList &paths)
{
    std::lock_guard lock(m_mutex);
    for (const QString &path : paths) {
        m_visible.remove(path);
        if (const auto known = m_byPath.find(path); known != m_byPath.end()) {
            // m_byPath holds list iterators, which stay valid when other entries are spliced or
            // erased.
            m_entries.erase(known.value());
            m_byPath.erase(known);
        }
    }
}

void TThumbnailQueue::ForgetRows()
{
    std::lock_guard lock(m_mutex);
    // Unlike Clear, this keeps the results, the path in progress, m_made and the generation.
    m_entries.clear();
    m_byPath.clear();
    m_byPath.reserve(MaxQueued + 1);
    m_visible.clear();
}

void TThumbnailQueue::Clear(bool forgetMade)
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_byPath.clear();
    m_byPath.reserve(MaxQueued + 1);
    m_visible.clear();
    m_results.clear();
    m_inProgress.clear();
    if (forgetMade) {
        m_made.clear();
        m_made.reserve(1024);
    }
    // Requests already handed out carry the old generation, so Finish drops their results.
    ++m_generation;
}

std::vector<TThumbnailResult> TThumbnailQueue::TakeResults()
{
    std::lock_guard lock(m_mutex);
    std::vector<TThumbnailResult> results;
    results.swap(m_results);
    return results;
}

int TThumbnailQueue::Count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

int TThumbnailQueue::ResultCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_results.size());
}

QStringList TThumbnailQueue::Pending() const
{
    std::lock_guard lock(m_mutex);
    QStringList paths;
    for (const TThumbnailRequest &entry : m_entries)
        paths.append(entry.Path);
    return paths;
}

bool TThumbnailQueue::IsVisible(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    return m_visible.contains(path);
}

std::optional<TThumbnailRequest> TThumbnailQueue::WaitForNext()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stop)
            return std::nullopt;
        while (!m_entries.empty()) {
            TThumbnailRequest next = std::move(m_entries.front());
            // The index entry is removed before the entry is popped, because its key is read from
            // the entry.
            m_byPath.remove(next.Path);
            m_entries.pop_front();
            // A row scrolled away asks again when it is painted again.
            if (!m_visible.contains(next.Path))
                continue;
            // Stamps the request with the generation at hand-over, for Finish to compare.
            next.Generation = m_generation;
            m_inProgress = next.Path;
            return next;
        }
        // The wait releases the mutex. Push and Stop wake it, and after any wake the loop checks
        // m_stop and the list again.
        m_wake.wait(lock);
    }
}

TThumbnailQueue::TDelivery TThumbnailQueue::Finish(
    const TThumbnailRequest &request, qint64 imageId, const QImage &picture)
{
    std::lock_guard lock(m_mutex);
    if (m_inProgress == request.Path)
        m_inProgress.clear();
    // A negative id or an older generation is neither cached nor delivered.
    if (imageId < 0 || request.Generation != m_generation)
        return TDelivery::Dropped;
    m_made.insert(request.Path, imageId);
    m_results.push_back({ request.Path, request.Row, imageId, picture });
    // DeliveredFirst marks the first result since the last take; later results report Delivered
    // until the list is taken.
    return m_results.size() == 1 ? TDelivery::DeliveredFirst : TDelivery::Delivered;
}

bool TThumbnailQueue::IsCurrent(quint64 generation) const
{
    std::lock_guard lock(m_mutex);
    return generation == m_generation;
}

void TThumbnailQueue::Stop()
{
    std::lock_guard lock(m_mutex);
    m_stop = true;
    // Wakes every waiting thread so each sees m_stop and returns nullopt.
    m_wake.notify_all();
}

void TThumbnailQueue::Restart()
{
    std::lock_guard lock(m_mutex);
    // Only clears the flag; nothing is woken.
    m_stop = false;
}

} // namespace brx
