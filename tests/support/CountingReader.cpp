/*
 * Every call is forwarded to the real reader, and the counts are updated under one mutex. The
 * handle-to-path map, filled by a successful open and emptied by close, lets reads and hints be
 * charged to the file's path.
 */
#include "CountingReader.h"

#include <algorithm>

int CountingReader::open(const QByteArray &path, const brx::TFileIdentity &expected)
{
    const int handle = m_real.open(path, expected);
    // A copy: the path given may be a view of the caller's memory.
    const QByteArray kept(path.constData(), path.size());
    const std::lock_guard<std::mutex> guard(m_lock);
    // A failed open is still counted in opens but maps no handle.
    if (handle >= 0)
        m_paths[handle] = kept;
    ++opens[kept];
    return handle;
}

int64_t CountingReader::readAt(int handle, int64_t offset, char *buffer, int64_t length)
{
    const int64_t n = m_real.readAt(handle, offset, buffer, length);
    const std::lock_guard<std::mutex> guard(m_lock);
    const QByteArray path = m_paths.value(handle);
    ++reads[path];
    // Errors and end of file add no bytes.
    if (n > 0)
        bytes[path] += n;
    const auto &announced = hints[path];
    // A read counts as announced only if one earlier hint covers it whole: a hint [0, 4096) covers
    // a read of 1024 bytes at 1024, but not one of 200 bytes at 4000.
    if (std::none_of(announced.begin(), announced.end(),
            [&](const auto &h) { return h.first <= offset && offset + length <= h.second; }))
        ++unannounced;
    return n;
}

void CountingReader::close(int handle)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_paths.remove(handle);
    }
    m_real.close(handle);
}

void CountingReader::willNeed(int handle, int64_t offset, int64_t length)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        hints[m_paths.value(handle)] << qMakePair(offset, offset + length);
    }
    m_real.willNeed(handle, offset, length);
}

bool CountingReader::stillNamed(int handle, const QByteArray &path, const brx::TFileIdentity &opened)
{
    std::function<void()> check;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Swapping takes the hook out under the lock, so it runs only once and runs without the
        // lock held.
        check.swap(beforeCheck);
    }
    if (check)
        check();
    return m_real.stillNamed(handle, path, opened);
}

int CountingReader::readsOfName(const QByteArray &name) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    int n = 0;
    for (auto it = reads.cbegin(); it != reads.cend(); ++it)
        if (it.key().mid(it.key().lastIndexOf('/') + 1) == name)
            n += it.value();
    return n;
}
