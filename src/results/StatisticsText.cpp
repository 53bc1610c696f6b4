/*
 * Formats the result window's mark counter and list statistics line from the counts in TInfo, with
 * sizes written by FormatFileSize in the given locale.
 */
#include "results/StatisticsText.h"

#include "results/FileSizeText.h"
#include "results/Info.h"

namespace brx {

QString MarkCounterText(const TInfo &info, const QLocale &locale)
{
    return QStringLiteral("Marked : %1 of %2 files [%3]")
        .arg(info.MarkedFiles)
        .arg(info.ListFiles)
        .arg(FormatFileSize(info.MarkedSpace, locale));
}

QString ListStatisticsText(const TInfo &info, const QLocale &locale)
{
    return QStringLiteral("%1 files [%2] in %3 groups")
        .arg(info.ListFiles)
        .arg(FormatFileSize(info.ListSpace, locale))
        .arg(info.ListGroups);
}

} // namespace brx
