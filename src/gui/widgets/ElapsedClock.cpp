/*
 * Adds the time since start to a carried-over origin and formats milliseconds as hh:mm:ss.
 */
#include "gui/widgets/ElapsedClock.h"

namespace brx {

void ElapsedClock::start(qint64 originMs)
{
    m_origin = originMs;
    m_timer.start();
}

qint64 ElapsedClock::elapsedMs() const
{
    return m_origin + (m_timer.isValid() ? m_timer.elapsed() : 0);
}

QString ElapsedClock::format(qint64 ms)
{
    // Negative times show as 00:00:00; 90061000 ms gives 25:01:01.
    const qint64 seconds = qMax<qint64>(0, ms / 1000);
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

} // namespace brx
