#include "config/SearchCriteria.h"

namespace brx {

TSearchCriteria criteriaForMode(quint8 mode)
{
    TSearchCriteria criteria;
    if (mode == smSimilarName) {
        criteria.isCompareFilename = true;
        criteria.isCompareFileExt = true;
        criteria.isCompareFileSize = false;
    }
    return criteria;
}

std::optional<TSearchCriteria> criteriaForModeChange(quint8 remembered, quint8 newMode)
{
    if (newMode == remembered)
        return std::nullopt;
    return criteriaForMode(newMode);
}

} // namespace brx
