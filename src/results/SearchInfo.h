#pragma once

#include "config/DateTime.h"

#include <QLocale>
#include <QString>

namespace brx {

class IPrompts;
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

// The search report window's "Save": asks for a text file (filter
// "Text File(*.TXT)", extension ".TXT", the replace question) and writes the
// report's lines to it in the system's text form. A file that cannot be
// written is reported through prompts ("Cannot create " + name, or "Error in
// writing data"); the report itself is never changed. True when written.
bool SaveSearchInfo(const QString &report, IPrompts &prompts);

// The search report window's "Clear": true when the report is to be emptied.
// An empty report is cleared without a question; otherwise the user is asked
// "Are you sure to clear ?" with Yes and No.
bool ConfirmClearSearchInfo(const QString &report, IPrompts &prompts);

} // namespace brx
