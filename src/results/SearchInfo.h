#pragma once

#include "config/DateTime.h"

#include <QLocale>
#include <QString>

namespace brx {

class TResultList;
struct TInfo;
struct TSearchCriteria;

// The search report built when a search ends: times, counts, sizes, the
// options that were on and the result totals. It records the start and
// finish times in info and fixes the end-of-search totals (GetListInfo); it
// is the one place where those totals are computed, so it runs at the end of
// every search, whether the report is shown or not.
QString makeSearchInfo(TInfo &info, const TSearchCriteria &criteria, const TResultList &list,
    TDateTime startTime, TDateTime finishTime, const QLocale &locale = QLocale());

// The elapsed time between two date-times as "hh:nn:ss"; hours go on
// counting past 24, and a finish before the start gives 00:00:00.
QString elapsedTimeText(TDateTime start, TDateTime finish);

} // namespace brx
