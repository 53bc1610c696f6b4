/*
 * Converts between QDateTime and two stored forms: the double counting days from 30 December 1899,
 * and the packed 32-bit DOS date-time. The DOS forms go through local time, so the same stored
 * value can name another instant under another time zone.
 */
#include "config/DateTime.h"

#include <cmath>
#include <ctime>

namespace brx {

namespace {
const QDate oleEpoch(1899, 12, 30);
constexpr double msPerDay = 86400000.0;
} // namespace

TDateTime toDateTime(const QDateTime &local)
{
    const QDateTime l = local.toLocalTime();
    const double days = oleEpoch.daysTo(l.date());
    const double fraction = l.time().msecsSinceStartOfDay() / msPerDay;
    // Before the epoch the fraction still counts forwards from midnight, as
    // the OLE date format has it: -1.25 is 29 Dec 1899 06:00.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromDateTime(TDateTime value)
{
    // The whole part picks the day and the absolute fraction the time after midnight, undoing
    // toDateTime's sign rule. For -1.25 that is day -1, 29 Dec 1899, plus 0.25 of a day, so 06:00.
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    const QDate date = oleEpoch.addDays(static_cast<qint64>(whole));
    const int ms = static_cast<int>(std::llround(fraction * msPerDay));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

TDateTime dateOf(TDateTime value)
{
    return std::trunc(value);
}

uint32_t dosDateTimeFromUnix(int64_t secondsSinceEpoch)
{
    const time_t t = static_cast<time_t>(secondsSinceEpoch);
    struct tm tmLocal;
    // A time that localtime_r cannot convert gets the earliest DOS value, the same as years before
    // 1980.
    if (localtime_r(&t, &tmLocal) == nullptr)
        return (1u << 5 | 1u) << 16;
    const int year = tmLocal.tm_year + 1900;
    if (year < 1980)
        return (1u << 5 | 1u) << 16; // 1980-01-01 00:00:00
    if (year > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    const uint32_t date
        = (uint32_t(year - 1980) << 9) | (uint32_t(tmLocal.tm_mon + 1) << 5) | uint32_t(tmLocal.tm_mday);
    const uint32_t time
        = (uint32_t(tmLocal.tm_hour) << 11) | (uint32_t(tmLocal.tm_min) << 5) | uint32_t(tmLocal.tm_sec / 2);
    return date << 16 | time;
}

uint32_t dosDateTimeFromLocal(const QDateTime &local)
{
    return dosDateTimeFromUnix(local.toSecsSinceEpoch());
}

QDateTime dosDateTimeToLocal(uint32_t dos)
{
    const uint32_t date = dos >> 16;
    const uint32_t time = dos & 0xFFFF;
    const QDate d(int(date >> 9) + 1980, int((date >> 5) & 0x0F), int(date & 0x1F));
    const QTime t(int(time >> 11), int((time >> 5) & 0x3F), int((time & 0x1F) * 2));
    return QDateTime(d, t);
}

TDateTime dosDateTimeToDateTime(uint32_t dos)
{
    return toDateTime(dosDateTimeToLocal(dos));
}

} // namespace brx
