/*
 * Keeps one session's counters and formats them for the counter window; AddDeleted and AddMoved
 * update the session totals and pass the same numbers on to the lifetime counters when one is set.
 */
#include "results/Info.h"

#include "results/FileSizeText.h"

namespace brx {

TInfo::TInfo()
    : SrcStartTime(toDateTime(QDateTime::currentDateTime()))
    , SrcFinishTime(SrcStartTime)
{
}

void TInfo::AddDeleted(qint32 files, qint64 bytes)
{
    DeletedFile += files;
    DeletedSpace += bytes;
    if (LifetimeCounters)
        LifetimeCounters->AddDeleted(files, bytes);
}

void TInfo::AddMoved(qint32 files, qint64 bytes)
{
    MovedFile += files;
    MovedSpace += bytes;
    if (LifetimeCounters)
        LifetimeCounters->AddMoved(files, bytes);
}

QString TInfo::DeletedText(const QLocale &locale) const
{
    return QString::number(DeletedFile) + QLatin1String(" [") + FormatFileSize(DeletedSpace, locale)
        + QLatin1Char(']');
}

QString TInfo::MovedText(const QLocale &locale) const
{
    return QString::number(MovedFile) + QLatin1String(" [") + FormatFileSize(MovedSpace, locale)
        + QLatin1Char(']');
}

QString TInfo::TotalText(const QLocale &locale) const
{
    // Uses the Shown totals from the last recount, not the live Src ones.
    return QString::number(ShownResTotalFile) + QLatin1String(" [")
        + FormatFileSize(ShownResTotalSpace, locale) + QLatin1String("] in ")
        + QString::number(ShownTotalGroup) + QLatin1String(" groups");
}

} // namespace brx
