#include "results/Info.h"

namespace brx {

TInfo::TInfo()
    : SrcStartTime(toDateTime(QDateTime::currentDateTime()))
    , SrcFinishTime(SrcStartTime)
{
}

} // namespace brx
