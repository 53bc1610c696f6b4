#pragma once

#include <QDateTime>

namespace brx {

// The one place "now" and "today" come from, so date rules can be tested.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public IClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace brx
