#pragma once

#include "config/DateTime.h"

#include <QtGlobal>
#include <functional>

namespace brx {

// The statistics of one session. Field names are those the session file uses.
struct TInfo
{
    TInfo();

    std::function<void()> OnStatisticsChanged;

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

    qint32 SrcTotalGroup = 0;
    TDateTime SrcStartTime = 0;
    TDateTime SrcFinishTime = 0;
    qint32 SrcResTotalFile = 0;
    qint64 SrcResTotalSpace = 0;
    qint64 SrcResWastedSpace = 0;
    qint64 SrcResBiggestFileSize = 0;
    qint64 SrcResSmallesFileSize = 0;
};

} // namespace brx
