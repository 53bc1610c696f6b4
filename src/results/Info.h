#pragma once

#include "config/DateTime.h"

#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace brx {

// Where the session's deletions and moves are added up over all sessions.
// The lifetime counters implement it; TInfo works without one.
class ILifetimeCounters
{
public:
    virtual ~ILifetimeCounters() = default;
    virtual void AddDeleted(qint32 files, qint64 bytes) = 0;
    virtual void AddMoved(qint32 files, qint64 bytes) = 0;
};

// The statistics of one session. Field names are those the session file uses.
struct TInfo
{
    TInfo();

    // Called after every recount of the live fields.
    std::function<void()> OnStatisticsChanged;
    // Not owned; may be null.
    ILifetimeCounters *LifetimeCounters = nullptr;

    qint32 DeletedFile = 0;
    qint64 DeletedSpace = 0;
    qint32 MovedFile = 0;
    qint64 MovedSpace = 0;

    qint32 ListGroups = 0;
    qint32 ListFiles = 0;
    qint64 ListSpace = 0;
    qint32 MarkedFiles = 0;
    qint64 MarkedSpace = 0;

    // Kept by the folder scan. The size total is 64-bit: a search easily
    // accepts more than 4 GiB.
    qint32 SrcTotalFile = 0;
    qint64 SrcTotalSpace = 0;
    // Files and folders the last search could not read, and pictures it
    // could not decode; not kept in sessions.
    qint32 SrcUnreadableFile = 0;
    qint32 SrcUnreadableFolder = 0;
    qint32 SrcUndecodablePicture = 0;

    qint32 SrcTotalGroup = 0;
    TDateTime SrcStartTime = 0;
    TDateTime SrcFinishTime = 0;
    qint32 SrcResTotalFile = 0;
    qint64 SrcResTotalSpace = 0;
    qint64 SrcResWastedSpace = 0;
    qint64 SrcResBiggestFileSize = 0;
    qint64 SrcResSmallesFileSize = 0;

    // The end-of-search totals as the last recount saw them; the counter
    // window's total line shows these.
    qint32 ShownResTotalFile = 0;
    qint64 ShownResTotalSpace = 0;
    qint32 ShownTotalGroup = 0;

    // Adds to this session's totals and to the lifetime counters.
    void AddDeleted(qint32 files, qint64 bytes);
    void AddMoved(qint32 files, qint64 bytes);

    // The counter window's lines for this session: "3 [1.50 MB]",
    // "12 [4.75 MB] in 5 groups".
    QString DeletedText(const QLocale &locale = QLocale()) const;
    QString MovedText(const QLocale &locale = QLocale()) const;
    QString TotalText(const QLocale &locale = QLocale()) const;
};

} // namespace brx
