#pragma once

#include <QElapsedTimer>
#include <QString>

namespace brx {

// Elapsed time of a search as the progress windows show it: "hh:nn:ss",
// hours going on past 24.
class ElapsedClock
{
public:
    // Starts counting now, from originMs already elapsed.
    void start(qint64 originMs = 0);
    qint64 elapsedMs() const;
    QString text() const { return format(elapsedMs()); }
    static QString format(qint64 ms);

private:
    QElapsedTimer m_timer;
    qint64 m_origin = 0;
};

} // namespace brx
