#pragma once

#include <QLocale>
#include <QString>

namespace brx {

struct TInfo;

// The result window's mark counter: the visible marked rows and their size,
// "Marked : 3 of 12 files [1.50 MB]".
QString MarkCounterText(const TInfo &info, const QLocale &locale = QLocale());
// The result window's list line: the visible rows, their size and groups,
// "12 files [4.75 MB] in 5 groups".
QString ListStatisticsText(const TInfo &info, const QLocale &locale = QLocale());

} // namespace brx
