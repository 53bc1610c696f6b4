/*
 * Builds default criteria for a search mode. Also checks that a criteria set holds at least one
 * comparison its mode uses.
 */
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

bool HasCriterionOfMode(const TSearchCriteria &c)
{
    // Date and name count in every mode; the rest depend on the mode. An MP3 search with only
    // content comparison on returns false.
    const bool common = c.isCompareFileDate || c.isCompareFilename;
    switch (c.searchMode) {
    case smMp3:
        return common || c.isCompareArtist || c.isCompareAlbum || c.isCompareTitle;
    case smPicture:
        return common || c.isComparePic || c.isComparePicDim;
    case smSimilarName:
        return common || c.isCompareFileSize;
    default:
        // The true-duplicate mode and any unknown mode value land here.
        return common || c.isCompareFileContent || c.isCompareFileSize;
    }
}

std::optional<TSearchCriteria> criteriaForModeChange(quint8 remembered, quint8 newMode)
{
    if (newMode == remembered)
        return std::nullopt;
    return criteriaForMode(newMode);
}

} // namespace brx
