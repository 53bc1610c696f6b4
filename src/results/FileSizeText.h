#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace brx {

// The size text shared by the result list, the counters, the reports and the
// file actions: "n Byte" below 1 KB (negative sizes included), whole KB
// rounded up below 1 MB, then MB or GB with two decimals when the value has a
// fraction, in the locale's number format.
QString FormatFileSize(qint64 bytes, const QLocale &locale = QLocale());

// A date and time as the list and the reports show it: the locale's short
// date, a blank and its long time without a time-zone name; the time is left
// out when it is exactly midnight. Empty for an invalid date-time.
QString FormatDateTimeText(const QDateTime &local, const QLocale &locale = QLocale());

// Whether a DOS date-time names a real date and time of day.
bool isValidDosDateTime(quint32 dos);

// Integer division rounded to the nearest integer, halves to the even
// neighbour; 0 when the divisor is not positive.
qint64 divRoundHalfEven(qint64 numerator, qint64 divisor);

} // namespace brx
