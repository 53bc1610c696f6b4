/*
 * MakeThumbnail records the path and wakes the waiters before blocking on the gate. So a test can
 * close the gate, wait until the worker is inside a given file's call, and then release it; all
 * state sits under one mutex.
 */
#include "FakeThumbnailSource.h"

#include "results/ThumbnailGeometry.h"

#include <chrono>

FakeThumbnailSource::FakeThumbnailSource(const QColor &colour)
    : m_colour(colour)
{
}

QImage FakeThumbnailSource::MakeThumbnail(const QString &path)
{
    std::unique_lock lock(m_mutex);
    m_asked.append(path);
    m_entered.notify_all();
    m_gate.wait(lock, [this] { return m_open; });
    QImage image(brx::ThumbnailSize, QImage::Format_RGB32);
    image.fill(m_colour);
    return image;
}

void FakeThumbnailSource::setOpen(bool open)
{
    std::lock_guard lock(m_mutex);
    m_open = open;
    if (open)
        m_gate.notify_all();
}

bool FakeThumbnailSource::waitInside(const QString &path)
{
    std::unique_lock lock(m_mutex);
    // Returns false if ten seconds pass first.
    return m_entered.wait_for(lock, std::chrono::seconds(10), [&] { return m_asked.contains(path); });
}

bool FakeThumbnailSource::waitAsked(int count)
{
    std::unique_lock lock(m_mutex);
    return m_entered.wait_for(lock, std::chrono::seconds(10), [&] { return m_asked.size() >= count; });
}

QStringList FakeThumbnailSource::asked() const
{
    std::lock_guard lock(m_mutex);
    return m_asked;
}
