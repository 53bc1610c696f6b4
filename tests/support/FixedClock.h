#pragma once

#include "config/Clock.h"

// A clock that always shows one moment.
class FixedClock final : public brx::IClock
{
public:
    explicit FixedClock(QDate today, QTime timeOfDay = QTime(12, 0))
        : m_now(today, timeOfDay)
    {
    }
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};
